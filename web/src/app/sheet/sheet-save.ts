// What the task sheet writes for a draft: only the fields that differ from the stored to-do.
import { normaliseLink, reviewRecord } from "../../lib/todo-links";
import type { Todo } from "../../lib/todo-list";
import { draftFromTodo, sameDraftValue, type ComparableDraft, type ComparableField, type TodoDraft } from "../form/todo-draft";

/**
 * The update for the stored to-do. A blank title is left out (the stored title stays) while
 * everything else typed is still saved.
 */
export function sheetUpdate(d: TodoDraft, todo: Todo, now: string): Partial<Todo> {
  const update: Partial<Todo> = {};
  const title = d.title.trim();
  if (title !== "" && title !== todo.title) update.title = title;
  const note = d.note.trim() === "" ? null : d.note.trim();
  if (note !== (todo.note ?? null)) update.note = note;
  if (d.urgent !== (todo.urgent === true)) update.urgent = d.urgent;
  if (!sameDraftValue(d.priority, todo.priority)) update.priority = d.priority;
  if (!sameDraftValue(d.dueAt, todo.dueAt)) update.dueAt = d.dueAt;
  if (!sameDraftValue(d.startAt, todo.startAt)) update.startAt = d.startAt;
  if (!sameDraftValue(d.estimate, todo.estimate)) update.estimate = d.estimate;
  if (!sameDraftValue(d.repeat, todo.repeat)) update.repeat = d.repeat;
  if (!d.creatingProject && !sameDraftValue(d.projectId, todo.projectId)) update.projectId = d.projectId;
  if (!d.inReview && todo.review) update.review = null;
  if (d.inReview) {
    const link = normaliseLink(d.reviewUrl);
    if (link !== undefined && (!todo.review || (todo.review.url ?? null) !== link)) {
      update.review = reviewRecord(todo, link, now);
    }
  }
  return update;
}

/** What this sheet last wrote: the value each written field holds in the store, as a draft has it. */
export interface SheetWrite {
  id: string;
  values: Partial<ComparableDraft>;
}

// The draft fields behind a to-do field, where their names differ.
const DRAFT_FIELDS: Partial<Record<keyof Todo, ComparableField[]>> = { review: ["inReview", "reviewUrl"] };

export function sheetWrite(todo: Todo, update: Partial<Todo>): SheetWrite {
  const after = draftFromTodo({ ...todo, ...update });
  const values: Partial<Record<ComparableField, unknown>> = {};
  for (const key of Object.keys(update) as Array<keyof Todo>) {
    for (const field of DRAFT_FIELDS[key] ?? [key as ComparableField]) values[field] = after[field];
  }
  return { id: todo.id, values: values as Partial<ComparableDraft> };
}

/**
 * The changes made elsewhere, less the echo of this sheet's own last write. The echo can come
 * back after more was typed; taken for a change from elsewhere, it would put the older text
 * back over the newer.
 */
export function withoutOwnEcho(outside: Partial<TodoDraft>, write: SheetWrite | null, id: string): Partial<TodoDraft> {
  if (!write || write.id !== id) return outside;
  const kept: Partial<Record<keyof TodoDraft, unknown>> = { ...outside };
  for (const [field, value] of Object.entries(write.values) as Array<[ComparableField, unknown]>) {
    if (field in kept && sameDraftValue(kept[field], value)) delete kept[field];
  }
  return kept as Partial<TodoDraft>;
}
