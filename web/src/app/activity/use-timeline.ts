// The activity panel's days: runs of events the same number of days ago, the 14-day counts,
// the streak, and which past days are unfolded.

import { useCallback, useMemo, useState } from "react";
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
  days: ActivityDay[];
  counts: number[];
  streak: number;
  unfolded: ReadonlySet<number>;
  toggleDay(daysAgo: number): void;
  openDay(daysAgo: number): void;
}

export function useTimeline(events: readonly ActivityEvent[], now: number): Timeline {
  // The day changes at most once a minute here: `now` comes rounded from the caller.
  const days = useMemo(() => activityDays(events, now), [events, now]);
  const counts = useMemo(() => dailyCounts(events, 14, now), [events, now]);
  const streak = streakLength(counts);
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
  return { days, counts, streak, unfolded, toggleDay, openDay };
}
