import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { inShell } from "../lib/shell/bridge";
import { watchGlass } from "../lib/look/glass";
import { watchPanelShadow } from "../lib/look/panel-shadow";
import { hasChromiumBrand, insertRefraction } from "../lib/look/refraction";
import { keepTouchDensity } from "../lib/look/touch";
import { App } from "./root/app";

keepTouchDensity();
// The window has the desktop's own title bar: no strip is kept for window buttons drawn over the page.
document.documentElement.style.setProperty("--traffic-strip-h", "0px");
if (hasChromiumBrand()) insertRefraction();
// The desktop shell always runs on a computer, so being in the shell means vibrancy.
if (inShell()) document.documentElement.setAttribute("data-vibrancy", "");
watchGlass();
watchPanelShadow();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
