import { describe, expect, it } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import { dropPlan, groupOfRow, rowFeatures } from "./list-plan";

// Two groups: [a, a1 (sub-task of a), b] and [c, d].
const rows = [
  { todo: todo("a"), depth: 0 as const },
  { todo: todo("a1", { parentId: "a" }), depth: 1 as const },
  { todo: todo("a2", { parentId: "a" }), depth: 1 as const },
  { todo: todo("b"), depth: 0 as const },
  { todo: todo("c"), depth: 0 as const },
  { todo: todo("d"), depth: 0 as const },
];
const groups = [
  { index: 0, label: "Today", count: 2 },
  { index: 4, label: "Later", count: 2 },
];

describe("dropPlan", () => {
  it.each([
    ["down within a group", "a", "b", ["b", "a"]],
    ["within the second group", "d", "c", ["d", "c"]],
    ["onto another group", "b", "c", null],
    ["onto itself", "b", "b", null],
    ["onto nothing", "b", null, null],
    ["a top-level row onto a sub-task takes its parent's place", "b", "a2", ["b", "a"]],
    ["a sub-task among its siblings", "a2", "a1", ["a2", "a1"]],
    ["a sub-task onto a top-level row", "a1", "b", null],
  ] as const)("%s", (_, dragged, target, plan) => {
    expect(dropPlan(rows, groups, dragged, target)).toEqual(plan);
  });

  it("without groups the whole list is one level", () => {
    expect(dropPlan(rows, [], "d", "a")).toEqual(["d", "a", "b", "c"]);
  });

  it("cuts rows at the heading indexes", () => {
    expect(groupOfRow(6, groups)).toEqual([0, 0, 0, 0, 1, 1]);
    expect(groupOfRow(3, [{ index: 1, label: "x", count: 1 }])).toEqual([-1, 0, 0]);
  });
});

describe("rowFeatures", () => {
  const all = { onSetPriority: 1, onSendForReview: 1, onSetStatus: 1, onShowNote: 1 };
  const plain = { touch: false, ghost: false, preview: false };
  it.each([
    ["every handler", all, plain, { contextMenu: true, actionSheet: true, swipe: true, noteButton: true }],
    ["no review handler", { ...all, onSendForReview: undefined }, plain, { contextMenu: false, actionSheet: true, swipe: true, noteButton: true }],
    ["only priority", { onSetPriority: 1 }, plain, { contextMenu: false, actionSheet: true, swipe: false, noteButton: false }],
    ["none (Quick Add)", {}, plain, { contextMenu: false, actionSheet: false, swipe: false, noteButton: false }],
    ["touch layout", all, { ...plain, touch: true }, { contextMenu: false, actionSheet: true, swipe: true, noteButton: true }],
    ["ghost", all, { ...plain, ghost: true }, { contextMenu: false, actionSheet: true, swipe: true, noteButton: true }],
    ["preview", all, { ...plain, preview: true }, { contextMenu: false, actionSheet: true, swipe: true, noteButton: true }],
    ["order locked", { ...all, lockOrder: true }, plain, { contextMenu: false, actionSheet: true, swipe: true, noteButton: true }],
  ] as const)("%s", (_, handlers, row, features) => {
    expect(rowFeatures(handlers, row)).toEqual(features);
  });
});
