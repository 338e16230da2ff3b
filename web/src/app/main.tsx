import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { inShell } from "../lib/bridge";
import { watchGlass } from "../lib/glass";
import { hasChromiumBrand, insertRefraction } from "../lib/refraction";
import { keepTouchDensity } from "../lib/touch";

// Seam: the main window's root component (`App`) mounts here once it exists; until then
// an empty shell element stands in for it.
function App() {
  return <div className="app-shell" data-page="main" />;
}

keepTouchDensity();
if (hasChromiumBrand()) insertRefraction();
// The desktop shell always runs on a computer, so being in the shell means vibrancy.
if (inShell()) document.documentElement.setAttribute("data-vibrancy", "");
watchGlass();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
