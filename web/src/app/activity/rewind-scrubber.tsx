// Drag back along today to undo what was done or deleted after the time pointed at.

import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { timeLabel } from "../../lib/relative-dates";
import { eventsAfter, positionOfTime, rewindRange, timeAtPosition, type ActivityEvent } from "./timeline";

/** The axis is decided after 6 px. */
const AXIS_PX = 6;

export interface RewindScrubberProps {
  /** Today's events within the view, oldest first. */
  events: readonly ActivityEvent[];
  /** The time pointed at while dragging back, else null. */
  onScrub(time: number | null): void;
  onRestore(ids: string[]): void;
  now: number;
}

export function RewindScrubber({ events, onScrub, onRestore, now }: RewindScrubberProps) {
  const track = useRef<HTMLDivElement>(null);
  const [p, setP] = useState(1);
  const [held, setHeld] = useState(false);
  const gesture = useRef<{ id: number; x: number; y: number; axis: "x" | "y" | null } | null>(null);
  const range = rewindRange(events, now);
  useEffect(() => () => onScrub(null), [onScrub]);
  if (events.length === 0) return null;

  const time = timeAtPosition(range, p);
  const dragging = held && p < 1;
  const after = dragging ? eventsAfter(events, time) : [];
  const middle = dragging ? `Back to ${timeLabel(time)}${after.length > 0 ? ` · ${after.length} to restore` : ""}` : "Drag back to undo";

  const positionAt = (clientX: number) => {
    const rect = track.current?.getBoundingClientRect();
    if (!rect || rect.width <= 0) return 1;
    return Math.min(1, Math.max(0, (clientX - rect.left) / rect.width));
  };
  const reset = () => {
    gesture.current = null;
    setHeld(false);
    setP(1);
    onScrub(null);
  };
  const onDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    gesture.current = { id: event.pointerId, x: event.clientX, y: event.clientY, axis: null };
    event.currentTarget.setPointerCapture?.(event.pointerId);
    setHeld(true);
  };
  const onMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    if (!g || g.id !== event.pointerId) return;
    if (g.axis === null) {
      const dx = Math.abs(event.clientX - g.x);
      const dy = Math.abs(event.clientY - g.y);
      if (Math.max(dx, dy) < AXIS_PX) return;
      g.axis = dx >= dy ? "x" : "y";
      if (g.axis === "y") {
        // A vertical move belongs to the page's scrolling.
        event.currentTarget.releasePointerCapture?.(event.pointerId);
        reset();
        return;
      }
    }
    if (g.axis !== "x") return;
    const next = positionAt(event.clientX);
    setP(next);
    const t = timeAtPosition(range, next);
    onScrub(next < 1 ? t : null);
  };
  const onUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    if (!g || g.id !== event.pointerId) return;
    if (g.axis === "x") {
      const at = positionAt(event.clientX);
      const t = timeAtPosition(range, at);
      const back = at < 1 ? eventsAfter(events, t) : [];
      if (back.length > 0) onRestore(back.map((e) => e.todo.id));
    }
    reset();
  };

  return (
    <div data-slot="rewind-scrubber" className="rewind" data-held={held ? "" : undefined}>
      <div className="rewind-header">
        <span>{timeLabel(range.start)}</span>
        <span className="rewind-middle">{middle}</span>
        <span>Now</span>
      </div>
      <div
        ref={track}
        role="slider"
        tabIndex={0}
        aria-label="Rewind today"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(p * 100)}
        className="rewind-track"
        data-no-swipe=""
        onPointerDown={onDown}
        onPointerMove={onMove}
        onPointerUp={onUp}
        onPointerCancel={reset}
      >
        <span className="rewind-rail" />
        {dragging ? <span className="rewind-fill" style={{ left: `${p * 100}%` }} /> : null}
        {events.map((e) => {
          const at = positionOfTime(range, Date.parse(e.at));
          return (
            <span
              key={`${e.kind}-${e.todo.id}`}
              className="rewind-tick"
              data-kind={e.kind}
              data-after={dragging && Date.parse(e.at) > time ? "" : undefined}
              title={`${e.kind === "deleted" ? "Deleted" : "Done"} · ${e.todo.title}`}
              style={{ left: `${at * 100}%` }}
            />
          );
        })}
        <span className="rewind-thumb" style={{ left: `${p * 100}%` }} />
      </div>
    </div>
  );
}
