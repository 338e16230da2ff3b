// Ticking a to-do off, with the cascade to its sub-tasks and the next copy of a repeat, and
// taking a completion or deletion back.
import type { Stamp, Todo } from "./todo-list";
import { repeatCopies, repeatOf } from "./todo-repeat";
import { findTodo, isLive, isTodo, mapTodos } from "./todo-tree";

export function toggleTodoDone(todos: Todo[], id: string, now: string, stamp: Stamp): Todo[] {
  const todo = Array.isArray(todos) ? findTodo(todos, id) : undefined;
  if (!todo) return todos;
  const done = !todo.done;
  const next = mapTodos(todos, (t) => {
    if (t.id === id) return stamp(t, { done, completedAt: done ? now : null });
    if (done && t.parentId === id && isLive(t) && !t.done) return stamp(t, { done: true, completedAt: now });
    return t;
  });
  if (done && repeatOf(todo)) return [...next, ...repeatCopies(todos, todo, now)];
  return next;
}

function sameNonEmpty(a: unknown, b: unknown): boolean {
  return typeof a === "string" && a !== "" && a === b;
}

/**
 * Undo for a completion or a deletion: the named to-dos, and the sub-tasks that went with
 * them (same `deletedAt`, or same `completedAt`), come back. Earlier, separate changes of a
 * sub-task stay as they are, and a repeat copy made by the completion stays too.
 */
export function revertTodos(todos: Todo[], ids: Iterable<string>, stamp: Stamp): Todo[] {
  if (!Array.isArray(todos) || ids == null) return todos;
  const wanted = new Set(ids);
  if (wanted.size === 0) return todos;
  const byId = new Map<string, Todo>();
  for (const t of todos) if (isTodo(t) && !byId.has(t.id)) byId.set(t.id, t);

  const affected = (t: Todo): boolean => {
    if (wanted.has(t.id)) return true;
    if (typeof t.parentId !== "string" || !wanted.has(t.parentId)) return false;
    const parent = byId.get(t.parentId);
    if (!parent) return false;
    if (parent.deleted && t.deleted && sameNonEmpty(parent.deletedAt, t.deletedAt)) return true;
    return !!parent.done && !!t.done && !t.deleted && sameNonEmpty(parent.completedAt, t.completedAt);
  };

  return mapTodos(todos, (t) => {
    if (!affected(t)) return t;
    if (t.deleted) return stamp(t, { deleted: false, deletedAt: null });
    if (t.done) return stamp(t, { done: false, completedAt: null });
    return t;
  });
}
