import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

// Seam: the Quick Add page component mounts here once it exists.
function QuickAddPage() {
  return <main data-page="popover" />;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <QuickAddPage />
  </StrictMode>,
);
