// Under WebDriver only (never in a user's session), the end-to-end tests reach the root's
// operations for the controls whose windows are not drawn yet.

import type { Root } from "./use-root";

declare global {
  interface Window {
    __quorbelRoot?: { ops: Root["ops"]; state: Root["state"]; dataFolder: Root["dataFolder"] };
  }
}

export function exposeToAutomation(root: Root): void {
  if (typeof navigator === "undefined" || navigator.webdriver !== true) return;
  window.__quorbelRoot = { ops: root.ops, state: root.state, dataFolder: root.dataFolder };
}
