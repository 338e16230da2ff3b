import { describe, expect, it } from "vitest";
import type { Todo } from "./todo-list";
import {
  deleteWithSubtasks,
  flattenWithSubtasks,
  liveParentOf,
  moveToProject,
  nextSubtaskOrder,
  projectProgress,
  reorderedIds,
  subtaskProgress,
  subtasksOf,
  type TodoRow,
} from "./todo-tree";
import { STAMPED, byId, changed, deepFreeze, testStamp, todo } from "./todo-fixtures";

const NOW = "2026-06-01T10:00:00.000Z";

// p (top) with sub-tasks s1..s3; s3 deleted; q top with sub-task r; a sub-task of a sub-task.
const family = () =>
  deepFreeze([
    todo("p", { projectId: "A", order: 0 }),
    todo("s2", { parentId: "p", projectId: "A", order: 5, done: true, completedAt: NOW }),
    todo("s1", { parentId: "p", projectId: "A", order: -1 }),
    todo("s3", { parentId: "p", projectId: "A", order: 2, deleted: true }),
    todo("q", { projectId: "B", order: 1 }),
    todo("r", { parentId: "q", projectId: "B", order: 0 }),
    todo("gone", { deleted: true }),
    todo("deep", { parentId: "s1", projectId: "A" }),
  ]);

describe("tree", () => {
  it.each<[string, Partial<Todo>, string | null]>([
    ["a live top-level parent", { parentId: "p" }, "p"],
    ["no parent", { parentId: null }, null],
    ["a missing parent", { parentId: "nobody" }, null],
    ["a deleted parent", { parentId: "gone" }, null],
    ["a parent that is itself a sub-task", { parentId: "s1" }, null],
  ])("liveParentOf: %s", (_, fields, parent) => {
    expect(liveParentOf(family(), todo("x", fields))?.id ?? null).toBe(parent);
  });

  it("lists live sub-tasks by order and counts them", () => {
    expect(subtasksOf(family(), "p").map((t) => t.id)).toEqual(["s1", "s2"]);
    expect(subtaskProgress(family(), "p")).toEqual({ done: 1, total: 2 });
    expect(subtaskProgress(family(), "nobody")).toEqual({ done: 0, total: 0 });
  });

  it.each<[string | null, { done: number; total: number }]>([
    ["A", { done: 1, total: 4 }],
    ["B", { done: 0, total: 2 }],
    [null, { done: 0, total: 0 }],
  ])("projectProgress of %s", (project, progress) => {
    expect(projectProgress(family(), project)).toEqual(progress);
  });

  it("counts a to-do without a projectId as unfiled", () => {
    const t = { ...todo("x") } as Partial<Todo>;
    delete t.projectId;
    expect(projectProgress([t as Todo], null)).toEqual({ done: 0, total: 1 });
  });

  it.each<[string, number]>([
    ["p", 6],
    ["q", 1],
    ["r", 0],
  ])("nextSubtaskOrder under %s is %d", (parent, order) => {
    expect(nextSubtaskOrder(family(), parent)).toBe(order);
  });

  it("nextSubtaskOrder follows negative orders", () => {
    expect(nextSubtaskOrder([todo("p"), todo("c", { parentId: "p", order: -7 })], "p")).toBe(-6);
  });
});

describe("flattenWithSubtasks", () => {
  const ids = (rows: TodoRow[]) => rows.map((r) => `${r.todo.id}:${r.depth}`);
  const all = () => family().filter((t) => !t.deleted);

  it("lists every to-do flat when not nested", () => {
    expect(ids(flattenWithSubtasks(all(), false, () => true))).toEqual(["p:0", "s2:0", "s1:0", "q:0", "r:0", "deep:0"]);
  });

  it("nests children by order under expanded parents only", () => {
    expect(ids(flattenWithSubtasks(all(), true, (id) => id === "p"))).toEqual(["p:0", "s1:1", "s2:1", "q:0", "deep:0"]);
    expect(ids(flattenWithSubtasks(all(), true, () => false))).toEqual(["p:0", "q:0", "deep:0"]);
  });

  it("shows a sub-task whose parent is filtered out as a top row", () => {
    const rows = flattenWithSubtasks(all().filter((t) => t.id !== "q"), true, () => true);
    expect(ids(rows)).toEqual(["p:0", "s1:1", "s2:1", "r:0", "deep:0"]);
  });

  it("never loses to-dos caught in a loop of parents", () => {
    const loop = [todo("a", { parentId: "b" }), todo("b", { parentId: "a" }), todo("c", { parentId: "c" })];
    expect(ids(flattenWithSubtasks(loop, true, () => true))).toEqual(["a:0", "b:0", "c:0"]);
  });
});

