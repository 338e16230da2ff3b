// Typed reminder times against a fixed clock in a known zone: New York, whose clocks go
// forward on Sunday 8 March 2026. The zone is set before any module reads the clock.
import { describe, expect, it, vi } from "vitest";

vi.hoisted(() => {
  process.env.TZ = "America/New_York";
});

import { describeDue, formatWhenField, parseDueInput, parseNaturalDate } from "./natural-date";

const EN = "en-US";
// Local wall-clock times; month is 1-based here for readability.
const local = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi, 0, 0);
const stamp = (d: Date | null) =>
  d && `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")} ${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}`;
// Intl may put a narrow no-break space before AM/PM.
const plain = (text: string) => text.replace(/[\u202f\u00a0]/g, " ");

// Monday 2 March 2026.
const MON = (h: number, mi: number) => local(2026, 3, 2, h, mi);

describe("parseDueInput", () => {
  it.each([
    // stated hours are kept as parsed
    ["tomorrow at 3pm", MON(10, 40), "2026-03-03 15:00"],
    ["fri at 3pm", MON(10, 40), "2026-03-06 15:00"],
    ["at 7", MON(10, 40), "2026-03-03 07:00"], // passed today, so tomorrow
    ["3pm", MON(10, 40), "2026-03-02 15:00"],
    ["noon", MON(10, 40), "2026-03-02 12:00"],
    ["midnight", MON(10, 40), "2026-03-03 00:00"],
    // dates alone, before and after 09:00
    ["tomorrow", MON(10, 40), "2026-03-03 09:00"],
    ["tomorrow", MON(8, 10), "2026-03-03 09:00"],
    ["today", MON(10, 40), "2026-03-02 11:00"],
    ["today", MON(8, 10), "2026-03-02 09:00"],
    ["today", MON(9, 0), "2026-03-02 10:00"],
    // after 23:00 the next whole hour is midnight of the next day
    ["today", MON(23, 20), "2026-03-03 00:00"],
    // weekdays move forward
    ["friday", MON(10, 40), "2026-03-06 09:00"],
    ["wednesday", MON(10, 40), "2026-03-04 09:00"],
    ["sunday", MON(8, 10), "2026-03-08 09:00"],
    // relative times
    ["in 2 hours", MON(10, 40), "2026-03-02 12:40"],
    ["in 3 days", MON(10, 40), "2026-03-05 09:00"], // a day count states no hour
    // numbers read month first
    ["3/4", MON(10, 40), "2026-03-04 09:00"],
    ["3/4 at 5pm", MON(10, 40), "2026-03-04 17:00"],
    ["1/5", MON(10, 40), "2027-01-05 09:00"], // passed this year, so next year's
    // a part-of-day word implies its hour, which is kept
    ["tonight", MON(8, 10), "2026-03-02 22:00"],
    ["tomorrow evening", MON(8, 10), "2026-03-03 20:00"],
    ["tomorrow morning", MON(10, 40), "2026-03-03 06:00"],
    ["this afternoon", MON(8, 10), "2026-03-02 15:00"],
    ["friday evening", MON(8, 10), "2026-03-06 20:00"],
    // only the first date counts
    ["tomorrow, or friday at 4pm", MON(10, 40), "2026-03-03 09:00"],
    ["call mum friday at 4pm", MON(10, 40), "2026-03-06 16:00"],
    // across the spring-forward day the wall-clock hour holds
    ["tomorrow", local(2026, 3, 7, 10, 40), "2026-03-08 09:00"],
    ["sunday at 3pm", local(2026, 3, 6, 10, 0), "2026-03-08 15:00"],
  ])("%s at %s gives %s", (text, now, want) => {
    expect(stamp(parseDueInput(text, now))).toBe(want);
  });

  it.each([[""], ["   "], ["banana"], ["soon-ish"], ["the meeting"]])("%j names no time", (text) => {
    expect(parseDueInput(text, MON(10, 40))).toBeNull();
  });

  it("keeps real elapsed time for 'in 2 hours' over the spring-forward gap", () => {
    const now = local(2026, 3, 8, 1, 30); // 01:30 EST; 02:00 does not exist
    const due = parseDueInput("in 2 hours", now)!;
    expect(due.getTime() - now.getTime()).toBe(2 * 3600_000);
    expect(stamp(due)).toBe("2026-03-08 04:30");
  });

  it("defaults to the current time", () => {
    vi.useFakeTimers({ now: MON(10, 40) });
    try {
      expect(stamp(parseDueInput("today"))).toBe("2026-03-02 11:00");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("parseNaturalDate", () => {
  it("finds every date in text order, with where it starts and what was certain", () => {
    const found = parseNaturalDate("lunch tomorrow at 1pm, then dinner friday", MON(10, 40), { forwardDate: true });
    expect(found.map((m) => [m.index, m.text])).toEqual([
      [6, "tomorrow at 1pm"],
      [35, "friday"],
    ]);
    expect(found[0].start.isCertain("hour")).toBe(true);
    expect(found[1].start.isCertain("hour")).toBe(false);
  });

  it("looks back without the forward option", () => {
    const [m] = parseNaturalDate("1/5", MON(10, 40));
    expect(m.start.date().getFullYear()).toBe(2026);
  });
});

describe("describeDue", () => {
  const now = MON(10, 40);
  it.each([
    [local(2026, 3, 2, 15, 0), "Today at 3:00 PM"],
    [local(2026, 3, 2, 8, 5), "Today at 8:05 AM"], // earlier today still reads as today
    [local(2026, 3, 3, 9, 0), "Tomorrow at 9:00 AM"],
    [local(2026, 3, 4, 9, 0), "Wednesday at 9:00 AM"],
    [local(2026, 3, 8, 21, 30), "Sunday at 9:30 PM"], // day 6
    [local(2026, 3, 9, 9, 0), "Monday, March 9 at 9:00 AM"], // day 7
    [local(2026, 3, 10, 9, 0), "Tuesday, March 10 at 9:00 AM"],
    [local(2026, 3, 1, 9, 0), "Sunday, March 1 at 9:00 AM"], // yesterday: no "Yesterday"
    [local(2026, 2, 20, 14, 0), "Friday, February 20 at 2:00 PM"],
    [local(2027, 1, 5, 9, 0), "Tuesday, January 5, 2027 at 9:00 AM"],
    [local(2025, 12, 31, 18, 0), "Wednesday, December 31, 2025 at 6:00 PM"],
  ])("%s reads %s", (date, want) => {
    expect(plain(describeDue(date, now, EN))).toBe(want);
  });

  it("counts calendar days across a 23-hour day", () => {
    expect(plain(describeDue(local(2026, 3, 9, 0, 30), local(2026, 3, 7, 23, 30), EN))).toBe("Monday at 12:30 AM");
  });
});

describe("formatWhenField", () => {
  it.each([
    [local(2026, 3, 3, 9, 0).toISOString(), "Mar 3 9:00 AM"],
    [local(2026, 12, 24, 18, 30).toISOString(), "Dec 24 6:30 PM"],
    ["not a time", ""],
  ])("%s rests as %s", (iso, want) => {
    expect(plain(formatWhenField(iso, EN))).toBe(want);
  });
});
