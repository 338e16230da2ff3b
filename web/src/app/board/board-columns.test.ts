import { describe, expect, it } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import type { CustomStatus } from "../../lib/todo-list";
import { boardColumns, boardInput, cardState, showsBoard } from "./board-columns";

const NOW = Date.parse("2026-06-10T12:00:00.000Z");
const ago = (days: number) => new Date(NOW - days * 86_400_000).toISOString();

describe("boardColumns", () => {
  it("has a column per pick but cancelled, a custom status right after the one it behaves like", () => {
    const waiting: CustomStatus = { id: "w", name: "Waiting", like: "todo", order: 0 };
    expect(boardColumns([], [waiting], NOW).map((c) => c.label)).toEqual([
      "Backlog",
      "To do",
      "Waiting",
      "In progress",
      "In review",
      "Done",
    ]);
  });

  it("keeps the last seven days of done, newest first; no sub-tasks, cancelled or deleted", () => {
    const todos = [
      todo("eight", { done: true, completedAt: ago(8) }),
      todo("six", { done: true, completedAt: ago(6) }),
      todo("one", { done: true, completedAt: ago(1) }),
      todo("edge", { done: true, completedAt: ago(7) }),
      todo("open"),
      todo("sub", { parentId: "open" }),
      todo("gone", { deleted: true }),
      todo("cancel", { done: true, completedAt: ago(1), cancelled: { at: ago(1) } }),
      todo("review", { review: { at: ago(1), url: null } }),
      todo("later", { phase: { is: "backlog", at: "2026-02-01T00:00:00.000Z" } }),
    ];
    const cols = Object.fromEntries(boardColumns(todos, [], NOW).map((c) => [c.pick, c.todos.map((t) => t.id)]));
    expect(cols).toEqual({
      backlog: ["later"],
      todo: ["open"],
      in_progress: [],
      in_review: ["review"],
      done: ["one", "six", "edge"],
    });
  });
});

describe("boardInput", () => {
  it("takes the view, keeps done ones and sorts by the setting", () => {
    const todos = [
      todo("b", { order: 2, projectId: "p", dueAt: "2026-06-01T00:00:00.000Z" }),
      todo("a", { order: 1, projectId: "p" }),
      todo("c", { order: 0, projectId: "q" }),
      todo("d", { order: 3, projectId: "p", done: true, completedAt: ago(1) }),
    ];
    expect(boardInput(todos, "p", "manual").map((t) => t.id)).toEqual(["a", "b", "d"]);
    expect(boardInput(todos, "p", "due").map((t) => t.id)).toEqual(["b", "a", "d"]);
  });
});

describe("cards and when the board shows", () => {
  it.each([
    [todo("a", { urgent: true, dueAt: ago(0) }), false, "urgent"],
    [todo("a", { dueAt: ago(0) }), false, "remind"],
    [todo("a", { urgent: true }), true, "plain"],
    [todo("a", { urgent: true, done: true, completedAt: ago(0) }), false, "plain"],
    [todo("a"), false, "plain"],
  ])("%#: card state", (t, inReview, want) => {
    expect(cardState(t, inReview)).toBe(want);
  });

  it.each([
    ["board", "tabs", "todo", "", true],
    ["board", "tabs", "todo", "milk", false],
    ["board", "tabs", "review", "", false],
    ["board", "strip", null, "", false],
    ["list", "tabs", "todo", "", false],
  ] as const)("%s %s %s %j → %s", (face, layout, tab, query, want) => {
    expect(showsBoard(face, layout, tab, query)).toBe(want);
  });
});
