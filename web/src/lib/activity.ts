// A to-do's history: comments, and one line per change of status, priority, due time,
// project or labels. The lines come from comparing the list before and after a change made
// through the store; quick corrections fold into the line they correct, or remove it.
import { collectionOf, type ActivityEntry, type CustomStatus, type Label, type Todo, type TodoList } from "./todo-list";
import {
  builtInStatusName,
  customStatusOf,
  isBuiltInStatus,
  liveStatuses,
  priorityChoiceOf,
  priorityLabel,
  todoStatus,
  type PriorityChoice,
} from "./todo-status";

/** Changes of one kind this close together (inclusive) fold into one line. */
export const FOLD_WINDOW_MS = 300_000;

export type ValueChange = {
  kind: "status" | "priority" | "due" | "project";
  from: string | null;
  to: string | null;
};
export type LabelsChange = { kind: "labels"; added: string[]; removed: string[] };
export type Change = ValueChange | LabelsChange;

export interface ActivityNames {
  date(iso: string): string | undefined;
  project(id: string): string | undefined;
  label(id: string): string | undefined;
}

const VIA_LABELS: Record<string, string> = { say: "Say it", claude: "Claude", grok: "Grok" };

export function viaLabel(via: string | null | undefined): string | undefined {
  return typeof via === "string" && Object.hasOwn(VIA_LABELS, via) ? VIA_LABELS[via] : undefined;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function entriesIn(doc: TodoList): ActivityEntry[] {
  return collectionOf<ActivityEntry>(doc, "entries");
}

export function entriesOf(doc: TodoList, todoId: string): ActivityEntry[] {
  return entriesIn(doc)
    .filter((e) => isObject(e) && !e.deleted && e.todoId === todoId)
    .sort((a, b) => (a.at < b.at ? -1 : a.at > b.at ? 1 : 0));
}

export function addCommentEntry(
  doc: TodoList,
  todoId: string,
  text: string,
  now: string,
  id: string,
  via?: string,
): TodoList {
  const trimmed = typeof text === "string" ? text.trim() : "";
  if (trimmed === "") return doc;
  const entry: ActivityEntry = { id, todoId, at: now, kind: "comment", text: trimmed, updatedAt: now };
  if (via !== undefined) entry.via = via;
  return { ...doc, entries: [...entriesIn(doc), entry] };
}

export function deleteCommentEntry(doc: TodoList, entryId: string, now: string): TodoList {
  const entries = entriesIn(doc);
  const at = entries.findIndex((e) => isObject(e) && e.id === entryId && !e.deleted);
  if (at < 0) return doc;
  const next = entries.slice();
  next[at] = { ...entries[at], deleted: true, updatedAt: now };
  return { ...doc, entries: next };
}

const orNull = (value: string | null | undefined): string | null => (value === undefined ? null : value);

function statusKey(todo: Todo, statuses: readonly CustomStatus[]): string {
  const custom = customStatusOf(todo, statuses);
  return custom ? "name:" + custom.name : todoStatus(todo);
}

function labelIdsOf(todo: Todo, known: ReadonlySet<string>): string[] {
  const ids = todo.labels;
  return Array.isArray(ids) ? ids.filter((id) => known.has(id)) : [];
}

/** What changed between two versions of a to-do, in the order status, priority, due, project, labels. */
export function todoChanges(
  before: Todo,
  after: Todo,
  labelIds: ReadonlySet<string> | readonly string[],
  statuses: readonly CustomStatus[],
): Change[] {
  const changes: Change[] = [];
  const from = statusKey(before, statuses);
  const to = statusKey(after, statuses);
  // Ticking off and reopening are visible on the row itself; they leave no line.
  if (from !== to && from !== "done" && to !== "done") changes.push({ kind: "status", from, to });

  const p0 = priorityChoiceOf(before);
  const p1 = priorityChoiceOf(after);
  if (p0 !== p1) changes.push({ kind: "priority", from: p0, to: p1 });

  const d0 = orNull(before.dueAt);
  const d1 = orNull(after.dueAt);
  if (d0 !== d1) changes.push({ kind: "due", from: d0, to: d1 });

  const j0 = orNull(before.projectId);
  const j1 = orNull(after.projectId);
  // A sub-task follows its parent; the parent's line says it all.
  if (j0 !== j1 && !after.parentId) changes.push({ kind: "project", from: j0, to: j1 });

  if (before.labels !== after.labels) {
    const known = labelIds instanceof Set ? labelIds : new Set(labelIds as readonly string[]);
    const old = labelIdsOf(before, known);
    const now = labelIdsOf(after, known);
    const added = now.filter((id) => !old.includes(id));
    const removed = old.filter((id) => !now.includes(id));
    if (added.length || removed.length) changes.push({ kind: "labels", added, removed });
  }
  return changes;
}

function withinWindow(a: string, b: string): boolean {
  return Math.abs(Date.parse(a) - Date.parse(b)) <= FOLD_WINDOW_MS;
}

function replaceAt<T>(list: readonly T[], at: number, value: T): T[] {
  const next = list.slice();
  next[at] = value;
  return next;
}

function without(list: string[], id: string): boolean {
  const at = list.indexOf(id);
  if (at < 0) return false;
  list.splice(at, 1);
  return true;
}

/** Adds the change to the to-do's history, folding it into a line of the last five minutes. */
export function foldEntry(
  entries: readonly ActivityEntry[],
  todoId: string,
  change: Change,
  now: string,
  newId: () => string,
  via?: string,
): ActivityEntry[] {
  let latestAt = -1;
  for (let i = 0; i < entries.length; i++) {
    const e = entries[i];
    if (!isObject(e) || e.deleted || e.todoId !== todoId || e.kind !== change.kind) continue;
    if (latestAt < 0 || !(e.at < entries[latestAt].at)) latestAt = i;
  }
  const latest = latestAt >= 0 ? entries[latestAt] : undefined;
  const recent = latest !== undefined && typeof latest.at === "string" && withinWindow(latest.at, now);
  const sameVia = recent && (latest.via ?? undefined) === (via ?? undefined);
  const removeLatest = () => replaceAt(entries, latestAt, { ...latest!, deleted: true, updatedAt: now });

  if (change.kind === "labels") {
    if (recent) {
      const added = Array.isArray(latest.added) ? [...latest.added] : [];
      const removed = Array.isArray(latest.removed) ? [...latest.removed] : [];
      for (const id of change.added) if (!without(removed, id) && !added.includes(id)) added.push(id);
      for (const id of change.removed) if (!without(added, id) && !removed.includes(id)) removed.push(id);
      if (added.length === 0 && removed.length === 0) return removeLatest();
      if (sameVia) {
        const folded: ActivityEntry = { ...latest, at: now, updatedAt: now };
        if (added.length) folded.added = added;
        else delete folded.added;
        if (removed.length) folded.removed = removed;
        else delete folded.removed;
        return replaceAt(entries, latestAt, folded);
      }
    }
    const entry: ActivityEntry = { id: newId(), todoId, at: now, kind: "labels", updatedAt: now };
    if (change.added.length) entry.added = [...change.added];
    if (change.removed.length) entry.removed = [...change.removed];
    if (via !== undefined) entry.via = via;
    return [...entries, entry];
  }

  if (recent && orNull(latest.to) === change.from) {
    // An undo removes the line whoever made it; folding into a line needs the same author.
    if (orNull(latest.from) === change.to) return removeLatest();
    if (sameVia) return replaceAt(entries, latestAt, { ...latest, at: now, to: change.to, updatedAt: now });
  }
  const entry: ActivityEntry = {
    id: newId(),
    todoId,
    at: now,
    kind: change.kind,
    from: change.from,
    to: change.to,
    updatedAt: now,
  };
  if (via !== undefined) entry.via = via;
  return [...entries, entry];
}

function liveLabelIdsOf(doc: TodoList, into: Set<string>): void {
  const labels = isObject(doc) ? doc.labels : undefined;
  if (!Array.isArray(labels)) return;
  for (const l of labels as Label[]) if (isObject(l) && !l.deleted && typeof l.id === "string") into.add(l.id);
}

function isTodoRecord(value: unknown): value is Todo {
  return isObject(value) && typeof value.id === "string";
}

/**
 * Pairs each to-do of `after` with its old version in `before`. Store operations keep the
 * array's shape (records replaced in place, one put first, some appended), so the arrays
 * are walked side by side and only records that moved are looked up by id.
 */
function changedPairs(before: readonly Todo[], after: readonly Todo[], visit: (old: Todo, now: Todo) => void): void {
  const LOOKAHEAD = 8;
  const inserted: Todo[] = [];
  const skipped: Todo[] = [];
  const sameSlot = (a: Todo | undefined, b: Todo | undefined) =>
    a === b || (isTodoRecord(a) && isTodoRecord(b) && a.id === b.id);
  let i = 0;
  let j = 0;
  // Pairs are visited in `after` order; the ones found by id at the end are sorted back in.
  const late: Array<{ at: number; old: Todo; now: Todo }> = [];
  const insertedAt: number[] = [];
  const pairs: Array<{ at: number; old: Todo; now: Todo }> = [];

  while (i < after.length && j < before.length) {
    const a = after[i];
    const b = before[j];
    if (a === b) {
      i++;
      j++;
      continue;
    }
    if (sameSlot(a, b)) {
      pairs.push({ at: i, old: b, now: a });
      i++;
      j++;
      continue;
    }
    let k = 1;
    let resolved = false;
    for (; k <= LOOKAHEAD; k++) {
      if (i + k < after.length && sameSlot(after[i + k], b)) {
        // after[i .. i+k-1] were put in front of b
        for (let x = 0; x < k; x++) {
          inserted.push(after[i + x]);
          insertedAt.push(i + x);
        }
        i += k;
        resolved = true;
        break;
      }
      if (j + k < before.length && sameSlot(a, before[j + k])) {
        for (let x = 0; x < k; x++) skipped.push(before[j + x]);
        j += k;
        resolved = true;
        break;
      }
    }
    if (!resolved) {
      inserted.push(a);
      insertedAt.push(i);
      skipped.push(b);
      i++;
      j++;
    }
  }
  for (; i < after.length; i++) {
    inserted.push(after[i]);
    insertedAt.push(i);
  }
  for (; j < before.length; j++) skipped.push(before[j]);

  if (inserted.length && skipped.length) {
    const byId = new Map<string, Todo>();
    for (const t of skipped) if (isTodoRecord(t) && !byId.has(t.id)) byId.set(t.id, t);
    inserted.forEach((t, n) => {
      const old = isTodoRecord(t) ? byId.get(t.id) : undefined;
      if (old && old !== t) late.push({ at: insertedAt[n], old, now: t });
    });
  }
  const all = late.length ? [...pairs, ...late].sort((x, y) => x.at - y.at) : pairs;
  for (const p of all) visit(p.old, p.now);
}

/** `after` with the history lines of every change between the two lists. */
export function computeActivityEntries(
  before: TodoList,
  after: TodoList,
  now: string,
  newId: () => string,
  via?: string,
): TodoList {
  if (after === before || !isObject(before) || !isObject(after)) return after;
  const oldTodos = Array.isArray(before.todos) ? before.todos : [];
  const newTodos = Array.isArray(after.todos) ? after.todos : [];
  if (oldTodos === newTodos) return after;

  const original = entriesIn(after);
  let entries: readonly ActivityEntry[] = original;
  let labelIds: Set<string> | undefined;
  let statuses: CustomStatus[] | undefined;

  changedPairs(oldTodos, newTodos, (old, next) => {
    if (!isTodoRecord(old) || !isTodoRecord(next) || old.deleted || next.deleted) return;
    if (!labelIds) {
      labelIds = new Set();
      liveLabelIdsOf(before, labelIds);
      liveLabelIdsOf(after, labelIds);
      statuses = liveStatuses(after);
    }
    for (const change of todoChanges(old, next, labelIds, statuses!)) {
      entries = foldEntry(entries, next.id, change, now, newId, via);
    }
  });
  return entries === original ? after : { ...after, entries: entries as ActivityEntry[] };
}

export function joinNames(names: readonly string[]): string {
  if (names.length === 0) return "";
  if (names.length === 1) return names[0];
  return names.slice(0, -1).join(", ") + " and " + names[names.length - 1];
}

function statusText(value: string | null | undefined): string {
  if (typeof value === "string" && value.startsWith("name:")) return value.slice(5);
  return isBuiltInStatus(value) ? builtInStatusName(value) : "To do";
}

const PRIORITIES = new Set(["urgent", "high", "medium", "low", "none"]);

function priorityName(value: string | null | undefined): string {
  return typeof value === "string" && PRIORITIES.has(value) ? priorityLabel(value as PriorityChoice) : "No priority";
}

const isSet = (value: string | null | undefined): value is string => typeof value === "string" && value !== "";

/** The line as the history shows it; empty for kinds it does not know. */
export function activityText(entry: ActivityEntry, names: ActivityNames): string {
  switch (entry.kind) {
    case "comment":
      return entry.text ?? "";
    case "status":
      return "Moved from " + statusText(entry.from) + " to " + statusText(entry.to);
    case "priority":
      if (!isSet(entry.to) || entry.to === "none") return "Priority removed";
      if (!isSet(entry.from) || entry.from === "none") return "Priority set to " + priorityName(entry.to);
      return "Priority changed from " + priorityName(entry.from) + " to " + priorityName(entry.to);
    case "due": {
      if (!isSet(entry.to)) return "Due date removed";
      const when = names.date(entry.to) ?? entry.to;
      return (isSet(entry.from) ? "Due date moved to " : "Due date set to ") + when;
    }
    case "project": {
      const name = (id: string) => names.project(id) || "a project since deleted";
      if (isSet(entry.to)) return "Moved to " + name(entry.to);
      if (isSet(entry.from)) return "Taken out of " + name(entry.from);
      return "Taken out of its project";
    }
    case "labels": {
      const name = (id: string) => names.label(id) || "a label since deleted";
      const added = Array.isArray(entry.added) ? entry.added.map(name) : [];
      const removed = Array.isArray(entry.removed) ? entry.removed.map(name) : [];
      const l = added.length ? "Labelled " + joinNames(added) : "";
      const r = removed.length ? (l ? "removed " : "Removed ") + joinNames(removed) : "";
      return [l, r].filter(Boolean).join(", ");
    }
    default:
      return "";
  }
}
