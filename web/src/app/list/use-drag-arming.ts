// Rows carry their drag hooks only while a press may become a drag. Each row's hooks register
// it with the drag context, and every registration re-renders every drawn row: at rest that was
// a large part of drawing a new screenful (a change of view, a search key, a scroll).

import { useCallback, useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";

/** How long the rows stay armed after a press ends: a drop's animation, or a quick second press. */
export const DISARM_MS = 1000;

export interface DragArming {
  /** Whether the rows carry their drag hooks. */
  armed: boolean;
  /** Arms the rows at once, so the press that calls it reaches their drag sensor. */
  arm(): void;
}

/** `dragging` keeps the rows armed for as long as a drag is on. */
export function useDragArming(dragging: boolean): DragArming {
  const [armed, setArmed] = useState(false);
  const state = useRef({ armed, dragging });
  state.current = { armed, dragging };
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const disarmLater = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      if (!state.current.dragging) setArmed(false);
    }, DISARM_MS);
  }, []);

  const arm = useCallback(() => {
    clearTimeout(timer.current);
    if (state.current.armed) return;
    state.current.armed = true;
    flushSync(() => setArmed(true));
  }, []);

  // A drag just ended: its drop still animates to the row.
  const wasDragging = useRef(dragging);
  useEffect(() => {
    if (wasDragging.current && !dragging) disarmLater();
    wasDragging.current = dragging;
  }, [dragging, disarmLater]);

  useEffect(() => {
    if (!armed || dragging) return;
    // A press held still stays armed, however long: it may yet become a drag.
    const release = () => disarmLater();
    const events = ["mouseup", "touchend", "touchcancel"] as const;
    for (const name of events) window.addEventListener(name, release, true);
    return () => {
      for (const name of events) window.removeEventListener(name, release, true);
    };
  }, [armed, dragging, disarmLater]);

  useEffect(() => () => clearTimeout(timer.current), []);

  return { armed: armed || dragging, arm };
}
