// Written in local time throughout, so the cases hold in whatever zone the machine is in;
// clock changes have their own file with a fixed zone.
import { describe, expect, it } from "vitest";
import type { Repeat } from "./todo-list";
import { addInterval, nextOccurrence, repeatCopies } from "./todo-repeat";
import { deepFreeze, todo } from "./todo-fixtures";

const local = (y: number, m: number, d: number, h = 9, min = 0) => new Date(y, m - 1, d, h, min);
const iso = (y: number, m: number, d: number, h = 9, min = 0) => local(y, m, d, h, min).toISOString();
const DAY: Repeat = { every: 1, unit: "day" };
const MONTH: Repeat = { every: 1, unit: "month" };
const YEAR: Repeat = { every: 1, unit: "year" };

describe("addInterval", () => {
  it.each<[string, Date, number, string, Date]>([
    ["days", local(2026, 1, 30), 3, "day", local(2026, 2, 2)],
    ["weeks", local(2026, 12, 28), 2, "week", local(2027, 1, 11)],
    ["31 January plus a month", local(2026, 1, 31), 1, "month", local(2026, 2, 28)],
    ["31 January plus a month in a leap year", local(2024, 1, 31), 1, "month", local(2024, 2, 29)],
    ["31 January plus two months", local(2026, 1, 31), 2, "month", local(2026, 3, 31)],
    ["31 January plus three months", local(2026, 1, 31), 3, "month", local(2026, 4, 30)],
    ["30 November plus three months, over the year end", local(2025, 11, 30), 3, "month", local(2026, 2, 28)],
    ["an unknown unit counts as months", local(2026, 5, 15), 1, "fortnight", local(2026, 6, 15)],
    ["29 February plus a year", local(2024, 2, 29), 1, "year", local(2025, 3, 1)],
    ["29 February plus four years", local(2024, 2, 29), 4, "year", local(2028, 2, 29)],
    ["minus a day", local(2026, 3, 1), -1, "day", local(2026, 2, 28)],
  ])("%s", (_, from, n, unit, to) => {
    const input = new Date(from);
    expect(addInterval(input, n, unit)).toEqual(to);
    expect(input).toEqual(from);
  });

  it("keeps the local time of day", () => {
    expect(addInterval(local(2026, 1, 31, 23, 45), 1, "month")).toEqual(local(2026, 2, 28, 23, 45));
  });
});

