// Zone-agnostic cases: every time is built from local fields, so these hold in any zone
// (daylight-saving days are covered in relative-dates.zone.test.ts).
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  DAY_MS,
  HOUR_MS,
  MINUTE_MS,
  dayHeading,
  dayOffset,
  dueLabel,
  dueStatus,
  presetDate,
  startOfDay,
  timeAgo,
  timeLabel,
} from "./relative-dates";

const EN = "en-US";
// Monday 3 June 2024, 14:30 local.
const NOW = new Date(2024, 5, 3, 14, 30);
const local = (day: number, hour = 12, minute = 0, second = 0) => new Date(2024, 5, day, hour, minute, second);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("constants", () => {
  it("are minute, hour and day in milliseconds", () => {
    expect([MINUTE_MS, HOUR_MS, DAY_MS]).toEqual([60_000, 3_600_000, 86_400_000]);
  });
});

describe("startOfDay and dayOffset", () => {
  it("takes local midnight from a date, a number or a text", () => {
    const midnight = new Date(2024, 5, 3).getTime();
    expect(startOfDay(NOW).getTime()).toBe(midnight);
    expect(startOfDay(NOW.getTime()).getTime()).toBe(midnight);
    expect(startOfDay(NOW.toISOString()).getTime()).toBe(midnight);
  });

  it("does not change the date it was given", () => {
    const t = new Date(NOW);
    startOfDay(t);
    expect(t.getTime()).toBe(NOW.getTime());
  });

  it.each([
    [local(3, 0, 0), 0],
    [local(3, 23, 59, 59), 0],
    [local(4, 0, 0), 1],
    [local(2, 23, 59), -1],
    [local(10, 8), 7],
    [new Date(2024, 4, 31, 20), -3],
  ])("counts calendar days to %s", (t, days) => {
    expect(dayOffset(t, NOW)).toBe(days);
  });

  it("defaults now to the current time and never answers -0", () => {
    expect(dayOffset(local(4))).toBe(1);
    expect(Object.is(dayOffset(local(3, 1), NOW), 0)).toBe(true);
  });
});

describe("timeAgo", () => {
  const ago = (msAgo: number) => timeAgo(NOW.getTime() - msAgo, NOW, EN);

  it.each([
    [0, "just now"],
    [59_999, "just now"],
    [-5 * MINUTE_MS, "just now"],
    [MINUTE_MS, "1 min ago"],
    [59 * MINUTE_MS + 59_999, "59 min ago"],
    [HOUR_MS, "1 hour ago"],
    [2 * HOUR_MS - 1, "1 hour ago"],
    [2 * HOUR_MS, "2 hours ago"],
    [DAY_MS - 1, "23 hours ago"],
  ])("%d ms ago reads %s", (msAgo, text) => {
    expect(ago(msAgo)).toBe(text);
  });

  it("counts calendar days once a day or more has passed", () => {
    // 36 hours before 14:30 is 02:30 the day before; 36 hours before 10:00 is 22:00 two days back.
    expect(ago(36 * HOUR_MS)).toBe("1 day ago");
    const morning = local(3, 10);
    expect(timeAgo(morning.getTime() - 36 * HOUR_MS, morning, EN)).toBe("2 days ago");
    expect(timeAgo(local(2, 14), NOW, EN)).toBe("1 day ago");
    expect(timeAgo(new Date(2024, 4, 4, 12), NOW, EN)).toBe("30 days ago");
  });

  it("writes the short date beyond 30 days", () => {
    expect(timeAgo(new Date(2024, 4, 3, 12), NOW, EN)).toBe("May 3");
    expect(timeAgo(new Date(2023, 11, 25, 9), NOW, EN)).toBe("Dec 25");
  });

  it("uses the current time by default and answers empty for a time that is not one", () => {
    expect(timeAgo(NOW.getTime() - 5 * MINUTE_MS)).toBe("5 min ago");
    expect(timeAgo("not a date", NOW)).toBe("");
  });
});

