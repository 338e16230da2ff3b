// Wall-clock time in a named zone, for the assistant's requests and the tools that read its
// dates. Only numbers come from the platform's formatter, always on a 0-23 clock: engines
// differ in the words and spaces they put around them (WebKitGTK's ICU writes U+202F before
// "PM", and `hour12: false` gives "24:05" at midnight), so names and the layout are our own.

export interface ZoneParts {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
}

export interface CivilDate {
  year: number;
  month: number;
  day: number;
}

const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"] as const;

const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterFor(tz: string): Intl.DateTimeFormat {
  let f = formatters.get(tz);
  if (f) return f;
  const options: Intl.DateTimeFormatOptions = {
    year: "numeric",
    month: "numeric",
    day: "numeric",
    hour: "numeric",
    minute: "numeric",
    second: "numeric",
    hourCycle: "h23",
    era: "short",
  };
  try {
    f = new Intl.DateTimeFormat("en-US", { ...options, timeZone: tz });
  } catch {
    // A zone name the engine doesn't know: UTC rather than a request that can't be built.
    f = new Intl.DateTimeFormat("en-US", { ...options, timeZone: "UTC" });
  }
  formatters.set(tz, f);
  return f;
}

export function currentTimeZone(): string {
  try {
    const tz = new Intl.DateTimeFormat().resolvedOptions().timeZone;
    if (typeof tz === "string" && tz !== "") return tz;
  } catch {
    // fall through
  }
  return "UTC";
}

function instantMs(instant: Date | number | string): number {
  return instant instanceof Date ? instant.getTime() : typeof instant === "number" ? instant : isoMs(instant);
}

const DAY = 86_400_000;

/** Days since 1970-01-01 of a proleptic Gregorian date (month 1-12, any day count). */
function daysFromCivil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const doy = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146_097 + doe - 719_468;
}

function civilFromMs(ms: number): ZoneParts {
  const days = Math.floor(ms / DAY);
  const inDay = ms - days * DAY;
  const z = days + 719_468;
  const era = Math.floor(z / 146_097);
  const doe = z - era * 146_097;
  const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36_524) - Math.floor(doe / 146_096)) / 365);
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  const day = doy - Math.floor((153 * mp + 2) / 5) + 1;
  const month = mp < 10 ? mp + 3 : mp - 9;
  const seconds = Math.floor(inDay / 1000);
  return {
    year: yoe + era * 400 + (month <= 2 ? 1 : 0),
    month,
    day,
    hour: Math.floor(seconds / 3600),
    minute: Math.floor((seconds % 3600) / 60),
    second: seconds % 60,
  };
}

function digits(text: string, from: number, count: number): number {
  let n = 0;
  for (let i = from; i < from + count; i++) {
    const c = text.charCodeAt(i) - 48;
    if (c < 0 || c > 9) return -1;
    n = n * 10 + c;
  }
  return n;
}

/**
 * Milliseconds of an ISO time. The form the document stores ("2026-10-29T19:05:00.000Z") is
 * read by hand: the platform's parser costs more than the rest of a big list's snapshot.
 */
export function isoMs(text: string): number {
  if (text.length === 24 && text.charCodeAt(23) === 90 /* Z */ && text[10] === "T" && text[4] === "-" && text[7] === "-"
    && text[13] === ":" && text[16] === ":" && text[19] === ".") {
    const year = digits(text, 0, 4);
    const month = digits(text, 5, 2);
    const day = digits(text, 8, 2);
    const hour = digits(text, 11, 2);
    const minute = digits(text, 14, 2);
    const second = digits(text, 17, 2);
    const ms = digits(text, 20, 3);
    if (year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour >= 0 && hour <= 23
      && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && ms >= 0) {
      return (daysFromCivil(year, month, day) * 86_400 + hour * 3600 + minute * 60 + second) * 1000 + ms;
    }
  }
  return Date.parse(text);
}

/** The UTC milliseconds of a civil date and time, years 0-99 included (Date.UTC maps those to 19xx). */
export function utcMs(year: number, month: number, day: number, hour = 0, minute = 0, second = 0, ms = 0): number {
  const d = new Date(0);
  d.setUTCFullYear(year, month - 1, day);
  d.setUTCHours(hour, minute, second, ms);
  return d.getTime();
}

/** The wall clock in `tz` read straight from the platform's formatter. */
function formattedParts(ms: number, tz: string): ZoneParts {
  const out: ZoneParts = { year: 1970, month: 1, day: 1, hour: 0, minute: 0, second: 0 };
  let bc = false;
  for (const part of formatterFor(tz).formatToParts(ms)) {
    switch (part.type) {
      case "year":
        out.year = Number(part.value);
        break;
      case "month":
        out.month = Number(part.value);
        break;
      case "day":
        out.day = Number(part.value);
        break;
      case "hour":
        // h23 never gives 24; an engine that still does means midnight.
        out.hour = Number(part.value) % 24;
        break;
      case "minute":
        out.minute = Number(part.value);
        break;
      case "second":
        out.second = Number(part.value);
        break;
      case "era":
        bc = /^b/i.test(part.value);
        break;
    }
  }
  if (bc) out.year = 1 - out.year;
  return out;
}

