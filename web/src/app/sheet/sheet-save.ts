// What the task sheet writes for a draft: only the fields that differ from the stored to-do.
import { normaliseLink, reviewRecord } from "../../lib/todo-links";
import type { Todo } from "../../lib/todo-list";
import { sameDraftValue, type TodoDraft } from "../form/todo-draft";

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
