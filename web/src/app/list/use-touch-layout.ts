import { useSyncExternalStore } from "react";
import { isTouchLayout } from "../../lib/look/touch";

function subscribe(onChange: () => void): () => void {
  if (typeof MutationObserver === "undefined") return () => {};
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-touch"] });
  return () => observer.disconnect();
}

/** Whether the root carries the touch layout stamp, following it as it changes. */
export function useTouchLayout(): boolean {
  return useSyncExternalStore(subscribe, () => isTouchLayout(), () => false);
}
