import { inShell } from "../../lib/shell/bridge";
import { openUrl } from "../../lib/shell/opener";

/** Opens an address in the system's browser from the shell, or in a new tab in a plain browser. */
export function openLink(url: string): void {
  if (inShell()) {
    openUrl(url).catch((error: unknown) => console.warn("[openLink]", url, error));
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}
