// What each tool call does to a task list. Executors work on whatever list they are given
// (the review runs them on a draft, keeping runs them again on the stored list) and build new
// arrays and records, so the list they were handed never changes. Records they write carry the
// request's time, not the time the user kept the change.
import { collectionOf, newId, projectPalette, type Label, type Project, type Repeat, type Todo, type TodoList } from "../lib/todo-list";
import {
  deleteWithSubtasks,
  findLabelByName,
  isObject,
  isTodo,
  liveLabelIds,
  liveLabels,
  liveParentOf,
  liveStatuses,
  mapTodos,
  moveToProject,
  nextOrder,
  nextSubtaskOrder,
  priorityPatch,
  repeatOf,
  reviewRecord,
  setTodoStatus,
  todoStatus,
  toggleTodoDone,
  type PriorityChoice,
} from "../lib/todo-rules";
import {
  ToolError,
  argDue,
  argLabelNames,
  argPriority,
  argProject,
  argRepeat,
  argReviewLink,
  argStatus,
  argTask,
  argTitle,
  liveProjects,
  type Args,
} from "./tool-args";
import { colourValues, type ToolName } from "./tool-definitions";
import { addDays, daysInMonth, zoneDate, zoneParts, zonedInstant, type CivilDate } from "./zone";

export interface ToolContext {
  now: string;
  tz: string;
  /** Ids for new records; a fresh random id each time when not given. */
  newId?: () => string;
}

export type ToolExecutor = (list: TodoList, args: Args, context: ToolContext) => TodoList;

const MAX_STEPS = 600;

/** Copy, patch, and stamp with the request time. */
function stampAt(now: string) {
  return <T extends object>(record: T, patch: Partial<T>): T => ({ ...record, ...patch, updatedAt: now });
}

function idSource(context: ToolContext): () => string {
  return typeof context.newId === "function" ? context.newId : newId;
}

function given(args: Args, key: string): boolean {
  return args[key] !== undefined;
}

function withTodos(list: TodoList, todos: Todo[]): TodoList {
  return todos === list.todos ? list : { ...list, todos };
}

/** Tomorrow in the request's zone, 09:00 there. */
export function tomorrowAtNine(context: Pick<ToolContext, "now" | "tz">): string {
  const d = addDays(zoneDate(context.now, context.tz), 1);
  return zonedInstant(d.year, d.month, d.day, 9, 0, context.tz).toISOString();
}

/**
 * The next due time of a repeat after the request time, stepped on the wall clock of the
 * request's zone and counted from the old due each time (so month ends don't drift). After
 * 600 steps without passing now, the old due stays.
 */
export function nextDueInZone(due: string, repeat: Repeat, context: Pick<ToolContext, "now" | "tz">): string {
  const { tz, now } = context;
  const p = zoneParts(due, tz);
  for (let k = 1; k <= MAX_STEPS; k++) {
    const step = repeat.every * k;
    let date: CivilDate;
    if (repeat.unit === "day" || repeat.unit === "week") {
      date = addDays(p, repeat.unit === "week" ? step * 7 : step);
    } else {
      const months = repeat.unit === "year" ? step * 12 : step;
      const index = p.month - 1 + months;
      const year = p.year + Math.floor(index / 12);
      const month = (((index % 12) + 12) % 12) + 1;
      date = { year, month, day: Math.min(p.day, daysInMonth(year, month)) };
    }
    const candidate = zonedInstant(date.year, date.month, date.day, p.hour, p.minute, tz).toISOString();
    if (candidate > now) return candidate;
  }
  return due;
}

/** The ids of the named labels, making the missing ones; later names see the ones made before them. */
export function ensureLabels(
  list: TodoList,
  names: readonly string[],
  context: ToolContext,
): { list: TodoList; ids: string[]; created: string[] } {
  const make = idSource(context);
  const live = liveLabels(list);
  const added: Label[] = [];
  const ids: string[] = [];
  const created: string[] = [];
  for (const raw of names) {
    const name = raw.trim();
    const found = findLabelByName(live, name);
    if (found) {
      if (!ids.includes(found.id)) ids.push(found.id);
      continue;
    }
    const label: Label = {
      id: make(),
      name,
      color: projectPalette[(live.length * 7 + 11) % projectPalette.length].key,
      order: nextOrder(live),
      updatedAt: context.now,
    };
    live.push(label);
    added.push(label);
    ids.push(label.id);
    created.push(name);
  }
  const next = added.length > 0 ? { ...list, labels: [...collectionOf<Label>(list, "labels"), ...added] } : list;
  return { list: next, ids, created };
}

function noteOf(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : null;
}

function sameRepeat(a: unknown, b: unknown): boolean {
  return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
}

