// The task list document: one JSON object holding every record the user keeps.
// Plain data and small helpers only; the rules that change records live beside it.

export interface RecordBase {
  id: string;
  /** ISO time of the last change; absent only on records nobody has changed yet (the sample). */
  updatedAt?: string;
  deleted?: boolean;
}

export type Priority = "high" | "medium" | "low";
export type BuiltInStatus = "backlog" | "todo" | "in_progress" | "in_review" | "done" | "cancelled";
export type RepeatUnit = "day" | "week" | "month" | "year";

export interface Repeat {
  every: number;
  unit: RepeatUnit;
}

export interface Attachment {
  id: string;
  url: string;
  name: string | null;
  addedAt: string;
  file?: { id: string; size: number; type: string };
}

export interface TodoSource {
  app: "linear" | "asana" | "jira";
  id: string;
  key?: string;
  url: string;
  status: BuiltInStatus;
  /** Jira only: the site the issue lives on (issue ids are unique within one site). */
  site?: string;
}

export interface TodoReview {
  at: string;
  url: string | null;
}

export interface TodoPhase {
  is: "backlog" | "in_progress";
  at: string;
}

export interface TodoStep {
  id: string;
  at: string;
}

export interface Todo extends RecordBase {
  title: string;
  projectId: string | null;
  parentId: string | null;
  sectionId?: string | null;
  order: number;
  done: boolean;
  completedAt: string | null;
  urgent: boolean;
  priority?: Priority | null;
  dueAt: string | null;
  startAt?: string | null;
  estimate?: number | null;
  repeat?: Repeat | null;
  note?: string | null;
  labels?: string[];
  attachments?: Attachment[];
  review?: TodoReview | null;
  phase?: TodoPhase | null;
  step?: TodoStep | null;
  cancelled?: { at: string } | null;
  source?: TodoSource;
  createdAt: string;
  deletedAt?: string | null;
}

export interface Project extends RecordBase {
  name: string;
  description?: string | null;
  color: string;
  order: number;
}

export interface Label extends RecordBase {
  name: string;
  color: string;
  order: number;
}

export interface Section extends RecordBase {
  projectId: string;
  name: string;
  order: number;
}

export interface CustomStatus extends RecordBase {
  name: string;
  like: BuiltInStatus;
  order: number;
}

export type ActivityKind = "comment" | "status" | "priority" | "due" | "project" | "labels";

export interface ActivityEntry extends RecordBase {
  todoId: string;
  at: string;
  kind: ActivityKind;
  text?: string;
  from?: string | null;
  to?: string | null;
  added?: string[];
  removed?: string[];
  via?: string;
  by?: string;
}

export interface Share extends RecordBase {
  kind: "project" | "todo";
  targetId: string;
  key: string;
  url: string;
  me: string;
  owner?: boolean;
}

export interface Member extends RecordBase {
  shareId: string;
  name: string;
  joinedAt: string;
  owner?: boolean;
}

export interface TodoList {
  version: number;
  todos: Todo[];
  projects: Project[];
  labels?: Label[];
  sections?: Section[];
  statuses?: CustomStatus[];
  entries?: ActivityEntry[];
  shares?: Share[];
  members?: Member[];
  /** Keys written by other versions are carried along untouched. */
  [key: string]: unknown;
}

/** The way every rule changes a record: copy, apply the fields, stamp the time. */
export type Stamp = <T extends object>(record: T, fields: Partial<T>) => T;

export function emptyTodoList(): TodoList {
  return { version: 1, todos: [], projects: [] };
}

function hex(bytes: Uint8Array): string {
  let out = "";
  for (const b of bytes) out += b.toString(16).padStart(2, "0");
  return out;
}

function randomBytes(n: number): Uint8Array {
  const bytes = new Uint8Array(n);
  const c = globalThis.crypto;
  if (c && typeof c.getRandomValues === "function") {
    c.getRandomValues(bytes);
  } else {
    for (let i = 0; i < n; i++) bytes[i] = Math.floor(Math.random() * 256);
  }
  return bytes;
}

/** A version-4 UUID, built by hand where the platform has no generator (plain http pages). */
export function newId(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === "function") return c.randomUUID();
  const b = randomBytes(16);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = hex(b);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

export function nowIso(): string {
  return new Date().toISOString();
}

export const stampRecord: Stamp = (record, fields) => ({ ...record, ...fields, updatedAt: nowIso() });

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The document's array under `key`; an empty one when it is missing or not an array. */
export function collectionOf<T>(doc: TodoList, key: string): T[] {
  const list = isPlainObject(doc) ? doc[key] : undefined;
  return Array.isArray(list) ? (list as T[]) : [];
}

/** A value counts as a document only with array `todos` and `projects`. */
export function isTodoList(value: unknown): value is TodoList {
  return isPlainObject(value) && Array.isArray(value.todos) && Array.isArray(value.projects);
}

export function normaliseTodoList(value: unknown): TodoList | null {
  return isTodoList(value) ? { ...value, version: 1 } : null;
}

export const projectPalette = [
  { key: "red", name: "Red" },
  { key: "orange", name: "Orange" },
  { key: "peach", name: "Peach" },
  { key: "yellow", name: "Yellow" },
  { key: "lime", name: "Lime" },
  { key: "emerald", name: "Emerald" },
  { key: "teal", name: "Teal" },
  { key: "cyan", name: "Cyan" },
  { key: "sky", name: "Sky" },
  { key: "blue", name: "Blue" },
  { key: "indigo", name: "Indigo" },
  { key: "violet", name: "Violet" },
  { key: "purple", name: "Purple" },
  { key: "fuchsia", name: "Fuchsia" },
  { key: "pink", name: "Pink" },
  { key: "slate", name: "Slate" },
] as const;

export type PaletteKey = (typeof projectPalette)[number]["key"];

export function projectColour(key: string): string {
  return `var(--project-${key})`;
}

export type RepeatChoice = "never" | "daily" | "weekly" | "fortnightly" | "monthly" | "yearly";

export const repeatChoices: ReadonlyArray<{ value: RepeatChoice; label: string; repeat: Repeat | null }> = [
  { value: "never", label: "Never", repeat: null },
  { value: "daily", label: "Daily", repeat: { every: 1, unit: "day" } },
  { value: "weekly", label: "Weekly", repeat: { every: 1, unit: "week" } },
  { value: "fortnightly", label: "Every 2 weeks", repeat: { every: 2, unit: "week" } },
  { value: "monthly", label: "Monthly", repeat: { every: 1, unit: "month" } },
  { value: "yearly", label: "Yearly", repeat: { every: 1, unit: "year" } },
];

function choiceFor(repeat: Repeat | null | undefined) {
  if (repeat && typeof repeat === "object") {
    for (const choice of repeatChoices) {
      if (choice.repeat && choice.repeat.every === repeat.every && choice.repeat.unit === repeat.unit) return choice;
    }
  }
  return repeatChoices[0];
}

export function repeatChoiceOf(repeat: Repeat | null | undefined): RepeatChoice {
  return choiceFor(repeat).value;
}

export function repeatLabel(repeat: Repeat | null | undefined): string {
  return choiceFor(repeat).label;
}