function exactOffset(ms: number, tz: string): number {
  const p = formattedParts(ms, tz);
  return utcMs(p.year, p.month, p.day, p.hour, p.minute, p.second) - Math.floor(ms / 1000) * 1000;
}

const MAX_CACHED_DAYS = 20_000;
// Per zone: the offset at each UTC midnight asked about so far. A day whose two midnights have
// the same offset has no change inside it (zones never change twice within a day), so every
// instant of it takes that offset; a day with a change asks for each instant on its own.
// Formatting costs microseconds a call, and a big list asks about thousands of due times.
const midnights = new Map<string, Map<number, number>>();
let lastZone = "";
let lastMidnights: Map<number, number> = new Map();

function midnightOffset(cache: Map<number, number>, day: number, tz: string): number {
  let offset = cache.get(day);
  if (offset === undefined) {
    if (cache.size >= MAX_CACHED_DAYS) cache.clear();
    offset = exactOffset(day * DAY, tz);
    cache.set(day, offset);
  }
  return offset;
}

function offsetAt(ms: number, tz: string): number {
  let cache = tz === lastZone ? lastMidnights : midnights.get(tz);
  if (!cache) midnights.set(tz, (cache = new Map()));
  lastZone = tz;
  lastMidnights = cache;
  const day = Math.floor(ms / DAY);
  const start = midnightOffset(cache, day, tz);
  return start === midnightOffset(cache, day + 1, tz) ? start : exactOffset(ms, tz);
}

export function zoneParts(instant: Date | number | string, tz: string): ZoneParts {
  const ms = instantMs(instant);
  if (!Number.isFinite(ms)) return { year: 1970, month: 1, day: 1, hour: 0, minute: 0, second: 0 };
  return civilFromMs(Math.floor(ms / 1000) * 1000 + offsetAt(ms, tz));
}

export function zoneOffset(instant: Date | number | string, tz: string): number {
  const ms = instantMs(instant);
  return Number.isFinite(ms) ? offsetAt(ms, tz) : 0;
}

/** The instant at which the wall clock in `tz` shows the given date and time. */
export function zonedInstant(year: number, month: number, day: number, hour: number, minute: number, tz: string): Date {
  const guess = utcMs(year, month, day, hour, minute);
  const first = guess - zoneOffset(guess, tz);
  // The second pass takes the offset in force at the answer, right on days the zone changes it.
  return new Date(guess - zoneOffset(first, tz));
}

const TWO = Array.from({ length: 100 }, (_, i) => (i < 10 ? "0" + i : String(i)));

function two(n: number): string {
  return n >= 0 && n < 100 ? TWO[n] : String(n);
}

function four(n: number): string {
  if (n >= 1000 && n <= 9999) return String(n);
  return n < 0 ? "-" + String(-n).padStart(4, "0") : String(n).padStart(4, "0");
}

export function dateText(d: CivilDate): string {
  return `${four(d.year)}-${two(d.month)}-${two(d.day)}`;
}

/** "2026-10-30T15:00" in `tz`. */
export function localDateTime(instant: Date | number | string, tz: string): string {
  const p = zoneParts(instant, tz);
  return `${dateText(p)}T${two(p.hour)}:${two(p.minute)}`;
}

/** 0 for Sunday. */
export function weekdayOf(d: CivilDate): number {
  return new Date(utcMs(d.year, d.month, d.day)).getUTCDay();
}

export function weekdayName(d: CivilDate): string {
  return WEEKDAYS[weekdayOf(d)];
}

/** "Thu, Oct 29, 3:05 PM" in `tz`. */
export function readableDateTime(instant: Date | number | string, tz: string): string {
  const p = zoneParts(instant, tz);
  const hour = p.hour % 12 === 0 ? 12 : p.hour % 12;
  return `${weekdayName(p)}, ${MONTHS[p.month - 1]} ${p.day}, ${hour}:${two(p.minute)} ${p.hour < 12 ? "AM" : "PM"}`;
}

export function nowLine(context: { now: string; tz: string }): string {
  return `${readableDateTime(context.now, context.tz)} (${context.tz})`;
}

/** The calendar date `days` after `d` (no zone involved: calendar days are zone-free). */
export function addDays(d: CivilDate, days: number): CivilDate {
  const t = new Date(utcMs(d.year, d.month, d.day + days));
  return { year: t.getUTCFullYear(), month: t.getUTCMonth() + 1, day: t.getUTCDate() };
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

export function daysInMonth(year: number, month: number): number {
  if (month === 2) return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
  return MONTH_DAYS[(((month - 1) % 12) + 12) % 12];
}

/** Today's calendar date in `tz`. */
export function zoneDate(instant: Date | number | string, tz: string): CivilDate {
  const { year, month, day } = zoneParts(instant, tz);
  return { year, month, day };
}
