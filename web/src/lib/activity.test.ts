import { describe, expect, it } from "vitest";
import {
  activityText,
  addCommentEntry,
  computeActivityEntries,
  deleteCommentEntry,
  entriesOf,
  foldEntry,
  joinNames,
  todoChanges,
  viaLabel,
  type ActivityNames,
} from "./activity";
import { deepFreeze, todo } from "./todo-fixtures";
import type { ActivityEntry, CustomStatus, Label, Todo, TodoList } from "./todo-list";

const T0 = Date.parse("2026-03-01T10:00:00.000Z");
const at = (minutes: number) => new Date(T0 + minutes * 60_000).toISOString();

function ids() {
  let n = 0;
  return () => `e${++n}`;
}

const labels: Label[] = [
  { id: "design", name: "Design", color: "violet", order: 0, updatedAt: at(0) },
  { id: "copy", name: "Copy", color: "teal", order: 1, updatedAt: at(0) },
];
const waiting: CustomStatus = { id: "w", name: "Waiting", like: "todo", order: 0, updatedAt: at(0) };

function doc(todos: Todo[], extra: Partial<TodoList> = {}): TodoList {
  return deepFreeze({ version: 1, todos, projects: [], labels, statuses: [waiting], ...extra });
}

/** Applies a sequence of versions of one to-do, each at its minute, as the store would. */
function play(via: (string | undefined)[], versions: Array<[number, Partial<Todo>]>, start: Partial<Todo> = {}) {
  const newId = ids();
  let current = doc([todo("a", start)]);
  versions.forEach(([minute, fields], i) => {
    const next = { ...current, todos: [{ ...current.todos[0], ...fields }] };
    current = deepFreeze(computeActivityEntries(current, next, at(minute), newId, via[i]));
  });
  return current.entries ?? [];
}

const live = (entries: ActivityEntry[]) => entries.filter((e) => !e.deleted);

const names: ActivityNames = {
  date: (iso) => `date(${iso.slice(11, 16)})`,
  project: (id) => ({ p1: "Home", p2: "Work" })[id],
  label: (id) => labels.find((l) => l.id === id)?.name,
};

describe("folding of history lines", () => {
  it("a change undone within five minutes leaves no line", () => {
    const entries = play([undefined, undefined], [
      [0, { priority: "low" }],
      [4, { priority: "high" }],
    ], { priority: "high" });
    expect(entries).toHaveLength(1);
    expect(entries[0]).toMatchObject({ deleted: true, updatedAt: at(4) });
  });

  it("a follow-up within five minutes folds into one line with the later time", () => {
    const entries = play([undefined, undefined], [
      [0, { priority: "low" }],
      [2, { priority: "medium" }],
    ], { priority: "high" });
    expect(entries).toEqual([
      { id: "e1", todoId: "a", at: at(2), kind: "priority", from: "high", to: "medium", updatedAt: at(2) },
    ]);
    expect(activityText(entries[0], names)).toBe("Priority changed from High to Medium");
  });

  it.each([
    ["exactly five minutes apart folds", 5, 1],
    ["six minutes apart gives two lines", 6, 2],
  ])("%s", (_, gap, lines) => {
    const entries = play([undefined, undefined], [
      [0, { priority: "low" }],
      [gap, { priority: "medium" }],
    ], { priority: "high" });
    expect(live(entries)).toHaveLength(lines);
  });

  it("labels added and taken off again leave nothing; two additions make one line", () => {
    const undone = play([undefined, undefined], [
      [0, { labels: ["design"] }],
      [1, { labels: [] }],
    ]);
    expect(live(undone)).toEqual([]);

    const two = play([undefined, undefined], [
      [0, { labels: ["design"] }],
      [1, { labels: ["design", "copy"] }],
    ]);
    expect(live(two)).toEqual([
      { id: "e1", todoId: "a", at: at(1), kind: "labels", updatedAt: at(1), added: ["design", "copy"] },
    ]);
    expect(activityText(two[0], names)).toBe("Labelled Design and Copy");
  });

  it("a change through Say it does not fold into the user's line", () => {
    const entries = play([undefined, "say"], [
      [0, { labels: ["design", "copy"] }],
      [2, { labels: ["design"] }],
    ], { labels: ["copy"] });
    expect(live(entries).map((e) => [activityText(e, names), e.via])).toEqual([
      ["Labelled Design", undefined],
      ["Removed Copy", "say"],
    ]);
  });

  it("an undo through Say it removes the user's line and adds nothing", () => {
    const entries = play([undefined, "say"], [
      [0, { dueAt: at(60) }],
      [1, { dueAt: null }],
    ]);
    expect(entries).toHaveLength(1);
    expect(entries[0].deleted).toBe(true);
  });

  it("folds into the latest line by time, not by array position", () => {
    const older: ActivityEntry = { id: "x", todoId: "a", at: at(-1), kind: "priority", from: "none", to: "low", updatedAt: at(-1) };
    const newer: ActivityEntry = { id: "y", todoId: "a", at: at(0), kind: "priority", from: "low", to: "high", updatedAt: at(0) };
    const out = foldEntry(deepFreeze([newer, older]), "a", { kind: "priority", from: "high", to: "medium" }, at(1), ids());
    expect(out.map((e) => [e.id, e.to])).toEqual([
      ["y", "medium"],
      ["x", "low"],
    ]);
  });
});

