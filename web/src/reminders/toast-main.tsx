import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { ToastPage } from "./toast-page";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ToastPage />
  </StrictMode>,
);
