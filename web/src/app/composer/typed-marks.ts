// Words in a typed title that fill a to-do's fields: a project's name, a date, a repeat,
// urgency, a priority and a link. Pure functions; the composer calls them on every key.

import { presetDate } from "../../lib/relative-dates";
import { splitLinks } from "../../lib/todo-links";
import type { Priority, Project, Repeat } from "../../lib/todo-list";
import { parseDueInput, parseNaturalDate } from "../when/natural-date";

export type MarkKind = "project" | "when" | "repeat" | "urgent" | "priority" | "link";

export interface TypedMark {
  kind: MarkKind;
  /** Offsets in the title, end exclusive. */
  start: number;
  end: number;
  /** The stretch removed from the title when the to-do is added, or null to keep it all. */
  cut: [number, number] | null;
  project?: Project;
  level?: Priority;
  /** The when mark's time as ISO text. */
  at?: string;
  repeat?: Repeat;
  url?: string;
}

export interface TypedMarks {
  marks: TypedMark[];
  project: Project | null;
  dueAt: string | null;
  urgent: boolean;
  priority: Priority | null;
  repeat: Repeat | null;
  link: string | null;
}

/** Fields the user set by hand; a touched field is no longer taken from the words. */
export interface TouchedFields {
  project: boolean;
  when: boolean;
  urgent: boolean;
  priority: boolean;
  repeat: boolean;
}

export const UNTOUCHED: TouchedFields = { project: false, when: false, urgent: false, priority: false, repeat: false };

/** The touched flags after a draft patch made by hand. */
export function touchedBy(touched: TouchedFields, patch: object): TouchedFields {
  const has = (key: string) => Object.prototype.hasOwnProperty.call(patch, key);
  const next = {
    project: touched.project || has("projectId") || has("creatingProject") || has("newName"),
    when: touched.when || has("dueAt"),
    urgent: touched.urgent || has("urgent"),
    priority: touched.priority || has("priority"),
    repeat: touched.repeat || has("repeat"),
  };
  const same = (Object.keys(next) as (keyof TouchedFields)[]).every((key) => next[key] === touched[key]);
  return same ? touched : next;
}

export const urgentWords = ["urgent", "urgently", "asap", "right away", "straight away", "immediately", "top priority"];
export const priorityWords = ["high priority", "medium priority", "low priority"];
const WEEKDAY_ABBREVIATIONS = ["mon", "tue", "tues", "wed", "weds", "thu", "thur", "thurs", "fri", "sat", "sun"];
const MONTH_NAMES = [
  "jan", "january", "feb", "february", "mar", "march", "apr", "april", "may", "jun", "june", "jul", "july",
  "aug", "august", "sep", "sept", "september", "oct", "october", "nov", "november", "dec", "december",
];
const DATE_LEAD_INS = ["on", "at", "by", "due", "before"];
const PROJECT_LEAD_INS = ["for", "in", "under", "project"];
const AFTER_LEADING_VERB = [
  "the", "a", "an", "this", "that", "these", "those", "my", "our", "your", "it", "up", "down", "out", "off", "as", "all", "away",
];
const WEEKDAYS = ["monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"];

// Whole words: nothing that is a letter or a digit right before or after.
const NOT_WORD_BEFORE = "(?<![\\p{L}\\p{N}])";
const NOT_WORD_AFTER = "(?![\\p{L}\\p{N}])";

