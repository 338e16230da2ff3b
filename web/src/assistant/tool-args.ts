// Reading a model's tool arguments. Models send odd things (numbers for names, objects for
// dates, null for "not given"), so every reader checks the type itself and answers with its
// own sentence; nothing here throws anything but a ToolError.
import { collectionOf, repeatChoices, type Project, type Repeat, type Todo, type TodoList, type BuiltInStatus } from "../lib/todo-list";
import { byOrder, isLive, isObject, isTodo, normaliseLink, type PriorityChoice } from "../lib/todo-rules";
import { priorityValues } from "./tool-definitions";
import { daysInMonth, utcMs, zonedInstant } from "./zone";

export class ToolError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ToolError";
  }
}

export type Args = Record<string, unknown>;

/** A value written as text for a message: strings as they are, anything else as JSON. */
function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value === undefined) return "";
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

function cleanWord(value: unknown): string | null {
  return typeof value === "string" ? value.trim().toLowerCase() : null;
}

export function argTitle(value: unknown): string {
  const title = typeof value === "string" ? value.trim() : "";
  if (title === "") throw new ToolError("A task needs a title.");
  return title;
}

/** The live to-do with that id. Ids come from the open tasks list the request carries. */
export function argTask(list: TodoList, value: unknown): Todo {
  if (typeof value === "string") {
    for (const t of collectionOf<Todo>(list, "todos")) if (isTodo(t) && t.id === value && isLive(t)) return t;
  }
  throw new ToolError(`No task with id "${asText(value)}". Use an id from the open tasks list.`);
}

export function liveProjects(list: TodoList): Project[] {
  return collectionOf<Project>(list, "projects")
    .filter((p) => isObject(p) && isLive(p))
    .sort(byOrder);
}

const NO_PROJECT = new Set(["none", "no project", "unfiled", "inbox"]);

/** The project named, or null for the words that mean none. */
export function argProject(list: TodoList, value: unknown): Project | null {
  const name = typeof value === "string" ? value.trim() : "";
  if (name === "") throw new ToolError("Name a project.");
  if (NO_PROJECT.has(name.toLowerCase())) return null;
  const projects = liveProjects(list);
  const key = name.toLowerCase();
  const found =
    projects.find((p) => p.id === name) ?? projects.find((p) => typeof p.name === "string" && p.name.toLowerCase() === key);
  if (found) return found;
  if (projects.length === 0) {
    throw new ToolError(`There are no projects yet. Use create_project to make "${name}".`);
  }
  const known = projects.map((p) => (typeof p.name === "string" ? p.name : "")).join(", ");
  throw new ToolError(`There's no project called "${name}". Projects: ${known}. Use create_project to make a new one.`);
}

export function argPriority(value: unknown): PriorityChoice {
  const word = cleanWord(value);
  if (word !== null && (priorityValues as readonly string[]).includes(word)) return word as PriorityChoice;
  throw new ToolError("`priority` is one of: urgent, high, medium, low, none.");
}

const STATUSES: readonly BuiltInStatus[] = ["backlog", "todo", "in_progress", "in_review", "done", "cancelled"];

/** Also "done", which the schemas don't offer but the demonstrations send. */
export function argStatus(value: unknown): BuiltInStatus {
  const word = cleanWord(value);
  if (word !== null && (STATUSES as readonly string[]).includes(word)) return word as BuiltInStatus;
  throw new ToolError("`status` is one of: backlog, todo, in_progress, in_review, cancelled.");
}

/** undefined: no repeat given; null: "never". */
export function argRepeat(value: unknown): Repeat | null | undefined {
  if (value === undefined || value === "") return undefined;
  const word = cleanWord(value);
  if (word === "") return undefined;
  const found = word === null ? undefined : repeatChoices.find((c) => c.value === word);
  if (!found) throw new ToolError("`repeat` is one of: never, daily, weekly, fortnightly, monthly, yearly.");
  return found.repeat ? { ...found.repeat } : null;
}

/** Trimmed names, empty ones and later repeats (ignoring case) left out. */
export function argLabelNames(value: unknown, key: "labels" | "add_labels" | "remove_labels"): string[] {
  if (!Array.isArray(value)) throw new ToolError(`\`${key}\` is a list of label names.`);
  const seen = new Set<string>();
  const out: string[] = [];
  for (const item of value) {
    const name = typeof item === "string" ? item.trim() : "";
    if (name === "" || seen.has(name.toLowerCase())) continue;
    seen.add(name.toLowerCase());
    out.push(name);
  }
  return out;
}

/** undefined: not given; null: clear it. */
export function argReviewLink(value: unknown): string | null | undefined {
  if (value === undefined) return undefined;
  const link = typeof value === "string" ? normaliseLink(value) : undefined;
  if (link === undefined) throw new ToolError("`review_link` should be a link, like https://….");
  return link;
}

const CLEARS = new Set(["", "none", "null", "never"]);
const ABSOLUTE = /^(\d{4})-(\d{2})-(\d{2})T(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?(Z|[+-]\d{2}:?\d{2})$/;
const LOCAL = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{1,2}):(\d{2})(?::\d{2}(?:\.\d+)?)?)?$/;

function realDate(year: number, month: number, day: number): boolean {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

/**
 * undefined: no due given; null: clear it; else ISO-8601 UTC text. Both forms are read by our
 * own pattern and range check rather than the engine's date parser, which rolls 2026-02-30
 * over into March in one engine and refuses it in another.
 */
export function argDue(value: unknown, tz: string): string | null | undefined {
  if (value === undefined) return undefined;
  if (typeof value !== "string") throw new ToolError("`due` must be a string like 2026-10-28T15:00.");
  const text = value.trim();
  if (CLEARS.has(text.toLowerCase())) return null;
  const notReal = () => new ToolError(`"${text}" isn't a real date.`);

  const abs = ABSOLUTE.exec(text);
  if (abs) {
    const [year, month, day, hour, minute] = abs.slice(1, 6).map(Number);
    const second = abs[6] ? Number(abs[6]) : 0;
    const ms = abs[7] ? Number(abs[7].slice(0, 3).padEnd(3, "0")) : 0;
    let offset = 0;
    if (abs[8] !== "Z") {
      const digits = abs[8].replace(":", "");
      const oh = Number(digits.slice(1, 3));
      const om = Number(digits.slice(3, 5));
      if (oh > 23 || om > 59) throw notReal();
      offset = (digits[0] === "-" ? -1 : 1) * (oh * 60 + om) * 60_000;
    }
    if (!realDate(year, month, day) || hour > 23 || minute > 59 || second > 59) throw notReal();
    return new Date(utcMs(year, month, day, hour, minute, second, ms) - offset).toISOString();
  }

  const local = LOCAL.exec(text);
  if (!local) {
    throw new ToolError(
      `Couldn't read "${text}" as a date. Send a local date-time like 2026-10-28T15:00 (${tz}), or a date like 2026-10-28.`,
    );
  }
  const [year, month, day] = local.slice(1, 4).map(Number);
  const hour = local[4] === undefined ? 9 : Number(local[4]);
  const minute = local[5] === undefined ? 0 : Number(local[5]);
  if (!realDate(year, month, day) || hour > 23 || minute > 59) throw notReal();
  return zonedInstant(year, month, day, hour, minute, tz).toISOString();
}
