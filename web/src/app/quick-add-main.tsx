import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { QuickAddSeam } from "./quick-add-seam";

// Seam: the Quick Add page component mounts here once it exists; until then a minimal
// stand-in runs the store.
const QuickAddPage = QuickAddSeam;

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <QuickAddPage />
  </StrictMode>,
);
