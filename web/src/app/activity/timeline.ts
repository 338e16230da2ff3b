// What was done and deleted, by day: the events, the day counts and streak, the day's summary
// and the scrubber's time range. Pure, so the panel, the keyboard's undo and the tests share it.

import { dayOffset, MINUTE_MS, HOUR_MS, startOfDay, type DateInput } from "../../lib/relative-dates";
import { isLive } from "../../lib/todo-tree";
import { projectColour, type Project, type Todo } from "../../lib/todo-list";

// The panel counts the days of the same few thousand event times on every change of the
// list; each answer holds for as long as today is the same day.
const offsets = new Map<string, number>();
let offsetsNow = NaN;
let offsetsDay = NaN;

/** `dayOffset` of an event's time, remembered for the rest of the day. */
export function eventDayOffset(at: string, now: DateInput = Date.now()): number {
  const nowMs = typeof now === "number" ? now : now instanceof Date ? now.getTime() : Date.parse(now);
  if (nowMs !== offsetsNow) {
    const day = startOfDay(now).getTime();
    offsetsNow = nowMs;
    if (day !== offsetsDay || offsets.size > 50_000) {
      offsets.clear();
      offsetsDay = day;
    }
  }
  if (!Number.isFinite(offsetsDay)) return dayOffset(at, now);
  let offset = offsets.get(at);
  if (offset === undefined) {
    offset = dayOffset(at, now);
    offsets.set(at, offset);
  }
  return offset;
}

export interface ActivityEvent {
  at: string;
  kind: "done" | "deleted";
  todo: Todo;
  /** Sub-tasks that went with their parent at the same moment. */
  children?: Todo[];
}

function hasText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

function eventOf(todo: Todo): ActivityEvent | null {
  if (todo.deleted) {
    // Deleted without a time means forgotten or cleared: out of the history for good.
    return hasText(todo.deletedAt) ? { at: todo.deletedAt, kind: "deleted", todo } : null;
  }
  if (todo.done && hasText(todo.completedAt)) return { at: todo.completedAt, kind: "done", todo };
  return null;
}

/** Every done or deleted to-do as an event, sub-tasks folded into a parent that went with them, newest first. */
export function timelineEvents(todos: readonly Todo[]): ActivityEvent[] {
  const events: ActivityEvent[] = [];
  const byId = new Map<string, ActivityEvent>();
  for (const todo of todos) {
    if (!todo || typeof todo.id !== "string") continue;
    const event = eventOf(todo);
    if (!event) continue;
    events.push(event);
    if (!byId.has(todo.id)) byId.set(todo.id, event);
  }
  const kept: ActivityEvent[] = [];
  for (const event of events) {
    const parentId = event.todo.parentId;
    const parent = hasText(parentId) && parentId !== event.todo.id ? byId.get(parentId) : undefined;
    if (parent && parent.kind === event.kind && parent.at === event.at && !hasText(parent.todo.parentId)) {
      (parent.children ??= []).push(event.todo);
      continue;
    }
    kept.push(event);
  }
  return kept.sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0));
}

/** A list's events, kept with the list they were worked out from. */
export interface KnownEvents {
  todos: readonly Todo[];
  events: ActivityEvent[];
}

/**
 * `timelineEvents` of `todos`, or `known`'s events when the list changed only in to-dos that are
 * no event before or after (typing in an open to-do's note changes no line of the history).
 */
export function timelineEventsSince(known: KnownEvents | null, todos: readonly Todo[]): ActivityEvent[] {
  if (known && known.todos.length === todos.length) {
    let same = true;
    for (let i = 0; i < todos.length && same; i++) {
      const was = known.todos[i];
      const now = todos[i];
      if (was === now) continue;
      same = !!was && !!now && was.id === now.id && !eventOf(was) && !eventOf(now);
    }
    if (same) return known.events;
  }
  return timelineEvents(todos);
}

export function eventWeight(event: ActivityEvent): number {
  return 1 + (event.children?.length ?? 0);
}

/** Done counts per calendar day, the last entry being today. Deletions never count. */
export function dailyCounts(events: readonly ActivityEvent[], days = 14, now: Date | number = Date.now()): number[] {
  const counts = new Array<number>(days).fill(0);
  for (const event of events) {
    if (event.kind !== "done") continue;
    const k = -eventDayOffset(event.at, now);
    if (Number.isNaN(k) || k < 0 || k >= days) continue;
    counts[days - 1 - k] += eventWeight(event);
  }
  return counts;
}