const addTask: ToolExecutor = (list, args, context) => {
  const { now } = context;
  const make = idSource(context);
  const title = argTitle(args.title);
  let dueAt = given(args, "due") ? (argDue(args.due, context.tz) ?? null) : null;
  const repeat = argRepeat(args.repeat) ?? null;
  if (repeat && !dueAt) dueAt = tomorrowAtNine(context);

  const todos = collectionOf<Todo>(list, "todos");
  let parent: Todo | null = null;
  if (given(args, "parent_id")) {
    parent = argTask(list, args.parent_id);
    const grand = liveParentOf(todos, parent);
    if (grand) {
      throw new ToolError(
        `"${parent.title}" is itself a sub-task, and sub-tasks go one level deep. Add it under "${grand.title}" (id ${grand.id}) instead.`,
      );
    }
  }

  let projectId: string | null = null;
  if (parent) projectId = parent.projectId ?? null;
  else if (given(args, "project")) projectId = argProject(list, args.project)?.id ?? null;

  const priority: PriorityChoice = given(args, "priority") ? argPriority(args.priority) : args.urgent === true ? "urgent" : "none";

  let order: number;
  if (parent) order = nextSubtaskOrder(todos, parent.id);
  else {
    let lowest = 0;
    for (const t of todos) if (isTodo(t) && typeof t.order === "number" && Number.isFinite(t.order) && t.order < lowest) lowest = t.order;
    order = lowest - 1;
  }

  const todo: Todo = {
    id: make(),
    title,
    projectId,
    parentId: parent ? parent.id : null,
    urgent: priority === "urgent",
    priority: priority === "urgent" || priority === "none" ? null : priority,
    dueAt,
    repeat,
    note: noteOf(args.note),
    done: false,
    completedAt: null,
    order,
    createdAt: now,
    updatedAt: now,
  };

  const subtaskTitles = Array.isArray(args.subtasks)
    ? args.subtasks.map((s) => (typeof s === "string" ? s.trim() : "")).filter((s) => s !== "")
    : [];
  if (subtaskTitles.length > 0 && parent) {
    throw new ToolError("A sub-task can't have sub-tasks of its own — leave out `subtasks` or `parent_id`.");
  }
  const subtasks: Todo[] = subtaskTitles.map((subTitle, i) => ({
    id: make(),
    title: subTitle,
    projectId,
    parentId: todo.id,
    urgent: false,
    dueAt: null,
    done: false,
    completedAt: null,
    order: i,
    createdAt: now,
    updatedAt: now,
  }));

  let next = list;
  if (given(args, "labels")) {
    const ensured = ensureLabels(list, argLabelNames(args.labels, "labels"), context);
    next = ensured.list;
    if (ensured.ids.length > 0) todo.labels = ensured.ids;
  }

  let nextTodos = [todo, ...subtasks, ...todos];
  if (given(args, "status")) {
    const status = argStatus(args.status);
    const link = argReviewLink(args.review_link);
    nextTodos = setTodoStatus(nextTodos, todo.id, status, liveStatuses(next), now, stampAt(now), link);
  }
  return { ...next, todos: nextTodos };
};

const updateTask: ToolExecutor = (list, args, context) => {
  const { now } = context;
  const stamp = stampAt(now);
  const todo = argTask(list, args.id);
  const patch: Partial<Todo> = {};

  if (given(args, "title")) {
    const title = argTitle(args.title);
    if (title !== todo.title) patch.title = title;
  }
  if (given(args, "priority")) Object.assign(patch, priorityPatch(todo, argPriority(args.priority)));
  else if (given(args, "urgent") && (args.urgent === true) !== (todo.urgent === true)) patch.urgent = args.urgent === true;

  if (given(args, "note")) {
    const note = noteOf(args.note);
    if (note !== (todo.note ?? null)) patch.note = note;
  }
  if (given(args, "due")) {
    const due = argDue(args.due, context.tz) ?? null;
    if (due !== (todo.dueAt ?? null)) patch.dueAt = due;
    if (due === null && todo.repeat != null) patch.repeat = null;
  }
  if (given(args, "repeat")) {
    const repeat = argRepeat(args.repeat);
    if (repeat !== undefined) {
      if (!sameRepeat(repeat, todo.repeat)) patch.repeat = repeat;
      else delete patch.repeat;
      const patchedDue = "dueAt" in patch ? patch.dueAt : null;
      if (repeat && !patchedDue && !todo.dueAt) patch.dueAt = tomorrowAtNine(context);
    }
  }

  const link = argReviewLink(args.review_link);
  let target = given(args, "status") ? argStatus(args.status) : null;
  if (target === null && args.in_review === true) target = "in_review";
  else if (target === null && args.in_review === false && todo.review != null) target = "in_progress";
  if (target === null && link !== undefined && (todo.review != null || link !== null)) {
    if (!(todo.review != null && (todo.review.url ?? null) === link)) patch.review = reviewRecord(todo, link, now);
  }
  if (target !== null && target === todoStatus(todo) && !(target === "in_review" && link !== undefined)) target = null;

  let next = list;
  if (given(args, "add_labels") || given(args, "remove_labels")) {
    const adds = given(args, "add_labels") ? argLabelNames(args.add_labels, "add_labels") : [];
    const removes = given(args, "remove_labels") ? argLabelNames(args.remove_labels, "remove_labels") : [];
    let ids = liveLabelIds(liveLabels(list), todo.labels);
    if (adds.length > 0) {
      const ensured = ensureLabels(list, adds, context);
      next = ensured.list;
      for (const id of ensured.ids) if (!ids.includes(id)) ids = [...ids, id];
    }
    if (removes.length > 0) {
      const live = liveLabels(next);
      const gone = new Set(removes.map((n) => findLabelByName(live, n)?.id).filter((id): id is string => id !== undefined));
      ids = ids.filter((id) => !gone.has(id));
    }
    const stored = Array.isArray(todo.labels) ? todo.labels : [];
    if (ids.length !== stored.length || ids.some((id, i) => id !== stored[i])) patch.labels = ids;
  }

  const moveTo = given(args, "project") ? (argProject(list, args.project)?.id ?? null) : undefined;

  const todos = collectionOf<Todo>(list, "todos");
  let nextTodos = todos;
  if (Object.keys(patch).length > 0) {
    let done = false;
    nextTodos = mapTodos(nextTodos, (t) => {
      if (done || t !== todo) return t;
      done = true;
      return stamp(t, patch);
    });
  }
  if (moveTo !== undefined && moveTo !== (todo.projectId ?? null)) nextTodos = moveToProject(nextTodos, todo.id, moveTo, stamp);
  if (target !== null) nextTodos = setTodoStatus(nextTodos, todo.id, target, liveStatuses(next), now, stamp, link);

  // Nothing changed: the list as it was, labels made on the way included.
  if (nextTodos === todos) return list;
  return { ...next, todos: nextTodos };
};

