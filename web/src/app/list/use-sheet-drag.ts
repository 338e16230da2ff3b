// Drag a bottom sheet down to dismiss it. Our own rather than a drawer library's: these
// thresholds are the ones the sheets are tuned to.

import { useCallback, useEffect, useRef, useState, type TouchEvent } from "react";

export const SHEET_DRAG = {
  startPx: 8,
  dismissPx: 88,
  flickPx: 20,
  flickSpeed: 0.35,
  awayPx: 700,
  dismissDelayMs: 190,
  scrimPx: 260,
} as const;

/** Whether a release `distance` px down, `ms` after the touch began, dismisses the sheet. */
export function sheetDismisses(distance: number, ms: number): boolean {
  if (distance > SHEET_DRAG.dismissPx) return true;
  return distance > SHEET_DRAG.flickPx && ms > 0 && distance / ms > SHEET_DRAG.flickSpeed;
}

export function scrimOpacity(dy: number): number {
  return Math.max(0, 1 - dy / SHEET_DRAG.scrimPx);
}

export interface SheetDrag {
  dy: number;
  dragging: boolean;
  scrim: number;
  reset(): void;
  handlers: {
    onTouchStart(event: TouchEvent<HTMLElement>): void;
    onTouchMove(event: TouchEvent<HTMLElement>): void;
    onTouchEnd(event: TouchEvent<HTMLElement>): void;
  };
}

export function useSheetDrag({ enabled, onDismiss }: { enabled: boolean; onDismiss: () => void }): SheetDrag {
  const [dy, setDy] = useState(0);
  const [dragging, setDragging] = useState(false);
  const start = useRef<{ y: number; t: number; moved: boolean } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const dismiss = useRef(onDismiss);
  dismiss.current = onDismiss;

  useEffect(() => () => clearTimeout(timer.current), []);

  const reset = useCallback(() => {
    clearTimeout(timer.current);
    start.current = null;
    setDragging(false);
    setDy(0);
  }, []);

  const handlers: SheetDrag["handlers"] = {
    onTouchStart(event) {
      start.current = null;
      if (!enabled || event.touches.length !== 1) return;
      // A body scrolled down scrolls back first; only at its top does a pull move the sheet.
      const target = event.target instanceof Element ? event.target : null;
      const area = target?.closest("[data-sheet-scroll]");
      if (area && area.scrollTop > 0) return;
      start.current = { y: event.touches[0].clientY, t: event.timeStamp || performance.now(), moved: false };
    },
    onTouchMove(event) {
      const s = start.current;
      if (!enabled || !s || event.touches.length !== 1) return;
      const d = event.touches[0].clientY - s.y;
      if (!s.moved && d < SHEET_DRAG.startPx) return;
      s.moved = true;
      setDragging(true);
      setDy(Math.max(0, d));
    },
    onTouchEnd(event) {
      const s = start.current;
      start.current = null;
      if (!s || !s.moved) return;
      setDragging(false);
      const touch = event.changedTouches[0];
      const distance = Math.max(0, (touch ? touch.clientY : s.y) - s.y);
      const ms = (event.timeStamp || performance.now()) - s.t;
      if (!sheetDismisses(distance, ms)) {
        setDy(0);
        return;
      }
      setDy(SHEET_DRAG.awayPx);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => dismiss.current(), SHEET_DRAG.dismissDelayMs);
    },
  };

  return { dy, dragging, scrim: scrimOpacity(dy), reset, handlers };
}
