// Runs a change of the page inside a view transition where the engine has them and motion is
// not reduced; otherwise the change just runs.

import { flushSync } from "react-dom";

type Transitioning = Document & {
  startViewTransition?: (update: () => void) => { finished: Promise<unknown> };
};

export function reducedMotion(): boolean {
  try {
    return window.matchMedia("(prefers-reduced-motion: reduce)").matches;
  } catch {
    return false;
  }
}

export function viewTransitionsOn(doc: Document = document): boolean {
  return typeof (doc as Transitioning).startViewTransition === "function" && !reducedMotion();
}

/** `travel` tags the root with `data-travel` until the transition has finished. */
export function withViewTransition(change: () => void, travel?: string): void {
  const doc = typeof document === "undefined" ? undefined : (document as Transitioning);
  if (!doc || !viewTransitionsOn(doc)) {
    change();
    return;
  }
  const root = doc.documentElement;
  if (travel) root.setAttribute("data-travel", travel);
  let ran = false;
  let transition: { finished: Promise<unknown> };
  try {
    transition = doc.startViewTransition!(() => {
      ran = true;
      // React must paint the change inside the callback for the engine to capture it.
      flushSyncSafely(change);
    });
  } catch {
    if (travel) root.removeAttribute("data-travel");
    if (!ran) change();
    return;
  }
  transition.finished.catch(() => {}).finally(() => {
    if (travel && root.getAttribute("data-travel") === travel) root.removeAttribute("data-travel");
  });
}

// State set by the change must reach the DOM inside the callback, or the engine captures
// the old page as the new one.
function flushSyncSafely(change: () => void): void {
  try {
    flushSync(change);
  } catch {
    change();
  }
}
