import { describe, expect, it } from "vitest";
import type { BuiltInStatus, CustomStatus, Todo, TodoList } from "./todo-list";
import {
  customStatusOf,
  isBacklog,
  liveStatuses,
  newCustomStatus,
  priorityChoiceOf,
  priorityPatch,
  priorityText,
  setBuiltInStatus,
  setTodoStatus,
  statusChoices,
  statusName,
  statusPickOf,
  todoStatus,
  type PriorityChoice,
} from "./todo-status";
import { CREATED, changed, deepFreeze, testStamp, todo } from "./todo-fixtures";

const NOW = "2026-06-01T10:00:00.000Z";
const DONE_AT = "2026-05-20T10:00:00.000Z";
const BEFORE = "2025-12-31T00:00:00.000Z";
const status = (id: string, name: string, like: BuiltInStatus, order = 0): CustomStatus => ({ id, name, like, order, updatedAt: CREATED });
const WAITING = status("w", "Waiting", "todo");
const STATUSES = deepFreeze([WAITING, status("qa", "QA", "in_review", 1), status("blocked", "Blocked", "in_progress", 2)]);

describe("priority", () => {
  it.each<[Partial<Todo>, PriorityChoice]>([
    [{ urgent: true, priority: "low" }, "urgent"],
    [{ priority: "medium" }, "medium"],
    [{ priority: null }, "none"],
    [{ priority: undefined }, "none"],
    [{ priority: "critical" as Todo["priority"] }, "none"],
  ])("choice of %j is %s", (fields, choice) => {
    expect(priorityChoiceOf(todo("t", fields))).toBe(choice);
  });

  it.each<[Partial<Todo>, PriorityChoice, Partial<Todo>]>([
    [{ priority: "high" }, "urgent", { urgent: true }],
    [{ urgent: true, priority: "high" }, "urgent", {}],
    [{ urgent: true, priority: "high" }, "none", { urgent: false, priority: null }],
    [{ urgent: true, priority: "high" }, "high", { urgent: false }],
    [{ priority: "high" }, "low", { priority: "low" }],
    [{ priority: "low" }, "low", {}],
    [{ priority: undefined }, "none", {}],
  ])("patch from %j choosing %s", (fields, choice, patch) => {
    expect(priorityPatch(todo("t", fields), choice)).toStrictEqual(patch);
  });

  it.each<[PriorityChoice, string]>([
    ["none", ""],
    ["urgent", "Urgent"],
    ["high", "High priority"],
    ["medium", "Medium priority"],
    ["low", "Low priority"],
  ])("text of %s", (choice, text) => {
    expect(priorityText(choice)).toBe(text);
  });
});

describe("todoStatus", () => {
  it.each<[string, Partial<Todo>, BuiltInStatus]>([
    ["open", {}, "todo"],
    ["done", { done: true, completedAt: DONE_AT }, "done"],
    ["cancelled", { done: true, completedAt: DONE_AT, cancelled: { at: DONE_AT } }, "cancelled"],
    ["cancelled at another time is simply done", { done: true, completedAt: DONE_AT, cancelled: { at: NOW } }, "done"],
    ["cancelled but reopened", { cancelled: { at: DONE_AT } }, "todo"],
    ["in review", { review: { at: NOW, url: null } }, "in_review"],
    ["in review wins over a phase", { review: { at: NOW, url: null }, phase: { is: "in_progress", at: NOW } }, "in_review"],
    ["done wins over review", { done: true, completedAt: DONE_AT, review: { at: NOW, url: null } }, "done"],
    ["a phase", { phase: { is: "in_progress", at: NOW } }, "in_progress"],
    ["a phase set before the to-do was created", { phase: { is: "backlog", at: BEFORE } }, "todo"],
    ["a phase set at creation", { phase: { is: "backlog", at: CREATED } }, "backlog"],
    ["a phase naming no open status", { phase: { is: "done" as "backlog", at: NOW } }, "todo"],
  ])("%s", (_, fields, expected) => {
    expect(todoStatus(todo("t", fields))).toBe(expected);
  });

  it("isBacklog", () => {
    expect(isBacklog(todo("t", { phase: { is: "backlog", at: NOW } }))).toBe(true);
    expect(isBacklog(todo("t"))).toBe(false);
  });
});