/** Days with completions, counted back from today; 0 when today has none. */
export function streakLength(counts: readonly number[]): number {
  let n = 0;
  for (let i = counts.length - 1; i >= 0 && counts[i] > 0; i--) n++;
  return n;
}

export interface ProjectTally {
  id: string | null;
  name: string;
  color: string | null;
  count: number;
}

export interface DaySummary {
  done: number;
  byProject: ProjectTally[];
  urgentCleared: number;
  streak: number;
}

export function daySummary(
  events: readonly ActivityEvent[],
  projects: readonly Project[],
  day: Date | number = Date.now(),
): DaySummary {
  const tallies = new Map<string | null, ProjectTally>();
  let done = 0;
  let urgentCleared = 0;
  for (const event of events) {
    if (event.kind !== "done" || eventDayOffset(event.at, day) !== 0) continue;
    const weight = eventWeight(event);
    done += weight;
    if (event.todo.urgent) urgentCleared += 1;
    const id = event.todo.projectId ?? null;
    let tally = tallies.get(id);
    if (!tally) {
      const project = id ? projects.find((p) => p.id === id && isLive(p)) : undefined;
      tally = {
        id,
        name: project ? project.name : "Unfiled",
        color: project ? projectColour(project.color) : null,
        count: 0,
      };
      tallies.set(id, tally);
    }
    tally.count += weight;
  }
  const byProject = [...tallies.values()].sort((a, b) => b.count - a.count);
  return { done, byProject, urgentCleared, streak: streakLength(dailyCounts(events, 30, day)) };
}

// ---- the head's bars ----

export function barsText(counts: readonly number[], streak: number): string {
  const today = counts[counts.length - 1] ?? 0;
  if (today === 0) return "Nothing yet today";
  const text = `${today} done today`;
  if (streak >= 2) return `${text} · ${streak}-day streak`;
  const week = counts.slice(-7);
  return today >= Math.max(...week) ? `${text} · best this week` : text;
}

export function barHeight(count: number, max: number): number {
  if (count <= 0) return 3;
  return Math.max(4, Math.round((count / Math.max(1, max)) * 16));
}

export function barLabel(count: number, daysAgo: number): string {
  if (daysAgo === 0) return `${count} done today`;
  return `${count} done ${daysAgo} ${daysAgo === 1 ? "day ago" : "days ago"}`;
}

export function summaryLine(summary: Pick<DaySummary, "urgentCleared" | "streak">, joiner = " · "): string {
  const parts: string[] = [];
  if (summary.urgentCleared > 0) parts.push(`${summary.urgentCleared} urgent cleared`);
  if (summary.streak >= 2) parts.push(`${summary.streak}-day streak`);
  return parts.join(joiner);
}

export function subtaskText(n: number): string {
  return `+${n} ${n === 1 ? "sub-task" : "sub-tasks"}`;
}

// ---- rewinding today ----

/** Today's events, oldest first. */
export function todaysEvents(events: readonly ActivityEvent[], now: Date | number = Date.now()): ActivityEvent[] {
  return events.filter((e) => eventDayOffset(e.at, now) === 0).reverse();
}

export interface RewindRange {
  start: number;
  end: number;
}

/** From ten minutes before the oldest event (or an hour back, if earlier) up to now. */
export function rewindRange(oldestFirst: readonly ActivityEvent[], now: number): RewindRange {
  const oldest = oldestFirst.length > 0 ? Date.parse(oldestFirst[0].at) : now;
  return { start: Math.min(oldest - 10 * MINUTE_MS, now - HOUR_MS), end: now };
}

export function timeAtPosition(range: RewindRange, p: number): number {
  const clamped = Math.min(1, Math.max(0, p));
  return range.start + (range.end - range.start) * clamped;
}

export function positionOfTime(range: RewindRange, t: number): number {
  const span = range.end - range.start;
  return span <= 0 ? 1 : Math.min(1, Math.max(0, (t - range.start) / span));
}

export function eventsAfter(events: readonly ActivityEvent[], time: number): ActivityEvent[] {
  return events.filter((e) => Date.parse(e.at) > time);
}

/** The to-dos an undo brings back: the newest event's, or none. */
export function newestEvent(events: readonly ActivityEvent[]): ActivityEvent | null {
  return events.length > 0 ? events[0] : null;
}
