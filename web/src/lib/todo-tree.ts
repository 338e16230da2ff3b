// One level of sub-tasks: who is whose parent, in which order, and the changes that move
// or delete a to-do together with its sub-tasks.
import type { Stamp, Todo } from "./todo-list";

export interface TodoRow {
  todo: Todo;
  depth: 0 | 1;
}

/** Readers are handed arrays straight from a stored document, so junk elements are skipped. */
export function isTodo(value: unknown): value is Todo {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** For the other collections: anything that is an object counts, junk is passed over. */
export function isObject<T>(value: T): value is NonNullable<T> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function todosIn(todos: unknown): Todo[] {
  return Array.isArray(todos) ? todos : [];
}

export function isLive(record: { deleted?: boolean } | null | undefined): boolean {
  return typeof record === "object" && record !== null && !record.deleted;
}

export function orderOf(todo: { order?: unknown }): number {
  const o = todo.order;
  return typeof o === "number" && !Number.isNaN(o) ? o : 0;
}

export function byOrder(a: { order?: unknown }, b: { order?: unknown }): number {
  return orderOf(a) - orderOf(b);
}

/** 1 + the largest order among `records`, 0 for the first. */
export function nextOrder(records: readonly { order?: unknown }[]): number {
  let max: number | null = null;
  for (const r of records) {
    const o = r?.order;
    if (typeof o === "number" && Number.isFinite(o) && (max === null || o > max)) max = o;
  }
  return max === null ? 0 : max + 1;
}

/**
 * Gives back `todos` itself unless `change` returned a different record for some element,
 * so an untouched list keeps its identity.
 */
export function mapTodos(todos: Todo[], change: (todo: Todo) => Todo): Todo[] {
  let out: Todo[] | null = null;
  for (let i = 0; i < todos.length; i++) {
    const t = todos[i];
    const next = isTodo(t) ? change(t) : t;
    if (next !== t) {
      if (!out) out = todos.slice(0, i);
      out.push(next);
    } else if (out) out.push(t);
  }
  return out ?? todos;
}

export function findTodo(todos: unknown, id: string): Todo | undefined {
  for (const t of todosIn(todos)) if (isTodo(t) && t.id === id) return t;
  return undefined;
}

export function liveParentOf(todos: Todo[], todo: Pick<Todo, "parentId">): Todo | null {
  const parentId = todo?.parentId;
  if (typeof parentId !== "string" || parentId === "") return null;
  const parent = findTodo(todos, parentId);
  if (!parent || !isLive(parent) || parent.parentId) return null;
  return parent;
}

export function subtasksOf(todos: Todo[], id: string): Todo[] {
  return todosIn(todos)
    .filter((t) => isTodo(t) && isLive(t) && t.parentId === id)
    .sort(byOrder);
}

export function subtaskProgress(todos: Todo[], id: string): { done: number; total: number } {
  const subs = subtasksOf(todos, id);
  return { done: subs.filter((t) => t.done).length, total: subs.length };
}

export function projectProgress(todos: Todo[], projectId: string | null): { done: number; total: number } {
  let done = 0;
  let total = 0;
  for (const t of todosIn(todos)) {
    if (!isTodo(t) || !isLive(t) || (t.projectId ?? null) !== projectId) continue;
    total++;
    if (t.done) done++;
  }
  return { done, total };
}

export function nextSubtaskOrder(todos: Todo[], parentId: string): number {
  return nextOrder(subtasksOf(todos, parentId));
}

/**
 * Rows for a list view. Nested, a sub-task sits under its parent when the parent is one of
 * the given to-dos and itself shows as a top row; anything else (an orphan, or a chain two
 * deep that sync may have produced) shows as a top row of its own rather than vanishing.
 */
export function flattenWithSubtasks(
  todos: readonly Todo[],
  nested: boolean,
  isExpanded: (id: string) => boolean,
): TodoRow[] {
  const given = todosIn(todos).filter(isTodo);
  if (!nested) return given.map((todo) => ({ todo, depth: 0 }));

  const ids = new Set(given.map((t) => t.id));
  const hasParentHere = (t: Todo) => typeof t.parentId === "string" && t.parentId !== t.id && ids.has(t.parentId);
  const tops = new Set(given.filter((t) => !hasParentHere(t)).map((t) => t.id));
  const children = new Map<string, Todo[]>();
  for (const t of given) {
    if (!hasParentHere(t) || !tops.has(t.parentId as string)) continue;
    const list = children.get(t.parentId as string);
    if (list) list.push(t);
    else children.set(t.parentId as string, [t]);
  }

  const rows: TodoRow[] = [];
  for (const t of given) {
    if (hasParentHere(t) && tops.has(t.parentId as string)) continue;
    rows.push({ todo: t, depth: 0 });
    const kids = children.get(t.id);
    if (kids && isExpanded(t.id)) for (const k of [...kids].sort(byOrder)) rows.push({ todo: k, depth: 1 });
  }
  return rows;
}

/** The new id sequence of one level after dropping `draggedId` on `targetId`, or null. */
export function reorderedIds(rows: TodoRow[], draggedId: string, targetId: string): string[] | null {
  if (draggedId === targetId || !Array.isArray(rows)) return null;
  const dragged = rows.find((r) => r?.todo?.id === draggedId);
  const target = rows.find((r) => r?.todo?.id === targetId);
  if (!dragged || !target) return null;

  let sequence: string[];
  let to: string | null | undefined;
  if (dragged.depth === 0) {
    sequence = rows.filter((r) => r?.todo && r.depth === 0).map((r) => r.todo.id);
    to = target.depth === 0 ? target.todo.id : target.todo.parentId;
  } else {
    const parent = dragged.todo.parentId;
    if (target.depth !== 1 || target.todo.parentId !== parent) return null;
    sequence = rows.filter((r) => r?.todo && r.depth === 1 && r.todo.parentId === parent).map((r) => r.todo.id);
    to = target.todo.id;
  }
  const from = sequence.indexOf(draggedId);
  const at = to == null ? -1 : sequence.indexOf(to);
  if (from < 0 || at < 0 || from === at) return null;
  const next = sequence.filter((_, i) => i !== from);
  next.splice(at, 0, draggedId);
  return next;
}

export function deleteWithSubtasks(todos: Todo[], id: string, now: string, stamp: Stamp): Todo[] {
  if (!Array.isArray(todos) || !findTodo(todos, id)) return todos;
  return mapTodos(todos, (t) =>
    t.id === id || (t.parentId === id && isLive(t)) ? stamp(t, { deleted: true, deletedAt: now }) : t,
  );
}

/** A sub-task moved on its own leaves its parent; a parent takes its live sub-tasks along. */
export function moveToProject(todos: Todo[], id: string, projectId: string | null, stamp: Stamp): Todo[] {
  if (!Array.isArray(todos) || !findTodo(todos, id)) return todos;
  return mapTodos(todos, (t) => {
    if (t.id === id) return stamp(t, t.parentId != null ? { projectId, parentId: null } : { projectId });
    if (t.parentId === id && isLive(t)) return stamp(t, { projectId });
    return t;
  });
}