describe("custom statuses", () => {
  const waiting = todo("t", { step: { id: "w", at: NOW } });

  it("stay in force while the built-in status matches", () => {
    expect(customStatusOf(waiting, STATUSES)).toBe(WAITING);
    expect(statusPickOf(waiting, STATUSES)).toBe("step:w");
    expect(statusName(waiting, STATUSES)).toBe("Waiting");
  });

  it.each<[string, Todo]>([
    ["moved to another status", { ...waiting, phase: { is: "in_progress", at: NOW } }],
    ["chosen before the to-do was created", { ...waiting, step: { id: "w", at: BEFORE } }],
    ["no longer among the statuses", { ...waiting, step: { id: "nobody", at: NOW } }],
  ])("drop out when %s", (_, t) => {
    expect(customStatusOf(t, STATUSES)).toBeNull();
    expect(statusPickOf(t, STATUSES)).toBe(todoStatus(t));
  });

  it("name the built-in status when none is in force", () => {
    expect(statusName(todo("t", { phase: { is: "in_progress", at: NOW } }), STATUSES)).toBe("In progress");
  });

  it("list each built-in status followed by the custom ones like it", () => {
    expect(statusChoices(STATUSES).map((c) => `${c.pick}|${c.label}|${c.mark}`)).toEqual([
      "backlog|Backlog|backlog",
      "todo|To do|todo",
      "step:w|Waiting|todo",
      "in_progress|In progress|in_progress",
      "step:blocked|Blocked|in_progress",
      "in_review|In review|in_review",
      "step:qa|QA|in_review",
      "done|Done|done",
      "cancelled|Cancelled|cancelled",
    ]);
  });

  it("liveStatuses sorts by order and skips deleted and broken ones", () => {
    const doc = deepFreeze({
      version: 1,
      todos: [],
      projects: [],
      statuses: [status("b", "B", "todo", 2), { ...status("x", "X", "todo", 0), deleted: true }, null, status("a", "A", "todo", 1)],
    }) as unknown as TodoList;
    expect(liveStatuses(doc).map((s) => s.id)).toEqual(["a", "b"]);
    expect(liveStatuses({ version: 1, todos: [], projects: [], statuses: "x" } as unknown as TodoList)).toEqual([]);
  });

  it.each<[string, string, string | null]>([
    ["to do with blanks around and between the words", "  to    do ", null],
    ["an empty name", "   ", null],
    ["a live status's name in other letters", "waiting", null],
    ["a built-in name", "IN PROGRESS", null],
    ["a fresh name, cleaned", "  On \t hold  ", "On hold"],
    ["a 40-character name, cut to 32", "a".repeat(40), "a".repeat(32)],
    ["a name whose cut falls on a blank", "a".repeat(31) + " bbbb", "a".repeat(31)],
    ["a name with emoji, cut by character", "🙂".repeat(40), "🙂".repeat(32)],
  ])("newCustomStatus: %s", (_, name, expected) => {
    const made = newCustomStatus(STATUSES, name, "todo", "id", NOW);
    expect(made?.name ?? null).toBe(expected);
    if (made) expect(made).toStrictEqual({ id: "id", name: expected, like: "todo", order: 3, updatedAt: NOW });
  });

  it("newCustomStatus gives the first status order 0", () => {
    expect(newCustomStatus([], "First", "done", "id", NOW)?.order).toBe(0);
  });
});

