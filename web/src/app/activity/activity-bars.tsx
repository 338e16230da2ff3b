// The 14 days of completions as small bars, with the day's line of text beside them.

import { useEffect, useRef, useState } from "react";
import { barHeight, barLabel, barsText } from "./timeline";

export interface ActivityBarsProps {
  counts: readonly number[];
  streak: number;
  /** The newest event's to-do: today's bar carries its transition name while the panel is closed. */
  latestId: string | null;
  open: boolean;
  touch: boolean;
  onBar?(daysAgo: number): void;
}

export function ActivityBars({ counts, streak, latestId, open, touch, onBar }: ActivityBarsProps) {
  const max = Math.max(1, ...counts);
  const today = counts[counts.length - 1] ?? 0;
  const last = useRef(today);
  const [grow, setGrow] = useState(0);
  useEffect(() => {
    if (today > last.current) setGrow((n) => n + 1);
    last.current = today;
  }, [today]);
  return (
    <span className="activity-bars-wrap">
      <span className="activity-bars-text">{barsText(counts, streak)}</span>
      <span
        role="group"
        aria-label={`Completions over the last ${counts.length} days`}
        className="activity-bars"
        data-touch={touch ? "" : undefined}
      >
        {counts.map((count, i) => {
          const daysAgo = counts.length - 1 - i;
          const isToday = daysAgo === 0;
          return (
            <span
              key={isToday ? `today-${grow}` : i}
              role="button"
              tabIndex={touch ? -1 : 0}
              aria-label={barLabel(count, daysAgo)}
              className="activity-bar"
              data-today={isToday ? "" : undefined}
              data-empty={count === 0 ? "" : undefined}
              data-grow={isToday && grow > 0 ? "" : undefined}
              style={{
                height: barHeight(count, max),
                viewTransitionName: isToday && !open && latestId ? `todo-${latestId}` : undefined,
              }}
              onClick={(event) => {
                event.stopPropagation();
                onBar?.(daysAgo);
              }}
              onKeyDown={(event) => {
                if (event.key === "Enter" || event.key === " ") {
                  event.preventDefault();
                  event.stopPropagation();
                  onBar?.(daysAgo);
                }
              }}
            />
          );
        })}
      </span>
    </span>
  );
}