const completeTask: ToolExecutor = (list, args, context) => {
  const todo = argTask(list, args.id);
  const wanted = args.done === undefined || args.done === true;
  if ((todo.done === true) === wanted) return list;
  const todos = collectionOf<Todo>(list, "todos");
  let next = toggleTodoDone(todos, todo.id, context.now, stampAt(context.now));
  const repeat = repeatOf(todo);
  if (wanted && repeat && typeof todo.dueAt === "string" && todo.dueAt !== "") {
    const known = new Set(todos.filter(isTodo).map((t) => t.id));
    const copy = next.find((t) => isTodo(t) && !known.has(t.id) && !t.parentId);
    if (copy) {
      const dueAt = nextDueInZone(todo.dueAt, repeat, context);
      next = next.map((t) => (t === copy ? { ...t, dueAt } : t));
    }
  }
  return withTodos(list, next);
};

const deleteTask: ToolExecutor = (list, args, context) => {
  const todo = argTask(list, args.id);
  return withTodos(list, deleteWithSubtasks(collectionOf<Todo>(list, "todos"), todo.id, context.now, stampAt(context.now)));
};

const createProject: ToolExecutor = (list, args, context) => {
  const name = typeof args.name === "string" ? args.name.trim() : "";
  if (name === "") throw new ToolError("A project needs a name.");
  const live = liveProjects(list);
  if (live.some((p) => typeof p.name === "string" && p.name.toLowerCase() === name.toLowerCase())) {
    throw new ToolError(`There's already a project called "${name}".`);
  }
  let color: string = projectPalette[(live.length * 5 + 9) % projectPalette.length].key;
  if (given(args, "color")) {
    const key = typeof args.color === "string" ? args.color.trim().toLowerCase() : "";
    if (!(colourValues as readonly string[]).includes(key)) {
      throw new ToolError(`\`color\` is one of: ${colourValues.join(", ")}.`);
    }
    color = key;
  }
  const projects = collectionOf<Project>(list, "projects");
  const project: Project = {
    id: idSource(context)(),
    name,
    description: noteOf(args.description),
    color,
    order: projects.length,
    updatedAt: context.now,
  };
  return { ...list, projects: [...projects, project] };
};

function withoutNulls(input: Record<string, unknown>): Args {
  const out: Args = {};
  for (const [key, value] of Object.entries(input)) if (value !== null) out[key] = value;
  return out;
}

/**
 * Null stands for "not given"; a call given anything but an object fails as a whole. Anything
 * other than a ToolError from inside is a fault of ours, not the model's: it becomes a plain
 * refusal too, so a proposal never takes the review down with it.
 */
function guarded(run: ToolExecutor): ToolExecutor {
  return (list, input, context) => {
    if (!isObject(input)) throw new ToolError("That change came without its details.");
    try {
      return run(list, withoutNulls(input as Record<string, unknown>), context);
    } catch (error) {
      if (error instanceof ToolError) throw error;
      console.error("[quorbel] a tool failed:", error instanceof Error ? error.message : String(error));
      throw new ToolError("Quorbel couldn't make that change.");
    }
  };
}

export const toolExecutors: Record<ToolName, ToolExecutor> = {
  add_task: guarded(addTask),
  update_task: guarded(updateTask),
  complete_task: guarded(completeTask),
  delete_task: guarded(deleteTask),
  create_project: guarded(createProject),
};

export { ToolError };
