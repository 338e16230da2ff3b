// What a list row shows, read from the to-do alone: its tone, its label, the chips that fit,
// the sub-task counter and the small marks. Pure, so the tables in the tests can cover it.

import { dueLabel, dueStatus } from "../../lib/relative-dates";
import { estimateLongText, estimateText } from "../../lib/todo-estimate";
import type { Label, Todo } from "../../lib/todo-list";
import { firstLinkIn, isInReview } from "../../lib/todo-links";
import { customStatusOf, todoStatus } from "../../lib/todo-status";
import type { CustomStatus } from "../../lib/todo-list";

export type RowTone = "waiting" | "urgent" | "remind" | "plain";

export type PreviewKind = "added" | "changed" | "completed" | "reopened" | "deleted";

export function rowTone(todo: Todo): RowTone {
  if (isInReview(todo)) return "waiting";
  if (todo.urgent) return "urgent";
  if (todo.dueAt) return "remind";
  return "plain";
}

export function rowLabel(todo: Todo): string {
  const tone = rowTone(todo);
  return `${todo.title}${tone === "urgent" ? ", urgent" : ""}${isInReview(todo) ? ", in review" : ""}`;
}

/** At most two chips with a mouse, one on touch; the rest fold into "+n" titled with their names. */
export function labelChips(labels: readonly Label[], touch: boolean): { shown: Label[]; more: { text: string; title: string } | null } {
  const room = touch ? 1 : 2;
  if (labels.length <= room) return { shown: [...labels], more: null };
  const rest = labels.slice(room);
  return { shown: labels.slice(0, room), more: { text: `+${rest.length}`, title: rest.map((l) => l.name).join(", ") } };
}

export function subtaskCounter(progress: { done: number; total: number }, expanded: boolean) {
  return {
    text: `${progress.done}/${progress.total}`,
    label: `${progress.done} of ${progress.total} sub-tasks done — ${expanded ? "hide" : "show"} them`,
    complete: progress.total > 0 && progress.done === progress.total,
  };
}

/** The box's look while unticked: only these three statuses draw on it. */
export function boxStatus(todo: Todo): "backlog" | "in_progress" | "in_review" | undefined {
  const status = todoStatus(todo);
  return status === "backlog" || status === "in_progress" || status === "in_review" ? status : undefined;
}

export function isTicked(todo: Todo, completing: boolean, preview: PreviewKind | null | undefined, ghost: boolean): boolean {
  if (ghost || preview === "reopened") return false;
  return todo.done || completing || preview === "completed";
}

let shortDate: Intl.DateTimeFormat | null = null;

export function startsText(todo: Todo, now: number = Date.now()): string | null {
  if (todo.done || !todo.startAt) return null;
  const at = new Date(todo.startAt);
  if (Number.isNaN(at.getTime()) || at.getTime() <= now) return null;
  shortDate ??= new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric" });
  return `Starts ${shortDate.format(at)}`;
}

export function estimateMark(todo: Todo): { text: string; title: string } | null {
  const minutes = todo.estimate;
  if (typeof minutes !== "number" || !(minutes > 0)) return null;
  return { text: estimateText(minutes), title: `Estimate: ${estimateLongText(minutes)}` };
}

/** A link icon when the note holds a link or an attachment is a plain link; else a note icon. */
export function noteKind(todo: Todo): "link" | "note" | null {
  const attachments = Array.isArray(todo.attachments) ? todo.attachments : [];
  const note = typeof todo.note === "string" ? todo.note.trim() : "";
  if (!note && attachments.length === 0) return null;
  if (firstLinkIn(note) || attachments.some((a) => !a.file)) return "link";
  return "note";
}

export function sourceMark(todo: Todo): { text: string; title: string } | null {
  const source = todo.source;
  if (!source || typeof source.app !== "string") return null;
  const app = source.app.charAt(0).toUpperCase() + source.app.slice(1);
  return { text: source.key || app, title: `From ${app}` };
}

/** The chip for a custom status in force, or "Cancelled"; none otherwise. */
export function statusChip(todo: Todo, customs: readonly CustomStatus[]): string | null {
  const custom = customStatusOf(todo, customs);
  if (custom) return custom.name;
  return todoStatus(todo) === "cancelled" ? "Cancelled" : null;
}

export function dueMark(todo: Todo, now: number = Date.now()): { text: string; overdue: boolean } | null {
  if (!todo.dueAt) return null;
  const at = new Date(todo.dueAt);
  if (Number.isNaN(at.getTime())) return null;
  return { text: dueLabel(at, now), overdue: dueStatus(at, now) === "overdue" && !isInReview(todo) };
}

export const PREVIEW_BADGES: Record<PreviewKind, { text: string; tone: "negative" | "positive" | "accent" }> = {
  added: { text: "New", tone: "accent" },
  changed: { text: "Changed", tone: "accent" },
  completed: { text: "Done", tone: "positive" },
  reopened: { text: "Reopened", tone: "accent" },
  deleted: { text: "Delete", tone: "negative" },
};
