// Which to-dos the board shows and in which column. Pure, for the view and the tests.

import type { CustomStatus, Todo } from "../../lib/todo-list";
import { statusChoices, statusPickOf, type StatusChoice } from "../../lib/todo-status";
import { byOrder, isLive } from "../../lib/todo-tree";
import { passesView, sortTodos, type SortKey } from "../list/open-list-builder";

export const DONE_WINDOW_MS = 604_800_000;

export interface BoardColumn extends StatusChoice {
  todos: Todo[];
}

export type CardState = "plain" | "urgent" | "remind";

/** The displayed list's live to-dos in the view, done ones too, in order and then by the sort. */
export function boardInput(todos: readonly Todo[], view: string, sort: SortKey, locale?: string): Todo[] {
  return sortTodos(
    todos.filter((t) => isLive(t) && passesView(t, view)).sort(byOrder),
    sort,
    locale,
  );
}

function completedMs(todo: Todo): number {
  const ms = todo.completedAt ? Date.parse(todo.completedAt) : Number.NaN;
  return Number.isNaN(ms) ? -Infinity : ms;
}

/** One column per status pick but cancelled; sub-tasks stay off the board, done keeps the last 7 days. */
export function boardColumns(todos: readonly Todo[], statuses: readonly CustomStatus[], now: number = Date.now()): BoardColumn[] {
  const columns = statusChoices(statuses as CustomStatus[])
    .filter((c) => c.mark !== "cancelled")
    .map((c) => ({ ...c, todos: [] as Todo[] }));
  const byPick = new Map(columns.map((c) => [c.pick, c]));
  const since = now - DONE_WINDOW_MS;
  for (const todo of todos) {
    if (!isLive(todo) || todo.parentId) continue;
    const column = byPick.get(statusPickOf(todo, statuses));
    if (!column) continue;
    if (column.mark === "done" && !(completedMs(todo) >= since)) continue;
    column.todos.push(todo);
  }
  for (const c of columns) {
    if (c.mark !== "done") continue;
    c.todos = c.todos
      .map((todo, at) => ({ todo, at }))
      .sort((a, b) => completedMs(b.todo) - completedMs(a.todo) || a.at - b.at)
      .map(({ todo }) => todo);
  }
  return columns;
}

export function cardState(todo: Todo, inReview: boolean): CardState {
  if (todo.done || inReview) return "plain";
  if (todo.urgent) return "urgent";
  return todo.dueAt ? "remind" : "plain";
}

/** The board stands in for the list in the tabs layout's Open tab, while nothing is searched. */
export function showsBoard(face: "board" | "list", layout: string, tab: string | null, query: string): boolean {
  return face === "board" && layout === "tabs" && tab === "todo" && query.trim() === "";
}
