import { describe, expect, it } from "vitest";
import type { Todo } from "./todo-list";
import { revertTodos, toggleTodoDone } from "./todo-completion";
import { deleteWithSubtasks } from "./todo-tree";
import { STAMPED, byId, changed, deepFreeze, testStamp, todo } from "./todo-fixtures";

const EARLIER = "2026-05-01T08:00:00.000Z";
const NOW = "2026-06-01T10:00:00.000Z";
const LATER = "2026-06-02T10:00:00.000Z";

// A parent with two open sub-tasks, one done earlier on its own, and one deleted.
const family = (parent: Partial<Todo> = {}) =>
  deepFreeze([
    todo("p", parent),
    todo("a", { parentId: "p", order: 1 }),
    todo("b", { parentId: "p", order: 2 }),
    todo("early", { parentId: "p", order: 3, done: true, completedAt: EARLIER }),
    todo("gone", { parentId: "p", order: 4, deleted: true, deletedAt: EARLIER }),
    todo("other"),
  ]);

describe("toggleTodoDone", () => {
  it("completes a parent and its open live sub-tasks with the same time, through the stamp", () => {
    const before = family();
    const stamp = testStamp();
    const after = toggleTodoDone(before, "p", NOW, stamp);
    expect(changed(before, after).map((t) => t.id)).toEqual(["p", "a", "b"]);
    for (const id of ["p", "a", "b"]) expect(byId(after, id)).toMatchObject({ done: true, completedAt: NOW, updatedAt: STAMPED });
    expect(byId(after, "early").completedAt).toBe(EARLIER);
    expect(byId(after, "gone").done).toBe(false);
    expect(after).toHaveLength(before.length);
    expect(stamp.calls).toBe(3);
  });

  it("reopens only the to-do itself", () => {
    const done = toggleTodoDone(family(), "p", NOW, testStamp());
    const reopened = toggleTodoDone(deepFreeze(done), "p", LATER, testStamp());
    expect(changed(done, reopened).map((t) => `${t.id}:${t.done}:${t.completedAt}`)).toEqual(["p:false:null"]);
  });

  it("toggles a deleted to-do too", () => {
    const before = deepFreeze([todo("x", { deleted: true })]);
    expect(toggleTodoDone(before, "x", NOW, testStamp())[0].done).toBe(true);
  });

  it("hands back the same array for an unknown id", () => {
    const before = family();
    expect(toggleTodoDone(before, "nobody", NOW, testStamp())).toBe(before);
  });

  it("appends a copy of a repeating parent with open copies of every live sub-task", () => {
    const before = family({ repeat: { every: 1, unit: "week" }, dueAt: "2026-05-30T07:00:00.000Z" });
    const after = toggleTodoDone(before, "p", NOW, testStamp());
    expect(after).toHaveLength(before.length + 4);
    const [copy, ...subs] = after.slice(before.length);
    expect(copy).toMatchObject({ title: "p", done: false, dueAt: "2026-06-06T07:00:00.000Z", createdAt: NOW, updatedAt: NOW });
    expect(subs.map((s) => `${s.title}:${s.parentId === copy.id}:${s.done}`)).toEqual(["a:true:false", "b:true:false", "early:true:false"]);
  });

  it("makes no copy when reopening a repeating to-do, nor for a repeat that cannot step", () => {
    const done = deepFreeze([todo("r", { repeat: { every: 1, unit: "day" }, done: true, completedAt: NOW })]);
    expect(toggleTodoDone(done, "r", LATER, testStamp())).toHaveLength(1);
    const broken = deepFreeze([todo("r", { repeat: { every: 0, unit: "day" } as Todo["repeat"] })]);
    expect(toggleTodoDone(broken, "r", LATER, testStamp())).toHaveLength(1);
  });
});

describe("revertTodos", () => {
  it("reopens the parent and the sub-tasks completed with it, not one completed earlier", () => {
    const done = deepFreeze(toggleTodoDone(family(), "p", NOW, testStamp()));
    const reverted = revertTodos(done, ["p"], testStamp());
    expect(changed(done, reverted).map((t) => t.id)).toEqual(["p", "a", "b"]);
    for (const id of ["p", "a", "b"]) expect(byId(reverted, id)).toMatchObject({ done: false, completedAt: null });
    expect(byId(reverted, "early")).toBe(byId(done, "early"));
  });

  it("restores a deleted parent and the sub-tasks deleted with it, not one deleted earlier", () => {
    const deleted = deepFreeze(deleteWithSubtasks(family(), "p", NOW, testStamp()));
    const reverted = revertTodos(deleted, new Set(["p"]), testStamp());
    expect(changed(deleted, reverted).map((t) => t.id)).toEqual(["p", "a", "b", "early"]);
    for (const id of ["p", "a", "b", "early"]) expect(byId(reverted, id)).toMatchObject({ deleted: false, deletedAt: null });
    expect(byId(reverted, "early").done).toBe(true);
    expect(byId(reverted, "gone").deleted).toBe(true);
  });

  it.each<[string, Partial<Todo>, Partial<Todo>, boolean]>([
    ["both deleted, same deletedAt", { deleted: true, deletedAt: NOW }, { deleted: true, deletedAt: NOW }, true],
    ["both deleted, empty deletedAt", { deleted: true, deletedAt: "" }, { deleted: true, deletedAt: "" }, false],
    ["both deleted without deletedAt", { deleted: true }, { deleted: true }, false],
    ["both done, same completedAt", { done: true, completedAt: NOW }, { done: true, completedAt: NOW }, true],
    ["both done, different completedAt", { done: true, completedAt: NOW }, { done: true, completedAt: EARLIER }, false],
    ["done together but the sub-task deleted since", { done: true, completedAt: NOW }, { done: true, completedAt: NOW, deleted: true }, false],
    ["parent done, sub-task open", { done: true, completedAt: NOW }, {}, false],
  ])("a sub-task goes with its parent when %s: %s", (_, parent, child, reverted) => {
    const before = deepFreeze([todo("p", parent), todo("c", { parentId: "p", ...child })]);
    const after = revertTodos(before, ["p"], testStamp());
    expect(after[1] !== before[1]).toBe(reverted);
  });

  it("leaves an open, live to-do as it is and keeps a repeat copy", () => {
    const repeating = deepFreeze([todo("r", { repeat: { every: 1, unit: "day" }, dueAt: NOW })]);
    const done = deepFreeze(toggleTodoDone(repeating, "r", NOW, testStamp()));
    const reverted = revertTodos(done, ["r", done[1].id], testStamp());
    expect(reverted).toHaveLength(2);
    expect(reverted[0].done).toBe(false);
    expect(reverted[1]).toBe(done[1]);
  });

  it("hands back the same array for no ids", () => {
    const before = family();
    expect(revertTodos(before, [], testStamp())).toBe(before);
    expect(revertTodos(before, ["nobody"], testStamp())).toBe(before);
  });
});
