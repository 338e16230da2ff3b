// Phrasing of times relative to now ("just now", "5 min ago", "Tomorrow", "3:00pm"), shared by
// every page so relative times read the same everywhere. Day boundaries are local midnights.
// The optional `locale` argument exists for callers (and tests) that need a fixed locale; by
// default the platform's locale decides.

export const MINUTE_MS = 60_000;
export const HOUR_MS = 60 * MINUTE_MS;
export const DAY_MS = 24 * HOUR_MS;

/** Anything a date can be built from. */
export type DateInput = Date | number | string;

export type DueStatus = "overdue" | "today" | "upcoming";

export type PresetKind = "today" | "tomorrow" | "nextWeek";

type Locale = Intl.LocalesArgument;

// Building a date formatter costs far more than using one, and long lists and the activity
// history format hundreds of dates at a time: one formatter per locale and set of fields.
const formatters = new Map<Intl.DateTimeFormatOptions, Map<string, Intl.DateTimeFormat>>();

function formatDate(d: Date, locale: Locale, fields: Intl.DateTimeFormatOptions): string {
  if (locale !== undefined && typeof locale !== "string") return d.toLocaleDateString(locale, fields);
  let byLocale = formatters.get(fields);
  if (!byLocale) formatters.set(fields, (byLocale = new Map()));
  let format = byLocale.get(locale ?? "");
  if (!format) byLocale.set(locale ?? "", (format = new Intl.DateTimeFormat(locale, fields)));
  return format.format(d);
}

const SHORT_DAY: Intl.DateTimeFormatOptions = { month: "short", day: "numeric" };
const WEEKDAY: Intl.DateTimeFormatOptions = { weekday: "short" };
const HEADING_DAY: Intl.DateTimeFormatOptions = { weekday: "long", month: "short", day: "numeric" };

/** A fresh Date of `t`, never the caller's own object. */
export function toDate(t: DateInput): Date {
  return t instanceof Date ? new Date(t.getTime()) : new Date(t);
}

function ms(t: DateInput): number {
  return toDate(t).getTime();
}

/** Local midnight of the day of `t`. */
export function startOfDay(t: DateInput): Date {
  const d = toDate(t);
  d.setHours(0, 0, 0, 0);
  return d;
}

/** Whole calendar days from the day of `now` to the day of `t`; negative in the past. */
export function dayOffset(t: DateInput, now: DateInput = Date.now()): number {
  // Rounding absorbs the 23- and 25-hour days around daylight-saving changes.
  const days = Math.round((startOfDay(t).getTime() - startOfDay(now).getTime()) / DAY_MS);
  return days === 0 ? 0 : days; // never -0
}

function shortDate(t: DateInput, locale?: Locale): string {
  return formatDate(toDate(t), locale, SHORT_DAY);
}

/** "just now", "<n> min ago", "<n> hours ago", "<d> days ago", or a short date beyond 30 days. */
export function timeAgo(t: DateInput, now: DateInput = Date.now(), locale?: Locale): string {
  const then = ms(t);
  const diff = ms(now) - then;
  if (Number.isNaN(diff)) return "";
  if (diff < MINUTE_MS) return "just now";
  if (diff < HOUR_MS) return `${Math.floor(diff / MINUTE_MS)} min ago`;
  if (diff < DAY_MS) {
    const hours = Math.floor(diff / HOUR_MS);
    return hours === 1 ? "1 hour ago" : `${hours} hours ago`;
  }
  // A full day or more ago is at least the previous calendar day, even across a 25-hour day.
  const days = Math.max(1, -dayOffset(then, now));
  if (days <= 30) return days === 1 ? "1 day ago" : `${days} days ago`;
  return shortDate(then, locale);
}

/** "overdue" before now, "today" later today, else "upcoming". */
export function dueStatus(t: DateInput, now: DateInput = Date.now()): DueStatus {
  if (ms(t) < ms(now)) return "overdue";
  return dayOffset(t, now) === 0 ? "today" : "upcoming";
}

// A trailing AM/PM, with whatever space the formatter put before it (Intl may use
// U+202F NARROW NO-BREAK SPACE or U+00A0).
const MERIDIEM = /[\s\u00a0\u202f]*([AaPp][Mm])$/;

/** The locale's time with two-digit minutes; "3:00 PM" becomes "3:00pm", 24-hour forms stay. */
export function timeLabel(date: DateInput, locale?: Locale): string {
  const d = toDate(date);
  if (Number.isNaN(d.getTime())) return "";
  const text = d.toLocaleTimeString(locale, { hour: "numeric", minute: "2-digit" });
  return text.replace(MERIDIEM, (_all, meridiem: string) => meridiem.toLowerCase());
}

/** Today's time, "Tomorrow", "Yesterday", a short weekday within the week ahead, else a short date. */
export function dueLabel(t: DateInput, now: DateInput = Date.now(), locale?: Locale): string {
  if (Number.isNaN(ms(t))) return "";
  const offset = dayOffset(t, now);
  if (offset === 0) return timeLabel(t, locale);
  if (offset === 1) return "Tomorrow";
  if (offset === -1) return "Yesterday";
  if (offset >= 2 && offset <= 6) return formatDate(toDate(t), locale, WEEKDAY);
  return shortDate(t, locale);
}

/** "Today", "Yesterday", else long weekday, short month and day ("Monday, Jun 3"). */
export function dayHeading(t: DateInput, now: DateInput = Date.now(), locale?: Locale): string {
  if (Number.isNaN(ms(t))) return "";
  const offset = dayOffset(t, now);
  if (offset === 0) return "Today";
  if (offset === -1) return "Yesterday";
  return formatDate(toDate(t), locale, HEADING_DAY);
}

/** ISO-8601 UTC text of a preset: today 17:00, tomorrow 09:00, a week from today 09:00, else now. */
export function presetDate(kind: PresetKind | string): string {
  const now = new Date();
  // Building from local fields keeps the wall-clock hour across daylight-saving changes.
  const at = (days: number, hour: number) =>
    new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, hour, 0, 0, 0).toISOString();
  switch (kind) {
    case "today":
      return at(0, 17);
    case "tomorrow":
      return at(1, 9);
    case "nextWeek":
      return at(7, 9);
    default:
      return now.toISOString();
  }
}