describe("nextOccurrence", () => {
  it.each<[string, Repeat | null, string | null, Date, string | null]>([
    ["no repeat", null, iso(2026, 1, 1), local(2026, 1, 2), null],
    ["monthly 31 January done 1 February", MONTH, iso(2026, 1, 31), local(2026, 2, 1, 10), iso(2026, 2, 28)],
    ["monthly 31 January done 1 February, leap year", MONTH, iso(2024, 1, 31), local(2024, 2, 1, 10), iso(2024, 2, 29)],
    ["monthly 31 January done 1 March", MONTH, iso(2026, 1, 31), local(2026, 3, 1, 10), iso(2026, 3, 31)],
    ["monthly 31 January done 1 April", MONTH, iso(2026, 1, 31), local(2026, 4, 1, 10), iso(2026, 4, 30)],
    ["monthly 31 January done 1 May: back to the 31st", MONTH, iso(2026, 1, 31), local(2026, 5, 1, 10), iso(2026, 5, 31)],
    ["yearly 29 February", YEAR, iso(2024, 2, 29), local(2024, 3, 1), iso(2025, 3, 1)],
    ["yearly 29 February done after four years", YEAR, iso(2024, 2, 29), local(2027, 6, 1), iso(2028, 2, 29)],
    ["daily, due a hundred days ago at 09:00, done at 10:00", DAY, iso(2026, 1, 1), local(2026, 4, 11, 10), iso(2026, 4, 12)],
    ["daily, due later today", DAY, iso(2026, 4, 11, 18), local(2026, 4, 11, 10), iso(2026, 4, 12, 18)],
    ["exactly at a step: strictly later wins", DAY, iso(2026, 4, 10), local(2026, 4, 11, 9), iso(2026, 4, 12)],
    ["every 2 weeks", { every: 2, unit: "week" }, iso(2026, 1, 5), local(2026, 1, 20), iso(2026, 2, 2)],
    ["daily, due 700 days ago: one day after completion", DAY, iso(2024, 5, 12, 9), local(2026, 4, 11, 10, 30), iso(2026, 4, 12, 10, 30)],
    ["without a due time: one interval after completion", MONTH, null, local(2026, 1, 31, 16), iso(2026, 2, 28, 16)],
    ["a due time that does not parse: one interval after completion", DAY, "soon", local(2026, 1, 31, 16), iso(2026, 2, 1, 16)],
    ["a repeat of zero units counts as none", { every: 0, unit: "day" }, iso(2026, 1, 1), local(2026, 1, 2), null],
    ["a negative repeat counts as none", { every: -1, unit: "day" }, iso(2026, 1, 1), local(2026, 1, 2), null],
    ["a fractional repeat counts as none", { every: 1.5, unit: "day" }, iso(2026, 1, 1), local(2026, 1, 2), null],
  ])("%s", (_, repeat, dueAt, now, next) => {
    expect(nextOccurrence(deepFreeze(todo("t", { repeat, dueAt })), now)).toBe(next);
  });

  it.each<[string, unknown]>([
    ["an ISO text", iso(2026, 2, 1, 10)],
    ["milliseconds", local(2026, 2, 1, 10).getTime()],
  ])("takes now as %s", (_, now) => {
    expect(nextOccurrence(todo("t", { repeat: MONTH, dueAt: iso(2026, 1, 31) }), now as string)).toBe(iso(2026, 2, 28));
  });

  it("gives null rather than throwing when no step can be written", () => {
    expect(nextOccurrence(todo("t", { repeat: { every: 1e9, unit: "year" }, dueAt: iso(2026, 1, 1) }), local(2026, 1, 2))).toBeNull();
  });
});

describe("repeatCopies", () => {
  const now = iso(2026, 2, 1, 10);
  const list = () =>
    deepFreeze([
      todo("p", {
        repeat: MONTH,
        dueAt: iso(2026, 1, 31),
        order: 4,
        labels: ["l"],
        note: "n",
        estimate: 30,
        sectionId: "s",
        step: { id: "c", at: "2026-01-15T00:00:00.000Z" },
        review: { at: now, url: null },
        phase: { is: "in_progress", at: now },
        done: true,
        completedAt: now,
      }),
      todo("b", { parentId: "p", order: 2, done: true, completedAt: now, dueAt: iso(2026, 3, 3) }),
      todo("a", { parentId: "p", order: 1, review: { at: now, url: "x" } }),
      todo("gone", { parentId: "p", deleted: true }),
    ]);

  it("copies a parent with fresh state and open copies of every live sub-task by order", () => {
    const todos = list();
    const [copy, ...subs] = repeatCopies(todos, todos[0], now);
    expect(copy).toStrictEqual({
      ...todos[0],
      id: copy.id,
      done: false,
      completedAt: null,
      dueAt: iso(2026, 2, 28),
      review: null,
      phase: null,
      createdAt: now,
      updatedAt: now,
    });
    expect(copy.id).not.toBe("p");
    expect(subs.map((s) => s.title)).toEqual(["a", "b"]);
    for (const s of subs) {
      expect(s).toMatchObject({ parentId: copy.id, done: false, completedAt: null, review: null, phase: null, createdAt: now, updatedAt: now });
    }
    expect(subs[1].dueAt).toBe(iso(2026, 3, 3));
    expect(new Set([copy.id, ...subs.map((s) => s.id)]).size).toBe(3);
  });

  it("gives a repeating sub-task no sub-tasks of its own", () => {
    const todos = deepFreeze([todo("p"), todo("c", { parentId: "p", repeat: DAY, dueAt: iso(2026, 1, 31) })]);
    const copies = repeatCopies(todos, todos[1], now);
    expect(copies).toHaveLength(1);
    expect(copies[0].parentId).toBe("p");
  });
});
