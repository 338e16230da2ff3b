// Cases that need a known zone: New York, with its 23-hour day on 10 March 2024 and its
// 25-hour day on 3 November 2024. The zone is set before any module reads the clock.
import { afterEach, describe, expect, it, vi } from "vitest";

vi.hoisted(() => {
  process.env.TZ = "America/New_York";
});

import { HOUR_MS, dayHeading, dayOffset, dueLabel, dueStatus, presetDate, startOfDay, timeAgo, timeLabel } from "./relative-dates";

const EN = "en-US";
const at = (iso: string) => new Date(iso);

afterEach(() => {
  vi.useRealTimers();
});

describe("in New York", () => {
  it("runs in the zone it asked for", () => {
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe("America/New_York");
    expect(at("2024-01-15T12:00:00Z").getTimezoneOffset()).toBe(300);
    expect(at("2024-07-15T12:00:00Z").getTimezoneOffset()).toBe(240);
  });

  it("finds local midnight on both sides of a change", () => {
    expect(startOfDay(at("2024-03-10T20:00:00Z")).toISOString()).toBe("2024-03-10T05:00:00.000Z");
    expect(startOfDay(at("2024-03-11T20:00:00Z")).toISOString()).toBe("2024-03-11T04:00:00.000Z");
    expect(startOfDay(at("2024-11-03T20:00:00Z")).toISOString()).toBe("2024-11-03T04:00:00.000Z");
    // 01:30 happens twice on 3 November; both are the same day.
    expect(startOfDay(at("2024-11-03T06:30:00Z")).toISOString()).toBe("2024-11-03T04:00:00.000Z");
  });

  it("counts whole days across 23- and 25-hour days", () => {
    expect(dayOffset(at("2024-03-11T16:00:00Z"), at("2024-03-09T17:00:00Z"))).toBe(2);
    expect(dayOffset(at("2024-03-09T17:00:00Z"), at("2024-03-11T16:00:00Z"))).toBe(-2);
    expect(dayOffset(at("2024-11-04T17:00:00Z"), at("2024-11-02T16:00:00Z"))).toBe(2);
    expect(dayOffset(at("2024-11-04T04:30:00Z"), at("2024-11-03T04:10:00Z"))).toBe(0); // 23:30 EST, same day
  });

  it("says 1 day ago for a full day inside the 25-hour day", () => {
    // 00:10 EDT to 23:10 EST on 3 November is 24 hours yet the same calendar day.
    const then = at("2024-11-03T04:10:00Z");
    const now = new Date(then.getTime() + 24 * HOUR_MS);
    expect(dayOffset(then, now)).toBe(0);
    expect(timeAgo(then, now, EN)).toBe("1 day ago");
  });

  it("words times around the spring change", () => {
    const now = at("2024-03-11T04:30:00Z"); // 00:30 EDT on 11 March
    expect(timeAgo(at("2024-03-10T05:00:00Z"), now, EN)).toBe("23 hours ago"); // midnight EST, the day before
    expect(dueLabel(at("2024-03-10T13:00:00Z"), at("2024-03-09T23:00:00Z"), EN)).toBe("Tomorrow");
    expect(dayHeading(at("2024-03-10T04:59:00Z"), now, EN)).toBe("Saturday, Mar 9");
    expect(dueStatus(at("2024-03-11T03:59:00Z"), at("2024-03-10T20:00:00Z"))).toBe("today");
    expect(dueStatus(at("2024-03-11T04:00:00Z"), at("2024-03-10T20:00:00Z"))).toBe("upcoming");
  });

  it("formats local wall-clock times", () => {
    expect(timeLabel(at("2024-06-03T19:00:00Z"), EN)).toBe("3:00pm");
    expect(timeLabel(at("2024-12-03T19:00:00Z"), EN)).toBe("2:00pm");
    expect(dueLabel(at("2024-11-04T04:30:00Z"), at("2024-11-03T04:10:00Z"), EN)).toBe("11:30pm");
  });

  it("keeps preset hours on the wall clock across the change", () => {
    vi.useFakeTimers();
    vi.setSystemTime(at("2024-03-09T15:00:00Z")); // 10:00 EST, the day before the change
    expect(presetDate("today")).toBe("2024-03-09T22:00:00.000Z");
    expect(presetDate("tomorrow")).toBe("2024-03-10T13:00:00.000Z");
    expect(presetDate("nextWeek")).toBe("2024-03-16T13:00:00.000Z");
    vi.setSystemTime(at("2024-11-03T03:30:00Z")); // 23:30 EDT on 2 November
    expect(presetDate("today")).toBe("2024-11-02T21:00:00.000Z");
    expect(presetDate("tomorrow")).toBe("2024-11-03T14:00:00.000Z");
  });
});