describe("dueStatus", () => {
  it.each([
    [local(3, 14, 29), "overdue"],
    [local(1), "overdue"],
    [NOW, "today"],
    [local(3, 23, 59), "today"],
    [local(4, 0, 0), "upcoming"],
    [local(20), "upcoming"],
  ] as const)("%s is %s", (t, status) => {
    expect(dueStatus(t, NOW)).toBe(status);
  });
});

describe("timeLabel", () => {
  it("attaches a lower-case am or pm to the digits", () => {
    expect(timeLabel(local(3, 15, 0), EN)).toBe("3:00pm");
    expect(timeLabel(local(3, 9, 5), EN)).toBe("9:05am");
    expect(timeLabel(local(3, 0, 0), EN)).toBe("12:00am");
  });

  it("keeps a 24-hour locale's form", () => {
    expect(timeLabel(local(3, 15, 0), "de-DE")).toBe("15:00");
  });

  it.each([
    ["3:00 PM", "3:00pm"],
    ["3:00\u202fPM", "3:00pm"],
    ["3:00\u00a0AM", "3:00am"],
    ["3:00PM", "3:00pm"],
    ["3:00 pm", "3:00pm"],
    ["3:00 Pm", "3:00pm"],
    ["15:00", "15:00"],
    ["PM 3:00", "PM 3:00"],
  ])("normalises the formatter's %j to %j", (formatted, label) => {
    vi.spyOn(Date.prototype, "toLocaleTimeString").mockReturnValue(formatted);
    expect(timeLabel(NOW)).toBe(label);
  });

  it("asks for a numeric hour and two-digit minutes", () => {
    const spy = vi.spyOn(Date.prototype, "toLocaleTimeString");
    timeLabel(NOW, EN);
    expect(spy).toHaveBeenCalledWith(EN, { hour: "numeric", minute: "2-digit" });
  });
});

describe("dueLabel", () => {
  it.each([
    [local(3, 17, 0), "5:00pm"],
    [local(3, 9, 0), "9:00am"],
    [local(4, 9), "Tomorrow"],
    [local(2, 9), "Yesterday"],
    [local(5, 9), "Wed"],
    [local(6, 9), "Thu"],
    [local(9, 9), "Sun"],
    [local(10, 9), "Jun 10"],
    [local(11, 9), "Jun 11"],
    [local(1, 9), "Jun 1"],
  ])("%s reads %s", (t, text) => {
    expect(dueLabel(t, NOW, EN)).toBe(text);
  });
});

describe("dayHeading", () => {
  it.each([
    [local(3, 1), "Today"],
    [local(2, 23), "Yesterday"],
    [local(4, 9), "Tuesday, Jun 4"],
    [local(1, 9), "Saturday, Jun 1"],
    [new Date(2024, 6, 15), "Monday, Jul 15"],
  ])("%s is headed %s", (t, text) => {
    expect(dayHeading(t, NOW, EN)).toBe(text);
  });
});

describe("presetDate", () => {
  it.each([
    ["today", new Date(2024, 5, 3, 17)],
    ["tomorrow", new Date(2024, 5, 4, 9)],
    ["nextWeek", new Date(2024, 5, 10, 9)],
    ["someday", NOW],
  ])("%s", (kind, expected) => {
    expect(presetDate(kind)).toBe(expected.toISOString());
  });

  it("gives today at 17:00 even once that has passed", () => {
    vi.setSystemTime(local(3, 21, 15));
    expect(presetDate("today")).toBe(new Date(2024, 5, 3, 17).toISOString());
  });

  it("crosses month and year ends", () => {
    vi.setSystemTime(new Date(2024, 11, 28, 8));
    expect(presetDate("nextWeek")).toBe(new Date(2025, 0, 4, 9).toISOString());
    expect(presetDate("tomorrow")).toBe(new Date(2024, 11, 29, 9).toISOString());
  });
});