describe("reorderedIds", () => {
  // a, b (with b1, b2), c — as a list view shows them.
  const rows: TodoRow[] = deepFreeze([
    { todo: todo("a"), depth: 0 },
    { todo: todo("b"), depth: 0 },
    { todo: todo("b1", { parentId: "b" }), depth: 1 },
    { todo: todo("b2", { parentId: "b" }), depth: 1 },
    { todo: todo("c"), depth: 0 },
    { todo: todo("d"), depth: 0 },
    { todo: todo("d1", { parentId: "d" }), depth: 1 },
  ]);

  it.each<[string, string, string, string[] | null]>([
    ["down onto a later row", "a", "c", ["b", "c", "a", "d"]],
    ["up onto an earlier row", "c", "a", ["c", "a", "b", "d"]],
    ["a top row onto a sub-task lands at its parent", "a", "b2", ["b", "a", "c", "d"]],
    ["onto its own sub-task changes nothing", "b", "b1", null],
    ["a sub-task among its siblings", "b2", "b1", ["b2", "b1"]],
    ["a sub-task onto another parent's sub-task", "b1", "d1", null],
    ["a sub-task onto a top row", "b1", "c", null],
    ["onto itself", "a", "a", null],
    ["an unknown row", "zz", "a", null],
    ["onto an unknown row", "a", "zz", null],
  ])("%s", (_, dragged, target, result) => {
    expect(reorderedIds(rows, dragged, target)).toEqual(result);
  });
});

describe("deleteWithSubtasks", () => {
  it("deletes the to-do and its live sub-tasks with one deletedAt, through the stamp", () => {
    const before = family();
    const stamp = testStamp();
    const after = deleteWithSubtasks(before, "p", NOW, stamp);
    const touched = changed(before, after);
    expect(touched.map((t) => t.id)).toEqual(["p", "s2", "s1"]);
    for (const t of touched) expect(t).toMatchObject({ deleted: true, deletedAt: NOW, updatedAt: STAMPED });
    expect(byId(after, "s3")).toBe(byId(before, "s3"));
    expect(stamp.calls).toBe(3);
  });

  it("hands back the same array for an unknown id", () => {
    const before = family();
    expect(deleteWithSubtasks(before, "nobody", NOW, testStamp())).toBe(before);
  });
});

describe("moveToProject", () => {
  it("takes a parent's live sub-tasks along and leaves sections alone", () => {
    const before = deepFreeze([...family(), todo("t", { parentId: "p", projectId: "A", sectionId: "sec" })]);
    const after = moveToProject(before, "p", "Z", testStamp());
    expect(changed(before, after).map((t) => `${t.id}:${t.projectId}:${t.parentId}`)).toEqual([
      "p:Z:null",
      "s2:Z:p",
      "s1:Z:p",
      "t:Z:p",
    ]);
    expect(byId(after, "t").sectionId).toBe("sec");
  });

  it("makes a moved sub-task top-level in its new project", () => {
    const after = moveToProject(family(), "r", null, testStamp());
    expect(byId(after, "r")).toMatchObject({ projectId: null, parentId: null, updatedAt: STAMPED });
    expect(byId(after, "q").projectId).toBe("B");
  });

  it("hands back the same array for an unknown id", () => {
    const before = family();
    expect(moveToProject(before, "nobody", "A", testStamp())).toBe(before);
  });
});

describe("arrays that are not well formed", () => {
  const junk = [null, 3, "x", todo("p"), todo("c", { parentId: "p" }), { title: "no id" }] as unknown as Todo[];
  it.each<[string, () => unknown]>([
    ["subtasksOf", () => subtasksOf(junk, "p").length],
    ["projectProgress", () => projectProgress(junk, null).total],
    ["flattenWithSubtasks", () => flattenWithSubtasks(junk, true, () => true).length],
    ["deleteWithSubtasks", () => deleteWithSubtasks(junk, "p", NOW, testStamp()).length],
    ["moveToProject", () => moveToProject(junk, "p", "A", testStamp()).length],
    ["liveParentOf", () => liveParentOf(junk, todo("x", { parentId: "p" }))?.id],
    ["reorderedIds", () => reorderedIds([null, { todo: todo("a"), depth: 0 }] as unknown as TodoRow[], "a", "b")],
  ])("%s does not throw", (_, run) => {
    expect(run).not.toThrow();
  });

  it("treats a collection that is not an array as empty", () => {
    const notArray = { a: 1 } as unknown as Todo[];
    expect(subtasksOf(notArray, "p")).toEqual([]);
    expect(deleteWithSubtasks(notArray, "p", NOW, testStamp())).toBe(notArray);
  });
});
