// Reminder times typed in plain English: the parser shared by the whole interface, the rule
// that turns a phrase into one reminder time, and the texts that confirm it.
import * as chrono from "chrono-node";
import { dayOffset, toDate, type DateInput } from "../../lib/relative-dates";
import { whenIdle } from "../../lib/when-idle";

type Locale = Intl.LocalesArgument;

/** One date found in a text: where it starts, what matched, and the parsed moment. */
export type NaturalDateMatch = chrono.ParsedResult;

export interface NaturalDateOptions {
  /** A passed time, weekday or day of the year means the next one, not the last. */
  forwardDate?: boolean;
}

/** The hour given to a date whose hour was not stated. */
export const UNSURE_HOUR_DEFAULT = 9;

/** Every date in the text, in text order; numeric dates read month first (3/4 is 4 March). */
export function parseNaturalDate(text: string, now: Date = new Date(), options: NaturalDateOptions = {}): NaturalDateMatch[] {
  return chrono.casual.parse(text, now, { forwardDate: options.forwardDate ?? false });
}

let warmed = false;

/**
 * Runs the parser once, when the page is idle, over a phrase that reaches each of its parts:
 * its first run builds its patterns and takes long enough to be felt on a key.
 */
export function warmDateParser(): void {
  if (warmed) return;
  warmed = true;
  const run = () => {
    parseNaturalDate("next friday at 3:30pm, tonight, in 2 hours, 3/4, tomorrow morning", new Date(), { forwardDate: true });
  };
  whenIdle(run, 2000, 0);
}

// The parser gives these words an hour without the text stating one ("tonight" is 22:00,
// "evening" 20:00); that hour is what the user meant, so it is kept.
const PART_OF_DAY_TAGS = ["tonight", "evening", "morning", "afternoon", "noon", "midnight"].map(
  (word) => `casualReference/${word}`,
);

/** Whether the match carries a time of day, stated or implied by a word such as "tonight". */
export function matchHasTime(match: NaturalDateMatch): boolean {
  if (match.start.isCertain("hour")) return true;
  const tags = match.start.tags();
  return PART_OF_DAY_TAGS.some((tag) => tags.has(tag));
}

/**
 * The reminder time of one match: as parsed when it carries a time of day; otherwise the next
 * whole hour when it falls later today (after 09:00), else 09:00 on its day.
 */
export function dueFromMatch(match: NaturalDateMatch, now: Date = new Date()): Date | null {
  const parsed = match.start.date();
  if (Number.isNaN(parsed.getTime())) return null;
  if (matchHasTime(match)) return parsed;
  if (dayOffset(parsed, now) === 0 && now.getHours() >= UNSURE_HOUR_DEFAULT) {
    // Built from local fields: after 23:00 this rolls over to midnight of the next day.
    return new Date(now.getFullYear(), now.getMonth(), now.getDate(), now.getHours() + 1, 0, 0, 0);
  }
  return new Date(parsed.getFullYear(), parsed.getMonth(), parsed.getDate(), UNSURE_HOUR_DEFAULT, 0, 0, 0);
}

/** One reminder time from a typed phrase, or null when it names none. Only the first date counts. */
export function parseDueInput(text: string, now: Date = new Date()): Date | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  const [first] = parseNaturalDate(trimmed, now, { forwardDate: true });
  return first ? dueFromMatch(first, now) : null;
}

// The field re-renders on every key; building a formatter costs far more than using one.
const formatters = new Map<string, Intl.DateTimeFormat>();
function formatter(locale: Locale | undefined, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = JSON.stringify([locale ?? null, options]);
  let found = formatters.get(key);
  if (!found) {
    found = new Intl.DateTimeFormat(locale, options);
    formatters.set(key, found);
  }
  return found;
}

const TIME: Intl.DateTimeFormatOptions = { hour: "numeric", minute: "2-digit" };
const WEEKDAY: Intl.DateTimeFormatOptions = { weekday: "long" };
const LONG_DAY: Intl.DateTimeFormatOptions = { weekday: "long", day: "numeric", month: "long" };
const LONG_DAY_YEAR: Intl.DateTimeFormatOptions = { ...LONG_DAY, year: "numeric" };
const FIELD: Intl.DateTimeFormatOptions = { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" };

function timeText(date: Date, locale?: Locale): string {
  return formatter(locale, TIME).format(date);
}

/** "Today at 3:00 PM", "Tomorrow at …", a weekday within the week, else a long date. */
export function describeDue(date: DateInput, now: DateInput = Date.now(), locale?: Locale): string {
  const d = toDate(date);
  if (Number.isNaN(d.getTime())) return "";
  const days = dayOffset(d, now);
  const t = timeText(d, locale);
  if (days === 0) return `Today at ${t}`;
  if (days === 1) return `Tomorrow at ${t}`;
  if (days >= 2 && days <= 6) return `${formatter(locale, WEEKDAY).format(d)} at ${t}`;
  const sameYear = d.getFullYear() === toDate(now).getFullYear();
  return `${formatter(locale, sameYear ? LONG_DAY : LONG_DAY_YEAR).format(d)} at ${t}`;
}

/** The when field's resting text ("Mar 3 9:00 AM"); empty for a time that does not read. */
export function formatWhenField(iso: string, locale?: Locale): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return "";
  return formatter(locale, FIELD).format(d).replace(",", "");
}
