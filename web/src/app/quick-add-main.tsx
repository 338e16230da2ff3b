import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { QuickAddPage } from "./quick-add/quick-add-page";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <QuickAddPage />
  </StrictMode>,
);
