// Shared measures of the kit's finger gestures: the drawer's swipe back and the phone
// sidebar's swipe.

/** A gesture from the screen's edge starts this close to it. */
export const EDGE_PX = 24;
/** Moves shorter than this in both directions don't decide anything yet. */
export const CLAIM_PX = 10;
/** A release at least this fast (px per ms) goes where it was flung, whatever the distance. */
export const FLICK_PX_PER_MS = 0.35;
export const SETTLE_MS = 220;
export const SETTLE_EASING = "cubic-bezier(0.32, 0.72, 0, 1)";

export { reducedMotion as prefersReducedMotion } from "../../lib/look/view-transition";

type TouchHandler = (event: TouchEvent) => void;

/** Listens to one finger gesture's events on `target`; answers the way to stop. */
export function listenTouches(target: EventTarget, start: TouchHandler, move: TouchHandler, end: TouchHandler): () => void {
  const on = (name: string, handler: TouchHandler, options?: AddEventListenerOptions) =>
    target.addEventListener(name, handler as EventListener, options);
  const off = (name: string, handler: TouchHandler) => target.removeEventListener(name, handler as EventListener);
  on("touchstart", start, { passive: true });
  // Not passive: a claimed move stops the page from scrolling.
  on("touchmove", move, { passive: false });
  on("touchend", end);
  on("touchcancel", end);
  return () => {
    off("touchstart", start);
    off("touchmove", move);
    off("touchend", end);
    off("touchcancel", end);
  };
}

/**
 * Whether a released gesture goes through: a flick decides by its direction, anything
 * slower by how far it got (`share` of `width`).
 */
export function goesThrough(velocity: number, distance: number, width: number, share: number): boolean {
  if (velocity >= FLICK_PX_PER_MS) return true;
  if (velocity <= -FLICK_PX_PER_MS) return false;
  return distance >= width * share;
}

/** Tracks the last horizontal step of a finger, giving its speed in px per ms. */
export class FingerSpeed {
  private lastX: number;
  private lastT: number;
  velocity = 0;

  constructor(x: number, t: number) {
    this.lastX = x;
    this.lastT = t;
  }

  step(x: number, t: number): void {
    const dt = t - this.lastT;
    // Two moves in the same millisecond keep the speed measured before them.
    if (dt > 0) this.velocity = (x - this.lastX) / dt;
    this.lastX = x;
    this.lastT = t;
  }
}
