// The horizontal swipe of a list row as plain steps over numbers: where the body sits as the
// finger moves, and what a release does. The hook in use-row-swipe.ts feeds it touches.

export const SWIPE = {
  axisPx: 10,
  flick: 0.35,
  openOffset: -160,
  resistShare: 0.92,
  deleteShare: 0.72,
  completeShare: 0.58,
  stayOpen: -99.2,
  openFrom: -60.8,
  edgePx: 24,
} as const;

export type SwipeCommit = "delete" | "complete" | null;

export interface SwipeTrack {
  x0: number;
  y0: number;
  width: number;
  /** The offset the gesture started from: open trays start at −160. */
  base: number;
  wasOpen: boolean;
  axis: "x" | "y" | null;
  lastX: number;
  lastT: number;
  speed: number;
  offset: number;
  commit: SwipeCommit;
}

/** Null for a touch the row leaves alone (the navigation swipe owns the left edge). */
export function swipeStart(x: number, y: number, t: number, width: number, open: boolean): SwipeTrack | null {
  if (x <= SWIPE.edgePx) return null;
  const base = open ? SWIPE.openOffset : 0;
  return { x0: x, y0: y, width, base, wasOpen: open, axis: null, lastX: x, lastT: t, speed: 0, offset: base, commit: null };
}

export function resist(raw: number, width: number, canComplete: boolean): number {
  const limit = SWIPE.resistShare * width;
  if (raw < -limit) return -limit + (raw + limit) * 0.3;
  if (raw > 0 && !canComplete) return raw * 0.15;
  if (raw > limit) return limit + (raw - limit) * 0.3;
  return raw;
}

export function commitAt(offset: number, width: number, canComplete: boolean): SwipeCommit {
  if (offset <= -SWIPE.deleteShare * width) return "delete";
  if (canComplete && offset >= SWIPE.completeShare * width) return "complete";
  return null;
}

/** The track after a move; null once the gesture turned out vertical (it ends there). */
export function swipeMove(track: SwipeTrack, x: number, y: number, t: number, canComplete: boolean): SwipeTrack | null {
  let axis = track.axis;
  if (axis === null) {
    const dx = Math.abs(x - track.x0);
    const dy = Math.abs(y - track.y0);
    if (Math.max(dx, dy) < SWIPE.axisPx) return track;
    axis = dx > dy ? "x" : "y";
    if (axis === "y") return null;
  }
  const dt = t - track.lastT;
  const speed = dt > 0 ? (x - track.lastX) / dt : track.speed;
  const offset = resist(track.base + (x - track.x0), track.width, canComplete);
  return { ...track, axis, lastX: x, lastT: t, speed, offset, commit: commitAt(offset, track.width, canComplete) };
}

export type SwipeOutcome = "delete" | "complete" | "open" | "close" | "none";

/** What a release does: commits first, then a flick's direction, then how far the body got. */
export function swipeEnd(track: SwipeTrack): SwipeOutcome {
  if (track.axis !== "x") return "none";
  if (track.commit === "delete") return "delete";
  if (track.commit === "complete") return "complete";
  if (track.offset > 0) return "close";
  if (track.speed <= -SWIPE.flick) return "open";
  if (track.speed >= SWIPE.flick) return "close";
  return track.offset < (track.wasOpen ? SWIPE.stayOpen : SWIPE.openFrom) ? "open" : "close";
}
