// The reminders the toast window shows, as the native side sends them, and the pure rules of
// how the page stacks and words them.
import { MINUTE_MS, dueLabel, timeAgo } from "../lib/relative-dates";

/** One due reminder; `at` is milliseconds since 1970, `todo` null for a test notification. */
export interface ToastItem {
  id: string;
  todo: string | null;
  title: string;
  body: string;
  at: number;
  repeating: boolean;
}

/** What a toast button asks the native side to do. */
export type ToastActKind = "dismiss" | "open" | "done" | "hour" | "tomorrow";

export const MAX_CARDS = 3;

export function hasTodo(toast: ToastItem): boolean {
  return typeof toast.todo === "string" && toast.todo.length > 0;
}

/** The newest three toasts as cards and how many more are waiting. */
export function stackToasts(toasts: readonly ToastItem[]): { cards: ToastItem[]; more: number } {
  // Array.prototype.sort is stable, so toasts of equal time keep the order they came in.
  const sorted = [...toasts].sort((a, b) => b.at - a.at);
  return { cards: sorted.slice(0, MAX_CARDS), more: Math.max(0, sorted.length - MAX_CARDS) };
}

const SNOOZED = /^snooze-(\d+(?:\.\d+)?)$/;
// Only ISO-8601 text counts as a date: looser parsers would read "12" as a year.
const ISO_DATE = /^\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?)?$/;

/**
 * When the reminder was due: a snoozed copy carries its new time in the identifier and a
 * reminder the to-do's due text; anything else falls back to the notification's own time.
 */
export function toastDueTime(toast: ToastItem): number {
  const first = toast.id.indexOf(":");
  const second = first < 0 ? -1 : toast.id.indexOf(":", first + 1);
  if (second < 0) return toast.at;
  const suffix = toast.id.slice(second + 1);
  const snoozed = SNOOZED.exec(suffix);
  if (snoozed) return Number(snoozed[1]);
  if (ISO_DATE.test(suffix)) {
    const parsed = Date.parse(suffix);
    if (!Number.isNaN(parsed)) return parsed;
  }
  return toast.at;
}

/** "Test reminder", or "Due <label>" with " · <time ago>" once a minute has passed. */
export function toastWhenText(toast: ToastItem, now: number): string {
  if (!hasTodo(toast)) return "Test reminder";
  const due = toastDueTime(toast);
  const text = `Due ${dueLabel(due, now)}`;
  return now - due >= MINUTE_MS ? `${text} · ${timeAgo(due, now)}` : text;
}

export function moreWaitingText(n: number): string {
  return `${n} more waiting`;
}

/**
 * Reads a toast list from the bridge; null when the value is not a list at all. Entries
 * without a text id are dropped, and missing fields get harmless values.
 */
export function readToastList(value: unknown): ToastItem[] | null {
  if (!Array.isArray(value)) return null;
  const list: ToastItem[] = [];
  for (const entry of value) {
    if (typeof entry !== "object" || entry === null) continue;
    const raw = entry as Record<string, unknown>;
    if (typeof raw.id !== "string") continue;
    const at = typeof raw.at === "number" && Number.isFinite(raw.at) ? raw.at : 0;
    list.push({
      id: raw.id,
      todo: typeof raw.todo === "string" ? raw.todo : null,
      title: typeof raw.title === "string" ? raw.title : "",
      body: typeof raw.body === "string" ? raw.body : "",
      at,
      repeating: raw.repeating === true,
    });
  }
  return list;
}
