import { describe, expect, it } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import { subtaskProgress } from "../../lib/todo-tree";
import { progressByParent } from "./main-list";

describe("progressByParent", () => {
  it("counts each parent's live sub-tasks as subtaskProgress does", () => {
    const todos = [
      todo("p"),
      todo("q"),
      todo("a", { parentId: "p", done: true }),
      todo("b", { parentId: "p" }),
      todo("c", { parentId: "p", deleted: true }),
      todo("d", { parentId: "q", done: true }),
    ];
    const map = progressByParent(todos);
    for (const id of ["p", "q"]) expect(map.get(id)).toEqual(subtaskProgress(todos, id));
    expect(map.has("a")).toBe(false);
  });
});
