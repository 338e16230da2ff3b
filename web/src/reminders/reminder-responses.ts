// What the user did on notifications and toasts, as the native queue hands it over, turned
// into changes of the list. Pure.
import type { Todo } from "../lib/todo-list";

export interface ReminderResponse {
  /** The to-do's id (not the notification identifier). */
  id: string;
  kind: "open" | "done" | "snooze";
  /** For "snooze": the new due time in ms since 1970. */
  until: number | null;
}

export interface ResponseChanges {
  open: string | null;
  finish: string[];
  move: { id: string; dueAt: string }[];
}

const KINDS = new Set(["open", "done", "snooze"]);

/** The queue as the bridge answers it; entries that are not responses are dropped. */
export function readReminderResponses(value: unknown): ReminderResponse[] {
  if (!Array.isArray(value)) return [];
  const out: ReminderResponse[] = [];
  for (const entry of value) {
    if (typeof entry !== "object" || entry === null) continue;
    const { id, kind, until } = entry as Record<string, unknown>;
    if (typeof id !== "string" || typeof kind !== "string" || !KINDS.has(kind)) continue;
    out.push({
      id,
      kind: kind as ReminderResponse["kind"],
      until: typeof until === "number" && Number.isFinite(until) ? until : null,
    });
  }
  return out;
}

function isoOf(ms: number): string | null {
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

export function applyReminderResponses(responses: readonly ReminderResponse[], todos: readonly Todo[]): ResponseChanges {
  const live = new Map<string, Todo>();
  for (const todo of todos) if (todo.deleted !== true) live.set(todo.id, todo);
  let open: string | null = null;
  for (const r of responses) if (r.kind === "open" && live.has(r.id)) open = r.id;

  const doneIds = new Set(responses.filter((r) => r.kind === "done").map((r) => r.id));
  const finish: string[] = [];
  for (const id of doneIds) {
    const todo = live.get(id);
    if (todo && !todo.done) finish.push(id);
  }

  const move: ResponseChanges["move"] = [];
  for (const r of responses) {
    if (r.kind !== "snooze" || r.until === null || doneIds.has(r.id)) continue;
    const todo = live.get(r.id);
    const dueAt = isoOf(r.until);
    if (todo && !todo.done && dueAt !== null) move.push({ id: r.id, dueAt });
  }
  return { open, finish, move };
}
