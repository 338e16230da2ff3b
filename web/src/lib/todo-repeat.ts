// Repeats in the device's own calendar: a daily 09:00 stays 09:00 across a clock change,
// and a month-end due date does not creep towards the start of the month.
import { addDays, getDaysInMonth } from "date-fns";
import { toDate } from "./relative-dates";
import { newId, type Repeat, type Todo } from "./todo-list";
import { subtasksOf } from "./todo-tree";

const MAX_STEPS = 600;

function isValidDate(d: Date): boolean {
  return !Number.isNaN(d.getTime());
}

/** A repeat that can step forward: a whole number of units, at least one. */
export function repeatOf(todo: Pick<Todo, "repeat"> | null | undefined): Repeat | null {
  const r = todo?.repeat;
  if (typeof r !== "object" || r === null) return null;
  return Number.isInteger(r.every) && r.every >= 1 ? r : null;
}

export function addInterval(date: Date | string | number, n: number, unit: string): Date {
  const d = toDate(date);
  if (!isValidDate(d)) return d;
  switch (unit) {
    case "day":
      return addDays(d, n);
    case "week":
      return addDays(d, 7 * n);
    case "year":
      // The platform's own arithmetic on purpose: 29 February lands on 1 March, not the 28th.
      d.setFullYear(d.getFullYear() + n);
      return d;
    default: {
      const day = d.getDate();
      d.setDate(1);
      d.setMonth(d.getMonth() + n);
      d.setDate(Math.min(day, getDaysInMonth(d)));
      return d;
    }
  }
}

/**
 * The next due time after `now`. Each step is taken from the original due time rather than
 * from the previous step, so 31 January monthly gives 28 February and then 31 March.
 */
export function nextOccurrence(todo: Pick<Todo, "repeat" | "dueAt">, now: Date | string | number = new Date()): string | null {
  const repeat = repeatOf(todo);
  if (!repeat) return null;
  let nowDate = toDate(now);
  if (!isValidDate(nowDate)) nowDate = new Date();
  const nowMs = nowDate.getTime();
  const base = todo.dueAt ? new Date(todo.dueAt) : nowDate;

  if (isValidDate(base)) {
    for (let k = 1; k <= MAX_STEPS; k++) {
      const candidate = addInterval(base, repeat.every * k, repeat.unit);
      if (!isValidDate(candidate)) break;
      if (candidate.getTime() > nowMs) return candidate.toISOString();
    }
  }
  const fallback = addInterval(nowDate, repeat.every, repeat.unit);
  return isValidDate(fallback) ? fallback.toISOString() : null;
}

/**
 * The fresh copy of a completed repeating to-do, and for a parent open copies of its sub-tasks.
 * Copies leave a tracker's `source` behind: one tracker item belongs to one to-do.
 */
export function repeatCopies(todos: Todo[], todo: Todo, now: string): Todo[] {
  const id = newId();
  const copy: Todo = {
    ...withoutSource(todo),
    id,
    done: false,
    completedAt: null,
    dueAt: nextOccurrence(todo, now),
    review: null,
    phase: null,
    createdAt: now,
    updatedAt: now,
  };
  const out = [copy];
  if (todo.parentId) return out;
  for (const sub of subtasksOf(todos, todo.id)) {
    out.push({
      ...withoutSource(sub),
      id: newId(),
      parentId: id,
      done: false,
      completedAt: null,
      review: null,
      phase: null,
      createdAt: now,
      updatedAt: now,
    });
  }
  return out;
}

function withoutSource(todo: Todo): Todo {
  if (!("source" in todo)) return todo;
  const { source: _source, ...rest } = todo;
  return rest;
}