describe("what counts as a change", () => {
  const none = new Set<string>(["design", "copy"]);
  it.each<[string, Partial<Todo>, Partial<Todo>, unknown[]]>([
    ["completing", {}, { done: true, completedAt: at(0) }, []],
    [
      "cancelling",
      {},
      { done: true, completedAt: at(0), cancelled: { at: at(0) } },
      [{ kind: "status", from: "todo", to: "cancelled" }],
    ],
    [
      "leaving a custom status",
      { step: { id: "w", at: at(0) } },
      { step: { id: "w", at: at(0) }, phase: { is: "in_progress", at: at(1) } },
      [{ kind: "status", from: "name:Waiting", to: "in_progress" }],
    ],
    ["due absent to null", { dueAt: undefined as never }, { dueAt: null }, []],
    ["a sub-task's project", { parentId: "p", projectId: "x" }, { parentId: "p", projectId: "y" }, []],
    ["an unknown label id", { labels: [] }, { labels: ["gone"] }, []],
    [
      "several at once, in order",
      { urgent: false, projectId: "x" },
      { urgent: true, projectId: "y", dueAt: at(9), labels: ["copy"] },
      [
        { kind: "priority", from: "none", to: "urgent" },
        { kind: "due", from: null, to: at(9) },
        { kind: "project", from: "x", to: "y" },
        { kind: "labels", added: ["copy"], removed: [] },
      ],
    ],
  ])("%s", (_, a, b, expected) => {
    expect(todoChanges(todo("t", { createdAt: at(-10), ...a }), todo("t", { createdAt: at(-10), ...b }), none, [waiting])).toEqual(
      expected,
    );
  });

  it("moving a parent to another project gives one line, for the parent", () => {
    const before = doc([todo("p", { projectId: "p1" }), todo("s", { parentId: "p", projectId: "p1" })]);
    const after = { ...before, todos: before.todos.map((t) => ({ ...t, projectId: "p2" })) };
    const out = computeActivityEntries(before, after, at(0), ids());
    expect(out.entries?.map((e) => [e.todoId, activityText(e, names)])).toEqual([["p", "Moved to Work"]]);
  });

  it("new and deleted to-dos give no lines, and an unchanged list is handed back as is", () => {
    const before = doc([todo("a"), todo("b")]);
    const after = doc([todo("n", { priority: "high" }), { ...before.todos[0], deleted: true, priority: "high" }, before.todos[1]]);
    expect(computeActivityEntries(before, after, at(0), ids())).toBe(after);
    const same = { ...before, projects: [] };
    expect(computeActivityEntries(before, same, at(0), ids())).toBe(same);
  });

  it("pairs records that moved in the array by id", () => {
    const base = Array.from({ length: 30 }, (_, i) => todo(`t${i}`));
    const before = doc(base);
    // Reversed, two new ones in the middle, one changed.
    const changed = base.map((t) => (t.id === "t7" ? { ...t, urgent: true } : t)).reverse();
    changed.splice(10, 0, todo("n1"), todo("n2"));
    const out = computeActivityEntries(before, { ...before, todos: changed }, at(0), ids());
    expect(out.entries).toEqual([
      { id: "e1", todoId: "t7", at: at(0), kind: "priority", from: "none", to: "urgent", updatedAt: at(0) },
    ]);
  });

  it("leaves the inputs untouched", () => {
    const before = doc([todo("a")]);
    const after = doc([{ ...before.todos[0], priority: "low" }]);
    expect(() => computeActivityEntries(before, after, at(0), ids())).not.toThrow();
    expect(after.entries).toBeUndefined();
  });
});

