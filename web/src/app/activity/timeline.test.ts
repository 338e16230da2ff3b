import { describe, expect, it } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import type { Project } from "../../lib/todo-list";
import {
  barHeight,
  barLabel,
  barsText,
  dailyCounts,
  daySummary,
  eventsAfter,
  rewindRange,
  streakLength,
  timelineEvents,
  timelineEventsSince,
  type ActivityEvent,
} from "./timeline";

const T1 = "2026-06-01T10:00:00.000Z";
const T2 = "2026-06-01T11:00:00.000Z";

describe("timelineEvents", () => {
  const cases: Array<[string, Parameters<typeof timelineEvents>[0], Array<[string, string, string, string[]]>]> = [
    ["a done to-do gives a done event", [todo("a", { done: true, completedAt: T1 })], [["a", "done", T1, []]]],
    ["an open one gives none", [todo("a")], []],
    [
      "deleted comes before done",
      [todo("a", { done: true, completedAt: T1, deleted: true, deletedAt: T2 })],
      [["a", "deleted", T2, []]],
    ],
    ["forgotten (deleted without a time) gives nothing", [todo("a", { done: true, completedAt: T1, deleted: true })], []],
    ["cleared with a null time gives nothing", [todo("a", { done: true, completedAt: T1, deleted: true, deletedAt: null })], []],
    [
      "sub-tasks done with their parent fold into it",
      [
        todo("p", { done: true, completedAt: T1 }),
        todo("s1", { parentId: "p", done: true, completedAt: T1 }),
        todo("s2", { parentId: "p", done: true, completedAt: T1 }),
      ],
      [["p", "done", T1, ["s1", "s2"]]],
    ],
    [
      "a sub-task done at another time stays its own line",
      [todo("p", { done: true, completedAt: T1 }), todo("s", { parentId: "p", done: true, completedAt: T2 })],
      [
        ["s", "done", T2, []],
        ["p", "done", T1, []],
      ],
    ],
    [
      "a sub-task deleted with its parent folds into the deletion",
      [
        todo("p", { deleted: true, deletedAt: T2 }),
        todo("s", { parentId: "p", deleted: true, deletedAt: T2, done: true, completedAt: T1 }),
      ],
      [["p", "deleted", T2, ["s"]]],
    ],
    [
      "kinds must match to fold",
      [todo("p", { deleted: true, deletedAt: T1 }), todo("s", { parentId: "p", done: true, completedAt: T1 })],
      [
        ["p", "deleted", T1, []],
        ["s", "done", T1, []],
      ],
    ],
  ];
  it.each(cases)("%s", (_name, todos, want) => {
    const got = timelineEvents(todos).map((e) => [e.todo.id, e.kind, e.at, (e.children ?? []).map((c) => c.id)]);
    expect(got).toEqual(want);
  });
});

// Local noon of a day relative to a fixed now, so the cases hold in any zone.
const NOW = new Date(2026, 5, 10, 15, 0, 0);
const daysAgo = (k: number, hour = 12, minute = 0) => new Date(2026, 5, 10 - k, hour, minute).toISOString();
const done = (k: number, children = 0, hour = 12): ActivityEvent => ({
  at: daysAgo(k, hour),
  kind: "done",
  todo: todo(`d${k}-${hour}`),
  children: Array.from({ length: children }, (_, i) => todo(`c${k}-${i}`)),
});

describe("timelineEventsSince", () => {
  const list = [todo("a", { note: "x" }), todo("b", { done: true, completedAt: T1 }), todo("c", { deleted: true, deletedAt: T2 })];
  const known = { todos: list, events: timelineEvents(list) };
  const change = (i: number, fields: Parameters<typeof todo>[1]) => list.map((t, k) => (k === i ? { ...t, ...fields } : t));
  it.each([
    ["an open to-do's note changes", change(0, { note: "xy" }), true],
    ["an open to-do is done", change(0, { done: true, completedAt: T2 }), false],
    ["a done to-do's title changes, which its line shows", change(1, { title: "New" }), false],
    ["a done to-do is reopened", change(1, { done: false, completedAt: null }), false],
    ["a to-do is added", [...list, todo("d")], false],
    ["two to-dos swap places", [list[1], list[0], list[2]], false],
  ])("%s: the known events kept: %s", (_, todos, kept) => {
    const events = timelineEventsSince(known, todos);
    expect(events === known.events).toBe(kept);
    expect(events).toEqual(timelineEvents(todos));
  });
});

