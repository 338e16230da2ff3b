import { useCallback, useLayoutEffect, useRef, type RefCallback } from "react";
import { isTouchLayout } from "../../lib/look/touch";
import {
  CLAIM_PX,
  EDGE_PX,
  FingerSpeed,
  SETTLE_EASING,
  SETTLE_MS,
  goesThrough,
  listenTouches,
  prefersReducedMotion,
} from "./swipe-gesture";

export interface SwipeBackOptions {
  enabled?: boolean;
  /** The drawer closes on "back" and leaves with its own closing animation. */
  leaves?: boolean;
  onBack: () => void;
}

const BACK_SHARE = 0.35;

interface Track {
  x0: number;
  y0: number;
  speed: FingerSpeed;
  offset: number;
  claimed: boolean;
}

/**
 * A rightward swipe from the screen's left edge takes the drawer back (touch layout only).
 * Answers the ref to put on the drawer's element.
 */
export function useSwipeBack({ enabled = true, leaves = false, onBack }: SwipeBackOptions): RefCallback<HTMLElement> {
  const latest = useRef({ leaves, onBack });
  useLayoutEffect(() => {
    latest.current = { leaves, onBack };
  });

  return useCallback(
    (drawer: HTMLElement | null) => {
      if (!enabled || !drawer) return;
      let track: Track | null = null;
      let settling: ReturnType<typeof setTimeout> | undefined;

      const onStart = (event: TouchEvent) => {
        if (track?.claimed) return;
        track = null;
        if (event.touches.length !== 1 || !isTouchLayout()) return;
        const touch = event.touches[0];
        if (touch.clientX > EDGE_PX) return;
        track = {
          x0: touch.clientX,
          y0: touch.clientY,
          speed: new FingerSpeed(touch.clientX, performance.now()),
          offset: 0,
          claimed: false,
        };
      };

      const onMove = (event: TouchEvent) => {
        const touch = event.touches[0];
        if (!track || !touch) return;
        const dx = touch.clientX - track.x0;
        const dy = touch.clientY - track.y0;
        if (!track.claimed) {
          if (Math.abs(dx) < CLAIM_PX && Math.abs(dy) < CLAIM_PX) return;
          if (dx <= 0 || Math.abs(dx) <= Math.abs(dy)) {
            track = null;
            return;
          }
          track.claimed = true;
          clearTimeout(settling);
        }
        track.speed.step(touch.clientX, performance.now());
        track.offset = Math.max(0, dx);
        drawer.style.transition = "none";
        drawer.style.transform = `translateX(${track.offset}px)`;
        if (event.cancelable) event.preventDefault();
      };

      const onEnd = () => {
        const done = track;
        track = null;
        if (!done?.claimed) return;
        const width = drawer.getBoundingClientRect().width || drawer.offsetWidth;
        const back = goesThrough(done.speed.velocity, done.offset, width, BACK_SHARE);
        const { leaves, onBack } = latest.current;
        if (back && leaves) {
          drawer.style.transition = "";
          onBack();
          return;
        }
        if (prefersReducedMotion()) {
          drawer.style.transition = "";
          drawer.style.transform = "";
        } else {
          drawer.style.transition = `transform ${SETTLE_MS}ms ${SETTLE_EASING}`;
          drawer.style.transform = "translateX(0px)";
          settling = setTimeout(() => {
            drawer.style.transition = "";
            drawer.style.transform = "";
          }, SETTLE_MS);
        }
        if (back) onBack();
      };

      const stop = listenTouches(drawer, onStart, onMove, onEnd);
      return () => {
        clearTimeout(settling);
        stop();
      };
    },
    [enabled],
  );
}
