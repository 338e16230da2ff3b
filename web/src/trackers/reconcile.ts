// The tracker's items merged into the list: new items come in as to-dos, the tracker owns an
// imported item's title, note, due date and priority, and a status change on either side
// travels to the other (the local one as a push entry for the connector).

import { setBuiltInStatus, todoStatus } from "../lib/todo-rules";
import type { BuiltInStatus, Stamp, Todo, TodoList, TodoSource } from "../lib/todo-list";
import type { PushEntry, TrackerApp, TrackerItem } from "./tracker-types";

const DAY_TEXT = /^(\d{4})-(\d{2})-(\d{2})/;

function isoOrNull(date: Date): string | null {
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

/** 09:00 local time on the item's day, or null when the text is not a day. */
function nineOnDay(text: unknown): Date | null {
  if (typeof text !== "string") return null;
  const m = DAY_TEXT.exec(text);
  if (!m) return null;
  const date = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 9, 0, 0, 0);
  return Number.isNaN(date.getTime()) ? null : date;
}

function sameLocalDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

type ItemFields = Pick<Todo, "title" | "note" | "dueAt"> & Partial<Pick<Todo, "urgent" | "priority">>;

/** The fields a tracker owns, read from the item; a value that does not parse reads as null. */
export function trackerFields(item: TrackerItem, existing?: Todo): ItemFields {
  const title = (typeof item.title === "string" ? item.title.trim() : "") || item.key || "Untitled";
  const note = typeof item.note === "string" && item.note.trim() ? item.note.trim() : null;
  let dueAt: string | null = null;
  const due = item.due;
  if (due && typeof due === "object" && "at" in due) {
    dueAt = typeof due.at === "string" ? isoOrNull(new Date(due.at)) : null;
  } else if (due && typeof due === "object" && "day" in due) {
    const nine = nineOnDay(due.day);
    dueAt = nine ? nine.toISOString() : null;
    // A time the user set on that same day survives.
    if (nine && existing?.dueAt) {
      const kept = new Date(existing.dueAt);
      if (!Number.isNaN(kept.getTime()) && sameLocalDay(kept, nine)) dueAt = existing.dueAt;
    }
  }
  const fields: ItemFields = { title, note, dueAt };
  if (item.priority !== undefined) {
    const p = item.priority;
    fields.urgent = p === 1;
    fields.priority = p === 2 ? "high" : p === 3 ? "medium" : p === 4 ? "low" : null;
  }
  return fields;
}

/** The Jira site a source belongs to: stored with it, or read from its address. */
export function sourceSite(source: TodoSource): string | undefined {
  if (source.app !== "jira") return undefined;
  if (source.site) return source.site;
  try {
    return new URL(source.url).hostname || undefined;
  } catch {
    return undefined;
  }
}

function matchKey(app: string, site: string | undefined, id: string): string {
  return `${app}\u0000${site ?? ""}\u0000${id}`;
}

function sameValue(a: unknown, b: unknown): boolean {
  return (a ?? null) === (b ?? null);
}

export interface ImportResult {
  data: TodoList;
  push: PushEntry[];
}

/**
 * Reconciles the tracker's items with the list. `data` is the same object when nothing
 * changed. Jira items match on their site as well as their id.
 */