describe("dailyCounts and streakLength", () => {
  it("counts each day with its folded sub-tasks; deletions never count", () => {
    const events: ActivityEvent[] = [
      done(0, 2),
      done(0),
      done(1),
      { at: daysAgo(0), kind: "deleted", todo: todo("x") },
      done(13),
      done(14),
    ];
    const counts = dailyCounts(events, 14, NOW);
    expect(counts).toHaveLength(14);
    expect(counts[13]).toBe(4);
    expect(counts[12]).toBe(1);
    expect(counts[0]).toBe(1);
    expect(counts.reduce((a, b) => a + b, 0)).toBe(6);
  });

  it("puts 23:59 and 00:01 on either side of midnight", () => {
    const counts = dailyCounts([done(1, 0, 23), { ...done(0, 0, 0), at: daysAgo(0, 0, 1) }], 3, NOW);
    expect(counts).toEqual([0, 1, 1]);
  });

  it("counts the same events again a day later, and back, from the day asked for", () => {
    const events = [done(0), done(1)];
    const tomorrow = new Date(2026, 5, 11, 9, 0, 0);
    expect(dailyCounts(events, 3, NOW)).toEqual([0, 1, 1]);
    expect(dailyCounts(events, 3, tomorrow)).toEqual([1, 1, 0]);
    expect(dailyCounts(events, 3, NOW.getTime())).toEqual([0, 1, 1]);
  });

  it.each([
    [[1, 0, 2, 3, 1], 3],
    [[5, 5, 5, 0], 0],
    [[0, 0, 1], 1],
    [[], 0],
  ])("streak of %j is %i", (counts, want) => {
    expect(streakLength(counts)).toBe(want);
  });
});

describe("daySummary", () => {
  const projects: Project[] = [
    { id: "home", name: "Home", color: "red", order: 0 },
    { id: "gone", name: "Gone", color: "blue", order: 1, deleted: true },
  ];
  it("tallies today's done by project, most first, with Unfiled for none or a deleted project", () => {
    const events: ActivityEvent[] = [
      { at: daysAgo(0), kind: "done", todo: todo("a", { projectId: "home", urgent: true }), children: [todo("a1")] },
      { at: daysAgo(0, 13), kind: "done", todo: todo("b", { projectId: null }) },
      { at: daysAgo(0, 14), kind: "done", todo: todo("c", { projectId: "gone" }) },
      { at: daysAgo(0, 14), kind: "deleted", todo: todo("d", { projectId: "home", urgent: true }) },
      { at: daysAgo(1), kind: "done", todo: todo("e", { projectId: "home" }) },
    ];
    const s = daySummary(events, projects, NOW);
    expect(s.done).toBe(4);
    expect(s.urgentCleared).toBe(1);
    expect(s.streak).toBe(2);
    expect(s.byProject).toEqual([
      { id: "home", name: "Home", color: "var(--project-red)", count: 2 },
      { id: null, name: "Unfiled", color: null, count: 1 },
      { id: "gone", name: "Unfiled", color: null, count: 1 },
    ]);
  });
});

describe("the head's bars", () => {
  it.each([
    ["nothing today, after a long run", [3, 4, 5, 6, 7, 8, 0], 0, "Nothing yet today"],
    ["a streak", [0, 0, 0, 1, 2, 1, 2], 4, "2 done today · 4-day streak"],
    ["best this week with a streak of one", [0, 1, 3, 0, 2, 0, 3], 1, "3 done today · best this week"],
    ["neither", [0, 9, 3, 0, 2, 0, 3], 1, "3 done today"],
    ["best only over the last seven days", [9, 0, 1, 0, 0, 0, 0, 2], 1, "2 done today · best this week"],
  ])("%s", (_name, counts, streak, want) => {
    expect(barsText(counts, streak)).toBe(want);
  });

  it.each([
    [0, 5, 3],
    [1, 16, 4],
    [8, 16, 8],
    [16, 16, 16],
    [1, 0, 16],
  ])("bar of %i against %i is %i px", (count, max, px) => {
    expect(barHeight(count, max)).toBe(px);
  });

  it.each([
    [3, 0, "3 done today"],
    [1, 1, "1 done 1 day ago"],
    [0, 5, "0 done 5 days ago"],
  ])("label of %i, %i days ago", (count, k, want) => {
    expect(barLabel(count, k)).toBe(want);
  });
});

describe("rewinding", () => {
  const now = Date.parse("2026-06-01T12:00:00.000Z");
  it("starts an hour back, or ten minutes before an older first event", () => {
    expect(rewindRange([{ at: "2026-06-01T11:50:00.000Z", kind: "done", todo: todo("a") }], now).start).toBe(now - 3_600_000);
    expect(rewindRange([{ at: "2026-06-01T09:00:00.000Z", kind: "done", todo: todo("a") }], now).start).toBe(
      Date.parse("2026-06-01T08:50:00.000Z"),
    );
  });
  it("restores nothing at now", () => {
    expect(eventsAfter([{ at: "2026-06-01T11:50:00.000Z", kind: "done", todo: todo("a") }], now)).toEqual([]);
  });
});
