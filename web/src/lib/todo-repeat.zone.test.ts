// Repeats across clock changes, in Berlin: summer time starts 29 March 2026 (02:00 becomes
// 03:00) and ends 25 October 2026 (03:00 becomes 02:00). The zone is set before any module
// reads the clock.
import { describe, expect, it, vi } from "vitest";

vi.hoisted(() => {
  process.env.TZ = "Europe/Berlin";
});

import type { Repeat } from "./todo-list";
import { addInterval, nextOccurrence } from "./todo-repeat";
import { toggleTodoDone } from "./todo-completion";
import { deepFreeze, testStamp, todo } from "./todo-fixtures";

const DAY: Repeat = { every: 1, unit: "day" };
const WEEK: Repeat = { every: 1, unit: "week" };
const MONTH: Repeat = { every: 1, unit: "month" };
const YEAR: Repeat = { every: 1, unit: "year" };

describe("in Berlin", () => {
  it("runs in the zone it asked for", () => {
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe("Europe/Berlin");
    expect(new Date("2026-01-15T12:00:00Z").getTimezoneOffset()).toBe(-60);
    expect(new Date("2026-07-15T12:00:00Z").getTimezoneOffset()).toBe(-120);
  });

  it.each<[string, string, Repeat, string, string]>([
    ["daily 09:00 into summer time (a 23-hour day)", "2026-03-28T08:00:00.000Z", DAY, "2026-03-28T10:00:00.000Z", "2026-03-29T07:00:00.000Z"],
    ["daily 09:00 out of summer time (a 25-hour day)", "2026-10-24T07:00:00.000Z", DAY, "2026-10-24T10:00:00.000Z", "2026-10-25T08:00:00.000Z"],
    ["weekly 09:00 across the spring change", "2026-03-25T08:00:00.000Z", WEEK, "2026-03-26T00:00:00.000Z", "2026-04-01T07:00:00.000Z"],
    ["monthly 09:00 from winter to summer", "2026-02-15T08:00:00.000Z", MONTH, "2026-02-16T00:00:00.000Z", "2026-03-15T08:00:00.000Z"],
    ["monthly 31 March to 30 April keeps 09:00", "2026-03-31T07:00:00.000Z", MONTH, "2026-04-01T00:00:00.000Z", "2026-04-30T07:00:00.000Z"],
    ["yearly from summer to summer", "2026-07-01T07:00:00.000Z", YEAR, "2026-07-02T00:00:00.000Z", "2027-07-01T07:00:00.000Z"],
    ["a step days later, long after the change", "2026-03-20T08:00:00.000Z", DAY, "2026-04-10T12:00:00.000Z", "2026-04-11T07:00:00.000Z"],
  ])("%s", (_, dueAt, repeat, now, next) => {
    expect(nextOccurrence(todo("t", { repeat, dueAt }), now)).toBe(next);
  });

  it("moves a time that does not exist on the day to the hour after", () => {
    // 02:30 local on 28 March; 29 March has no 02:30.
    expect(addInterval(new Date("2026-03-28T01:30:00.000Z"), 1, "day").toISOString()).toBe("2026-03-29T01:30:00.000Z");
    expect(new Date("2026-03-29T01:30:00.000Z").getHours()).toBe(3);
    // The step after comes from the due time, not from the shifted one: 02:30 again.
    expect(addInterval(new Date("2026-03-28T01:30:00.000Z"), 2, "day").toISOString()).toBe("2026-03-30T00:30:00.000Z");
  });

  it("completing a daily to-do on the change day gives tomorrow's copy at the same wall-clock time", () => {
    const todos = deepFreeze([todo("t", { repeat: DAY, dueAt: "2026-03-28T08:00:00.000Z" })]);
    const after = toggleTodoDone(todos, "t", "2026-03-28T09:00:00.000Z", testStamp());
    const copy = after[1];
    expect(copy.dueAt).toBe("2026-03-29T07:00:00.000Z");
    expect(new Date(copy.dueAt as string).getHours()).toBe(9);
  });
});