describe("setBuiltInStatus", () => {
  const run = (fields: Partial<Todo>, pick: BuiltInStatus, link?: string | null, extra: Todo[] = []) => {
    const before = deepFreeze([todo("t", fields), ...extra]);
    const stamp = testStamp();
    const after = setBuiltInStatus(before, "t", pick, NOW, stamp, link);
    return { before, after, t: after[0], stamp };
  };

  it("cancels an open repeating to-do through the tick: copy made, then marked cancelled", () => {
    const { before, after, t } = run({ repeat: { every: 1, unit: "day" }, dueAt: NOW }, "cancelled");
    expect(after).toHaveLength(2);
    expect(t).toMatchObject({ done: true, completedAt: NOW, cancelled: { at: NOW } });
    expect(todoStatus(t)).toBe("cancelled");
    expect(after[1]).toMatchObject({ done: false, createdAt: NOW });
    expect(before[0].done).toBe(false);
  });

  it("cancels a done to-do at its completion time without another tick", () => {
    const { t } = run({ done: true, completedAt: DONE_AT }, "cancelled");
    expect(t).toMatchObject({ done: true, completedAt: DONE_AT, cancelled: { at: DONE_AT } });
  });

  it("picking done on a cancelled to-do clears cancelled only", () => {
    const { t, before } = run({ done: true, completedAt: DONE_AT, cancelled: { at: DONE_AT } }, "done");
    expect(t).toStrictEqual({ ...before[0], cancelled: null, updatedAt: t.updatedAt });
  });

  it.each<[string, Partial<Todo>, BuiltInStatus]>([
    ["done on a done to-do", { done: true, completedAt: DONE_AT }, "done"],
    ["cancelled on a cancelled to-do", { done: true, completedAt: DONE_AT, cancelled: { at: DONE_AT } }, "cancelled"],
    ["todo on an open to-do", {}, "todo"],
    ["todo on a to-do whose phase predates it", { phase: { is: "backlog", at: BEFORE } }, "todo"],
    ["in_progress when already in progress", { phase: { is: "in_progress", at: NOW } }, "in_progress"],
    ["in_review without link on a to-do in review", { review: { at: DONE_AT, url: "https://a.example" } }, "in_review"],
    ["a deleted to-do", { deleted: true }, "done"],
    ["an unknown status", {}, "archived" as BuiltInStatus],
  ])("leaves the array as it is for %s", (_, fields, pick) => {
    const { before, after, stamp } = run(fields, pick);
    expect(after).toBe(before);
    expect(stamp.calls).toBe(0);
  });

  it.each<[string, Partial<Todo>, BuiltInStatus, string | null | undefined, Partial<Todo>]>([
    ["in_review on an open to-do", {}, "in_review", undefined, { review: { at: NOW, url: null } }],
    ["in_review with a new link keeps the review's time", { review: { at: DONE_AT, url: "https://a.example" } }, "in_review", "https://b.example", { review: { at: DONE_AT, url: "https://b.example" } }],
    ["in_review with null removes the link", { review: { at: DONE_AT, url: "https://a.example" } }, "in_review", null, { review: { at: DONE_AT, url: null } }],
    ["in_review keeps the phase", { phase: { is: "in_progress", at: NOW } }, "in_review", "https://b.example", { phase: { is: "in_progress", at: NOW } }],
    ["backlog from review", { review: { at: DONE_AT, url: null } }, "backlog", undefined, { review: null, phase: { is: "backlog", at: NOW } }],
    ["todo from a phase", { phase: { is: "in_progress", at: DONE_AT } }, "todo", undefined, { phase: null }],
    ["todo from review leaves an old phase", { review: { at: DONE_AT, url: null }, phase: { is: "backlog", at: BEFORE } }, "todo", undefined, { review: null, phase: { is: "backlog", at: BEFORE } }],
    ["in_progress clears a custom status", { step: { id: "w", at: NOW } }, "in_progress", undefined, { step: null, phase: { is: "in_progress", at: NOW } }],
    ["todo on a done to-do reopens it", { done: true, completedAt: DONE_AT }, "todo", undefined, { done: false, completedAt: null }],
    ["in_progress on a cancelled to-do reopens it and clears cancelled", { done: true, completedAt: DONE_AT, cancelled: { at: DONE_AT } }, "in_progress", undefined, { done: false, completedAt: null, cancelled: null, phase: { is: "in_progress", at: NOW } }],
  ])("%s", (_, fields, pick, link, expected) => {
    const { t } = run(fields, pick, link);
    expect(t).toMatchObject(expected);
    expect(todoStatus(t)).toBe(pick);
  });

  it("completing through a status takes open sub-tasks along", () => {
    const { before, after } = run({}, "done", undefined, [todo("c", { parentId: "t" })]);
    expect(changed(before, after).map((x) => `${x.id}:${x.done}`)).toEqual(["t:true", "c:true"]);
  });
});

describe("setTodoStatus", () => {
  const run = (fields: Partial<Todo>, pick: string, link?: string | null) => {
    const before = deepFreeze([todo("t", fields)]);
    const stamp = testStamp();
    return { before, after: setTodoStatus(before, "t", pick, STATUSES, NOW, stamp, link), stamp };
  };

  it("a custom status moves to its built-in status and records the step", () => {
    const { after } = run({ phase: { is: "in_progress", at: NOW } }, "step:w");
    expect(after[0]).toMatchObject({ phase: null, step: { id: "w", at: NOW } });
    expect(statusName(after[0], STATUSES)).toBe("Waiting");
  });

  it("an in-review custom status keeps the existing link", () => {
    const { after } = run({ review: { at: DONE_AT, url: "https://a.example" } }, "step:qa", "https://ignored.example");
    expect(after[0]).toMatchObject({ review: { at: DONE_AT, url: "https://a.example" }, step: { id: "qa", at: NOW } });
  });

  it("a custom status still counts on a repeat copy created at the same moment", () => {
    const { after } = run({}, "step:w");
    expect(customStatusOf({ ...after[0], createdAt: NOW }, STATUSES)).toBe(WAITING);
  });

  it.each<[string, Partial<Todo>, string]>([
    ["the custom status already in force", { step: { id: "w", at: NOW } }, "step:w"],
    ["an unknown custom status", {}, "step:nobody"],
    ["a deleted to-do", { deleted: true }, "step:w"],
  ])("leaves the array as it is for %s", (_, fields, pick) => {
    const { before, after, stamp } = run(fields, pick);
    expect(after).toBe(before);
    expect(stamp.calls).toBe(0);
  });

  it("a built-in pick passes the review link on", () => {
    const { after } = run({}, "in_review", "https://x.example");
    expect(after[0].review).toEqual({ at: NOW, url: "https://x.example" });
  });

  it("does nothing for an unknown id", () => {
    const before = deepFreeze([todo("t")]);
    expect(setTodoStatus(before, "nobody", "done", STATUSES, NOW, testStamp())).toBe(before);
  });
});
