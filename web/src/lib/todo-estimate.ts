// Effort estimates in minutes, shown in working units: an hour is 60 minutes, a day 8 hours,
// a week 5 days.
import type { Todo } from "./todo-list";

export const HOUR_MINUTES = 60;
export const DAY_MINUTES = 480;
export const WEEK_MINUTES = 2400;

export const estimatePresets: readonly number[] = [15, 30, 60, 120, 240, 480, 960, 1440, 2400, 4800];

function oneDecimal(x: number): string {
  return String(Math.round(x * 10) / 10);
}

function parts(minutes: number): { value: string; short: string; long: string } {
  const m = Number.isFinite(minutes) ? minutes : 0;
  if (m < HOUR_MINUTES) return { value: String(Math.round(m)), short: "m", long: "minute" };
  if (m < DAY_MINUTES) return { value: oneDecimal(m / HOUR_MINUTES), short: "h", long: "hour" };
  if (m < WEEK_MINUTES) return { value: oneDecimal(m / DAY_MINUTES), short: "d", long: "day" };
  return { value: oneDecimal(m / WEEK_MINUTES), short: "w", long: "week" };
}

export function estimateText(minutes: number): string {
  const p = parts(minutes);
  return p.value + p.short;
}

export function estimateLongText(minutes: number): string {
  const p = parts(minutes);
  return `${p.value} ${p.long}${p.value === "1" ? "" : "s"}`;
}

export function estimateTotal(todos: readonly Pick<Todo, "estimate">[]): number {
  let sum = 0;
  if (!Array.isArray(todos)) return sum;
  for (const t of todos) {
    const e = t?.estimate;
    if (typeof e === "number" && Number.isFinite(e)) sum += e;
  }
  return sum;
}
