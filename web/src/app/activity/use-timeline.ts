// The activity panel's days: runs of events the same number of days ago, the 14-day counts,
// the streak, and which past days are unfolded.

import { useCallback, useEffect, useMemo, useState } from "react";
import { afterPaint } from "../../lib/after-paint";
import { dayHeading } from "../../lib/relative-dates";
import { dailyCounts, eventDayOffset, streakLength, type ActivityEvent } from "./timeline";

export interface ActivityDay {
  daysAgo: number;
  label: string;
  events: ActivityEvent[];
}

export function activityDays(events: readonly ActivityEvent[], now: number = Date.now()): ActivityDay[] {
  const days: ActivityDay[] = [];
  for (const event of events) {
    const daysAgo = -eventDayOffset(event.at, now);
    const last = days[days.length - 1];
    if (last && last.daysAgo === daysAgo) last.events.push(event);
    else days.push({ daysAgo, label: dayHeading(event.at, now), events: [event] });
  }
  return days;
}

export interface Timeline {
  readonly days: ActivityDay[];
  readonly counts: number[];
  readonly streak: number;
  unfolded: ReadonlySet<number>;
  toggleDay(daysAgo: number): void;
  openDay(daysAgo: number): void;
}

/** A value worked out on its first read, then kept. */
function once<T>(make: () => T): () => T {
  let made: { value: T } | null = null;
  return () => (made ??= { value: make() }).value;
}

export function useTimeline(events: readonly ActivityEvent[], now: number): Timeline {
  // The day changes at most once a minute here: `now` comes rounded from the caller. The days
  // and counts are worked out when first read (the Done tab reads them only once open), and
  // otherwise just after the frame that shows the change, so neither the start nor a tick waits.
  const parts = useMemo(() => {
    const days = once(() => activityDays(events, now));
    const counts = once(() => dailyCounts(events, 14, now));
    return { days, counts, streak: once(() => streakLength(counts())) };
  }, [events, now]);
  useEffect(() => {
    if (typeof requestAnimationFrame !== "function") return;
    return afterPaint(() => {
      parts.counts();
      parts.days();
    });
  }, [parts]);
  const [unfolded, setUnfolded] = useState<ReadonlySet<number>>(() => new Set());
  const toggleDay = useCallback((daysAgo: number) => {
    setUnfolded((set) => {
      const next = new Set(set);
      if (next.has(daysAgo)) next.delete(daysAgo);
      else next.add(daysAgo);
      return next;
    });
  }, []);
  const openDay = useCallback((daysAgo: number) => {
    if (daysAgo === 0) return;
    setUnfolded((set) => (set.has(daysAgo) ? set : new Set(set).add(daysAgo)));
  }, []);
  return {
    get days() {
      return parts.days();
    },
    get counts() {
      return parts.counts();
    },
    get streak() {
      return parts.streak();
    },
    unfolded,
    toggleDay,
    openDay,
  };
}
