// Which reminders the notification centre should hold for the list, and what to change so it
// does. Pure: the hook in use-reminder-sync.ts feeds it the native side's answers.
import type { Project, Todo } from "../lib/todo-list";

export const reminderPrefix = "quorbel:";
/** The centre holds a notification for at most this many of the nearest due times. */
export const REMINDER_LIMIT = 64;

export interface ReminderContent {
  title: string;
  body: string;
  repeating: boolean;
}

type Dated = Pick<Todo, "id" | "dueAt">;

/** "quorbel:<to-do id>:<dueAt as stored>": a changed due time is a new identifier. */
export function reminderId(todo: Dated): string {
  return `${reminderPrefix}${todo.id}:${todo.dueAt ?? ""}`;
}

/** The to-do id inside a reminder identifier; null for anything else (test notifications). */
export function todoIdOfReminder(identifier: string): string | null {
  if (!identifier.startsWith(reminderPrefix)) return null;
  const rest = identifier.slice(reminderPrefix.length);
  const colon = rest.indexOf(":");
  return colon < 0 ? rest : rest.slice(0, colon);
}

/** The due time in ms, or null when there is none or it does not read as a time. */
export function dueTimeOf(todo: Pick<Todo, "dueAt">): number | null {
  if (typeof todo.dueAt !== "string" || todo.dueAt === "") return null;
  const ms = Date.parse(todo.dueAt);
  return Number.isFinite(ms) ? ms : null;
}

const isLive = (record: { deleted?: boolean }) => record.deleted !== true;

// Lookups built once per pass, so a thousand to-dos cost a thousand steps, not a million.
interface Lookup {
  todo(id: string): Todo | undefined;
  project(id: string): Project | undefined;
}

function lookupOf(todos: readonly Todo[], projects: readonly Project[]): Lookup {
  let todoMap: Map<string, Todo> | undefined;
  let projectMap: Map<string, Project> | undefined;
  return {
    todo(id) {
      todoMap ??= new Map(todos.map((t) => [t.id, t]));
      return todoMap.get(id);
    },
    project(id) {
      projectMap ??= new Map(projects.map((p) => [p.id, p]));
      return projectMap.get(id);
    },
  };
}

function contentWith(todo: Todo, lookup: Lookup): ReminderContent {
  const parts: string[] = [];
  // The parent counts while it is live and itself top level, as sub-tasks go one level deep.
  if (typeof todo.parentId === "string" && todo.parentId !== "") {
    const parent = lookup.todo(todo.parentId);
    if (parent && isLive(parent) && !parent.parentId && parent.title) parts.push(parent.title);
  }
  if (typeof todo.projectId === "string" && todo.projectId !== "") {
    const project = lookup.project(todo.projectId);
    if (project && isLive(project) && project.name) parts.push(project.name);
  }
  return { title: todo.title, body: parts.join(" · "), repeating: todo.repeat != null };
}

/** Title, "<parent> · <project>" (whichever exists) and whether the to-do repeats. */
export function reminderContent(todo: Todo, todos: readonly Todo[], projects: readonly Project[]): ReminderContent {
  return contentWith(todo, lookupOf(todos, projects));
}

/** The content as the told map keeps it. */
export function contentText(content: ReminderContent): string {
  return JSON.stringify({ title: content.title, body: content.body, repeating: content.repeating });
}

/** Open to-dos due strictly after `now`, earliest first (ties keep list order), at most 64. */
export function wantedReminders(todos: readonly Todo[], now: number): Todo[] {
  const due: { todo: Todo; at: number }[] = [];
  for (const todo of todos) {
    if (todo.done || !isLive(todo)) continue;
    const at = dueTimeOf(todo);
    if (at !== null && at > now) due.push({ todo, at });
  }
  due.sort((a, b) => a.at - b.at);
  return due.slice(0, REMINDER_LIMIT).map((d) => d.todo);
}

/**
 * What keys a sync run: every open to-do with a due time, as id, due text and content. Notes,
 * labels and the rest leave it unchanged, so editing them calls nothing native.
 */
export function reminderSignature(todos: readonly Todo[], projects: readonly Project[]): string {
  const lookup = lookupOf(todos, projects);
  const parts: string[] = [];
  for (const todo of todos) {
    if (todo.done || !isLive(todo) || todo.dueAt == null || todo.dueAt === "") continue;
    parts.push(`${todo.id}:${todo.dueAt}:${contentText(contentWith(todo, lookup))}`);
  }
  return parts.sort().join("|");
}

export interface ReminderDiffInput {
  todos: readonly Todo[];
  projects: readonly Project[];
  pending: readonly string[];
  delivered: readonly string[];
  /** Identifier → content text of each reminder this page scheduled. */
  told: ReadonlyMap<string, string>;
  now: number;
}

export interface ReminderDiff {
  cancel: string[];
  withdraw: string[];
  arm: Todo[];
}

export function diffReminders({ todos, projects, pending, delivered, told, now }: ReminderDiffInput): ReminderDiff {
  const lookup = lookupOf(todos, projects);
  const wanted = wantedReminders(todos, now);
  const wantedIds = new Set(wanted.map(reminderId));
  const current = (identifier: string): Todo | undefined => {
    const id = todoIdOfReminder(identifier);
    return id === null ? undefined : lookup.todo(id);
  };

  // A reminder whose time has just come is still pending while the watcher holds it (until its
  // next pass): the centre is about to deliver it, so it stays.
  const comingDue = (identifier: string): boolean => {
    const todo = current(identifier);
    if (!todo || !isLive(todo) || todo.done || reminderId(todo) !== identifier) return false;
    const at = dueTimeOf(todo);
    return at !== null && at <= now;
  };
  const cancel = pending.filter((id) => id.startsWith(reminderPrefix) && !wantedIds.has(id) && !comingDue(id));

  const withdraw = delivered.filter((id) => {
    if (todoIdOfReminder(id) === null) return false;
    const todo = current(id);
    return !todo || todo.done || !isLive(todo) || reminderId(todo) !== id;
  });

  const pendingIds = new Set(pending);
  const arm = wanted.filter((todo) => {
    const id = reminderId(todo);
    return !pendingIds.has(id) || told.get(id) !== contentText(contentWith(todo, lookup));
  });
  return { cancel, withdraw, arm };
}
