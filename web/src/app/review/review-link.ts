// What the review link dialog says and accepts, apart from how it is drawn.

import { firstLinkIn, isInReview, normaliseLink } from "../../lib/todo-links";
import type { Todo } from "../../lib/todo-list";

export const NOT_A_LINK = "That doesn't look like a link. Paste the address, or leave it empty.";

/** The link the field starts with: the review's, else the first in the note, else nothing. */
export function reviewLinkOf(todo: Pick<Todo, "review" | "note">): string {
  return todo.review?.url || firstLinkIn(todo.note) || "";
}

export function reviewTexts(todo: Pick<Todo, "review" | "done">): { title: string; confirm: string } {
  if (!isInReview(todo)) return { title: "Mark in review", confirm: "Mark in review" };
  return { title: todo.review?.url ? "Change review link" : "Add review link", confirm: "Save link" };
}

/** The URL to submit (null for none), or undefined when the text is not a link. */
export function reviewLinkFrom(text: string): string | null | undefined {
  return normaliseLink(text);
}