describe("comments", () => {
  it("adds trimmed text, skips blanks, and deletes only the named entry", () => {
    const base = doc([todo("a")]);
    expect(addCommentEntry(base, "a", "   ", at(0), "c0")).toBe(base);
    const one = addCommentEntry(base, "a", "  hello ", at(0), "c1");
    const two = deepFreeze(addCommentEntry(one, "a", "there", at(1), "c2", "say"));
    expect(two.entries).toEqual([
      { id: "c1", todoId: "a", at: at(0), kind: "comment", text: "hello", updatedAt: at(0) },
      { id: "c2", todoId: "a", at: at(1), kind: "comment", text: "there", updatedAt: at(1), via: "say" },
    ]);
    const gone = deleteCommentEntry(two, "c1", at(2));
    expect(gone.entries?.map((e) => [e.id, !!e.deleted, e.updatedAt])).toEqual([
      ["c1", true, at(2)],
      ["c2", false, at(1)],
    ]);
    expect(deleteCommentEntry(gone, "c1", at(3))).toBe(gone);
    expect(entriesOf(gone, "a").map((e) => e.id)).toEqual(["c2"]);
  });
});

describe("display texts", () => {
  const e = (fields: Partial<ActivityEntry>): ActivityEntry => ({ id: "x", todoId: "a", at: at(0), kind: "status", ...fields });
  it.each<[Partial<ActivityEntry>, string]>([
    [{ kind: "status", from: "todo", to: "cancelled" }, "Moved from To do to Cancelled"],
    [{ kind: "status", from: "name:Waiting", to: "weird" }, "Moved from Waiting to To do"],
    [{ kind: "priority", from: "none", to: "urgent" }, "Priority set to Urgent"],
    [{ kind: "priority", from: "high", to: "none" }, "Priority removed"],
    [{ kind: "priority", from: "high", to: "odd" }, "Priority changed from High to No priority"],
    [{ kind: "due", from: null, to: at(30) }, "Due date set to date(10:30)"],
    [{ kind: "due", from: at(0), to: at(30) }, "Due date moved to date(10:30)"],
    [{ kind: "due", from: at(0), to: null }, "Due date removed"],
    [{ kind: "project", from: null, to: "p1" }, "Moved to Home"],
    [{ kind: "project", from: "zz", to: null }, "Taken out of a project since deleted"],
    [{ kind: "project", from: null, to: null }, "Taken out of its project"],
    [{ kind: "labels", added: ["design"], removed: ["copy", "zz"] }, "Labelled Design, removed Copy and a label since deleted"],
    [{ kind: "labels", removed: ["copy"] }, "Removed Copy"],
    [{ kind: "comment" }, ""],
    [{ kind: "other" as never }, ""],
  ])("%j", (fields, text) => {
    expect(activityText(e(fields), names)).toBe(text);
  });

  it("joins names and labels the helpers", () => {
    expect([joinNames([]), joinNames(["A"]), joinNames(["A", "B", "C"])]).toEqual(["", "A", "A, B and C"]);
    expect([viaLabel("say"), viaLabel("claude"), viaLabel("grok"), viaLabel("toString"), viaLabel(undefined)]).toEqual([
      "Say it",
      "Claude",
      "Grok",
      undefined,
      undefined,
    ]);
  });
});