function escapeRegExp(text: string): string {
  // Only the characters a Unicode pattern lets one escape.
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** One alternation of phrases, white space between their words. */
function phrases(words: readonly string[]): string {
  return words.map((w) => w.split(/\s+/).map(escapeRegExp).join("\\s+")).join("|");
}

function wordsPattern(words: readonly string[], flags = "iu"): RegExp {
  return new RegExp(`${NOT_WORD_BEFORE}(?:${phrases(words)})${NOT_WORD_AFTER}`, flags);
}

const URGENT = wordsPattern(urgentWords);
const PRIORITY = wordsPattern(priorityWords);
const ONLY_WEEKDAY_OR_MONTH = new RegExp(`^(?:${[...WEEKDAY_ABBREVIATIONS, ...MONTH_NAMES].join("|")})\\.?$`, "iu");
const STARTS_WITH_VAGUE = new RegExp(`^(?:a|an|one|now)${NOT_WORD_AFTER}`, "iu");
const DATE_LEAD_IN_BEFORE = new RegExp(`${NOT_WORD_BEFORE}(?:${DATE_LEAD_INS.join("|")})\\s+$`, "iu");
const DATE_LEAD_IN_INSIDE = new RegExp(`^(?:${DATE_LEAD_INS.join("|")})\\s+`, "iu");
const NUMERIC_DAY_MONTH = /^\d{1,2}[/.-]\d{1,2}$/;
const PROJECT_LEAD_IN_BEFORE = new RegExp(`${NOT_WORD_BEFORE}(?:${PROJECT_LEAD_INS.join("|")})\\s+$`, "iu");
const STARTS_WITH_VERB_FOLLOWER = new RegExp(`^\\s+(?:${AFTER_LEADING_VERB.join("|")})${NOT_WORD_AFTER}`, "iu");
const APOSTROPHE = /^['\u2019]/;

interface RepeatPattern {
  pattern: RegExp;
  repeat: Repeat;
}

const EVERY = "(?:every|each)\\s+";
function repeatPattern(everyForm: string, oneWords: readonly string[], repeat: Repeat): RepeatPattern {
  const alternatives = [`${EVERY}${everyForm}`, ...oneWords.map(escapeRegExp)];
  return { pattern: new RegExp(`${NOT_WORD_BEFORE}(?:${alternatives.join("|")})${NOT_WORD_AFTER}`, "iu"), repeat };
}

// Tried in this order; the first that matches anywhere wins.
export const repeatPatterns: readonly RepeatPattern[] = [
  repeatPattern("(?:other|2|two)\\s+weeks?", ["fortnightly", "biweekly", "bi-weekly"], { every: 2, unit: "week" }),
  repeatPattern("day", ["daily"], { every: 1, unit: "day" }),
  repeatPattern("week", ["weekly"], { every: 1, unit: "week" }),
  repeatPattern("month", ["monthly"], { every: 1, unit: "month" }),
  repeatPattern("year", ["yearly", "annually"], { every: 1, unit: "year" }),
  // "every monday": the weekday stays out of the mark (it is the date's).
  {
    pattern: new RegExp(`${NOT_WORD_BEFORE}${EVERY}(?=(?:${WEEKDAYS.join("|")})${NOT_WORD_AFTER})`, "iu"),
    repeat: { every: 1, unit: "week" },
  },
];

const blank = (text: string) => text.trim() === "";

// ---- the marks, one kind at a time ----

interface ProjectMatcher {
  project: Project;
  name: string;
  oneWord: boolean;
  pattern: RegExp;
}

// The matchers of a projects array, made once: the composer parses on every key.
const matcherCache = new WeakMap<readonly Project[], ProjectMatcher[]>();

function projectMatchers(projects: readonly Project[]): ProjectMatcher[] {
  const cached = matcherCache.get(projects);
  if (cached) return cached;
  const made = projects
    .filter((p) => !p.deleted && typeof p.name === "string" && p.name.trim().length > 1)
    .map((project) => {
      const name = project.name.trim();
      return {
        project,
        name,
        oneWord: !/\s/.test(name),
        pattern: new RegExp(`(#)?${NOT_WORD_BEFORE}${escapeRegExp(name)}${NOT_WORD_AFTER}`, "giu"),
      };
    })
    // Longest name first; the sort is stable, so equal lengths keep the list's order.
    .sort((a, b) => b.name.length - a.name.length);
  matcherCache.set(projects, made);
  return made;
}

function projectOccurrence(title: string, m: ProjectMatcher): TypedMark | null {
  m.pattern.lastIndex = 0;
  for (const found of title.matchAll(m.pattern)) {
    const hashed = found[1] === "#";
    const start = found.index;
    const nameStart = start + (hashed ? 1 : 0);
    const end = start + found[0].length;
    if (!hashed) {
      const before = title.slice(0, start);
      const after = title.slice(end);
      const atStart = blank(before);
      const atEnd = blank(after);
      if (atStart && m.oneWord && STARTS_WITH_VERB_FOLLOWER.test(after)) continue;
      const exactCase = title.slice(nameStart, end) === m.name;
      if (!atStart && !atEnd && !exactCase && !PROJECT_LEAD_IN_BEFORE.test(before)) continue;
    }
    return { kind: "project", start, end, cut: hashed ? [start, start + 1] : null, project: m.project };
  }
  return null;
}

export function matchProjectMark(title: string, projects: readonly Project[]): TypedMark | null {
  let best: TypedMark | null = null;
  for (const matcher of projectMatchers(projects)) {
    const mark = projectOccurrence(title, matcher);
    // Candidates come longest first, so on a tie the earlier one stays.
    if (mark && (!best || mark.start < best.start)) best = mark;
  }
  return best;
}

export function matchWhenMark(title: string, now: Date): TypedMark | null {
  for (const match of parseNaturalDate(title, now, { forwardDate: true })) {
    // The parser's text may carry surrounding space; the mark covers the words alone.
    const raw = match.text;
    const lead = raw.length - raw.trimStart().length;
    let start = match.index + lead;
    let text = raw.trim();
    const end = start + text.length;
    if (!text) continue;
    // A lead-in the parser took into its match counts as one written before it.
    let leadIn = false;
    const inside = DATE_LEAD_IN_INSIDE.exec(text);
    if (inside) {
      leadIn = true;
      text = text.slice(inside[0].length);
    }
    if (ONLY_WEEKDAY_OR_MONTH.test(text) || STARTS_WITH_VAGUE.test(text)) continue;
    if (APOSTROPHE.test(title.slice(end))) continue;
    const before = DATE_LEAD_IN_BEFORE.exec(title.slice(0, start));
    if (before) {
      leadIn = true;
      start = before.index;
    }
    if (!leadIn && NUMERIC_DAY_MONTH.test(text)) continue;
    const at = parseDueInput(text, now);
    if (!at) continue;
    return { kind: "when", start, end, cut: [start, end], at: at.toISOString() };
  }
  return null;
}

const ONE_WORD_REPEAT = /^[\p{L}-]+$/u;

export function matchRepeatMark(title: string): TypedMark | null {
  for (const { pattern, repeat } of repeatPatterns) {
    const found = pattern.exec(title);
    if (!found) continue;
    const start = found.index;
    const end = start + found[0].length;
    // "Standup daily notes": a lone word mid-title is part of the title too.
    const keep = ONE_WORD_REPEAT.test(found[0]) && !blank(title.slice(end));
    return { kind: "repeat", start, end, cut: keep ? null : [start, end], repeat: { ...repeat } };
  }
  return null;
}

export function matchLinkMark(title: string): TypedMark | null {
  let at = 0;
  for (const segment of splitLinks(title)) {
    if (segment.url !== null) {
      const end = at + segment.text.length;
      return { kind: "link", start: at, end, cut: [at, end], url: segment.url };
    }
    at += segment.text.length;
  }
  return null;
}

function wordMark(title: string, pattern: RegExp, kind: "urgent" | "priority"): TypedMark | null {
  const found = pattern.exec(title);
  if (!found) return null;
  const start = found.index;
  const end = start + found[0].length;
  const mark: TypedMark = { kind, start, end, cut: [start, end] };
  if (kind === "priority") mark.level = found[0].split(/\s+/)[0].toLowerCase() as Priority;
  return mark;
}

const overlaps = (a: TypedMark, b: TypedMark) => a.start < b.end && b.start < a.end;

export const NOTHING_MARKED: TypedMarks = {
  marks: [],
  project: null,
  dueAt: null,
  urgent: false,
  priority: null,
  repeat: null,
  link: null,
};

export function parseTypedMarks(title: string, projects: readonly Project[], now: Date = new Date()): TypedMarks {
  if (typeof title !== "string" || blank(title)) return NOTHING_MARKED;
  const link = matchLinkMark(title);
  const others = [
    matchProjectMark(title, projects),
    matchWhenMark(title, now),
    matchRepeatMark(title),
    wordMark(title, URGENT, "urgent"),
    wordMark(title, PRIORITY, "priority"),
  ].filter((m): m is TypedMark => m !== null);
  others.sort((a, b) => a.start - b.start || b.end - b.start - (a.end - a.start));
  const accepted: TypedMark[] = link ? [link] : [];
  for (const mark of others) {
    if (!accepted.some((a) => overlaps(a, mark))) accepted.push(mark);
  }
  accepted.sort((a, b) => a.start - b.start);
  const result: TypedMarks = { ...NOTHING_MARKED, marks: accepted };
  for (const mark of accepted) {
    if (mark.kind === "project") result.project = mark.project ?? null;
    else if (mark.kind === "when") result.dueAt = mark.at ?? null;
    else if (mark.kind === "urgent") result.urgent = true;
    else if (mark.kind === "priority") result.priority = mark.level ?? null;
    else if (mark.kind === "repeat") result.repeat = mark.repeat ?? null;
    else if (mark.kind === "link") result.link = mark.url ?? null;
  }
  return result;
}

/**
 * Reads a phrase once so the first key typed doesn't pay for the date parser's first run (its
 * patterns are built then) or the projects' patterns.
 */
export function warmTypedMarks(projects: readonly Project[] = []): void {
  parseTypedMarks("Warm up for home tomorrow at 9am every week asap high priority https://a.example", projects);
}

/** The draft fields the marks decide. */
export interface MarkableDraft {
  projectId: string | null;
  urgent: boolean;
  priority: Priority | null;
  dueAt: string | null;
  repeat: Repeat | null;
  creatingProject: boolean;
  newName: string;
}

const FIELD_OF: Record<Exclude<MarkKind, "link">, keyof TouchedFields> = {
  project: "project",
  when: "when",
  urgent: "urgent",
  priority: "priority",
  repeat: "repeat",
};

/** The marks still in force and the draft as the chips and the submission see it. */
export function applyTypedMarks<D extends MarkableDraft>(
  draft: D,
  parsed: TypedMarks,
  touched: TouchedFields,
): { marks: TypedMark[]; state: D } {
  const marks = parsed.marks.filter((m) => m.kind === "link" || !touched[FIELD_OF[m.kind]]);
  const find = (kind: MarkKind) => marks.find((m) => m.kind === kind);
  const when = find("when");
  const repeat = find("repeat");
  const project = find("project");
  const urgent = find("urgent");
  const priority = find("priority");
  if (!when && !repeat && !project && !urgent && !priority) return { marks, state: draft };
  const state: D = { ...draft };
  if (repeat) state.repeat = repeat.repeat ?? null;
  if (when) state.dueAt = when.at ?? null;
  else if (repeat && !draft.dueAt) state.dueAt = presetDate("tomorrow");
  if (project?.project) {
    state.projectId = project.project.id;
    state.creatingProject = false;
    state.newName = "";
  }
  if (urgent) state.urgent = true;
  if (priority) state.priority = priority.level ?? null;
  return { marks, state };
}

const LEADING_JUNK = /^[\s\-\u2013\u2014:|,.;]+/;
const TRAILING_JUNK = /[\s\-\u2013\u2014:|,;]+$/;

/** The title to store: cut stretches removed and the seams tidied. */
export function cleanTitle(title: string, marks: readonly TypedMark[]): string {
  let text = title;
  const cuts = marks
    .map((m) => m.cut)
    .filter((c): c is [number, number] => c !== null)
    .sort((a, b) => b[0] - a[0]);
  for (const [from, to] of cuts) text = text.slice(0, from) + " " + text.slice(to);
  text = text
    .replace(/\s+([,.;:!?])/g, "$1")
    .replace(/\s{2,}/g, " ")
    .replace(LEADING_JUNK, "")
    .replace(TRAILING_JUNK, "");
  const typed = title.trim();
  if (text === "") return typed;
  const first = typed.charAt(0);
  if (first !== first.toLowerCase() && first === first.toUpperCase()) text = text.charAt(0).toUpperCase() + text.slice(1);
  return text;
}