export function importTrackerItems(
  app: TrackerApp,
  norm: (status: BuiltInStatus) => BuiltInStatus,
  list: TodoList,
  items: readonly TrackerItem[],
  now: string,
  newId: () => string,
): ImportResult {
  const stamp: Stamp = (record, fields) => ({ ...record, ...fields, updatedAt: now });
  // One working copy, made at the first change; positions of existing records never move
  // (the rules replace records in place and append repeat copies at the end).
  let todos: Todo[] = list.todos;
  let copied = false;
  const writable = () => {
    if (!copied) {
      todos = [...todos];
      copied = true;
    }
    return todos;
  };
  const push: PushEntry[] = [];

  let nextOrder = -1;
  const index = new Map<string, number>();
  todos.forEach((todo, i) => {
    if (!todo || typeof todo !== "object") return;
    if (!todo.parentId && typeof todo.order === "number" && todo.order > nextOrder) nextOrder = todo.order;
    const s = todo.source;
    if (s && s.app === app) {
      const k = matchKey(app, sourceSite(s), s.id);
      if (!index.has(k)) index.set(k, i); // the first match counts
    }
  });

  for (const item of items) {
    if (!item || typeof item.id !== "string") continue;
    const k = matchKey(app, item.site, item.id);
    const pos = index.get(k);
    const found = pos !== undefined ? todos[pos] : undefined;

    if (found?.deleted) continue;

    if (!found) {
      if (item.status === "done" || item.status === "cancelled") continue;
      nextOrder += 1;
      let fresh: Todo = {
        id: newId(),
        projectId: null,
        parentId: null,
        urgent: false,
        done: false,
        completedAt: null,
        order: nextOrder,
        createdAt: now,
        updatedAt: now,
        ...trackerFields(item),
      };
      // A new record has no sub-tasks or repeat copies: its status is set on its own.
      if (item.status !== "todo") fresh = setBuiltInStatus([fresh], fresh.id, item.status, now, stamp)[0] ?? fresh;
      const source: TodoSource = { app, id: item.id, url: item.url, status: item.status };
      if (item.key !== undefined) source.key = item.key;
      if (item.site !== undefined) source.site = item.site;
      index.set(k, writable().length);
      todos.push({ ...fresh, source });
      continue;
    }

    const at = pos as number;
    const oldSource = found.source as TodoSource;
    const local = norm(todoStatus(found));
    const known = oldSource.status ?? local;
    const remote = item.status;
    let current = found;
    if (local === known) {
      if (remote !== known) {
        const moved = setBuiltInStatus(todos, found.id, remote, now, stamp);
        if (moved !== todos) {
          todos = moved;
          copied = true;
          current = todos[at];
        }
      }
    } else if (local !== remote) {
      push.push({ todoId: found.id, remoteId: item.id, to: local });
    }
    const newKnown = local === known ? remote : local === remote ? local : known;

    const fields = trackerFields(item, current);
    const source: TodoSource = { ...oldSource, url: item.url, status: newKnown };
    if (item.key !== undefined) source.key = item.key;
    else delete source.key;
    const differs =
      (Object.keys(fields) as (keyof ItemFields)[]).some((f) => !sameValue(fields[f], current[f])) ||
      JSON.stringify(source) !== JSON.stringify(oldSource);
    if (differs) writable()[at] = stamp(current, { ...fields, source });
  }

  return { data: copied ? { ...list, todos } : list, push };
}

/** Records the statuses the tracker took: `source.status` becomes the pushed one. */
export function markPushed(list: TodoList, entries: readonly PushEntry[], now: string): TodoList {
  if (entries.length === 0) return list;
  const wanted = new Map(entries.map((e) => [e.todoId, e.to]));
  let changed = false;
  const todos = list.todos.map((todo) => {
    const to = wanted.get(todo.id);
    if (to === undefined || !todo.source) return todo;
    changed = true;
    return { ...todo, source: { ...todo.source, status: to }, updatedAt: now };
  });
  return changed ? { ...list, todos } : list;
}

/** Live to-dos of the app (of that Jira site) whose local status has not reached the tracker. */
export function pendingPushCount(
  app: TrackerApp,
  norm: (status: BuiltInStatus) => BuiltInStatus,
  list: TodoList,
  site?: string,
): number {
  let count = 0;
  for (const todo of list.todos) {
    const s = todo.source;
    if (!s || s.app !== app || todo.deleted || !s.status) continue;
    if (app === "jira" && site !== undefined && sourceSite(s) !== site) continue;
    if (s.status !== norm(todoStatus(todo))) count += 1;
  }
  return count;
}
