// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { expect, it } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import { dailyCounts, streakLength, timelineEvents } from "./timeline";
import { activityDays, useTimeline } from "./use-timeline";

const NOW = Date.parse("2026-06-03T12:00:00.000Z");
const events = timelineEvents([
  todo("a", { done: true, completedAt: "2026-06-03T09:00:00.000Z" }),
  todo("b", { done: true, completedAt: "2026-06-02T09:00:00.000Z" }),
  todo("c", { deleted: true, deletedAt: "2026-05-20T09:00:00.000Z" }),
]);

it("gives the days, counts and streak of its events, the same each time they are read", () => {
  const { result, rerender } = renderHook(({ now }) => useTimeline(events, now), { initialProps: { now: NOW } });
  const first = result.current;
  expect(first.days).toEqual(activityDays(events, NOW));
  expect(first.counts).toEqual(dailyCounts(events, 14, NOW));
  expect(first.streak).toBe(streakLength(dailyCounts(events, 14, NOW)));
  // Kept between renders, so the rows and bars given them see no change.
  rerender({ now: NOW });
  expect(result.current.days).toBe(first.days);
  expect(result.current.counts).toBe(first.counts);
  rerender({ now: NOW + 86_400_000 });
  expect(result.current.days).not.toBe(first.days);
  expect(result.current.days.map((d) => d.daysAgo)).toEqual([1, 2, 15]);
});
