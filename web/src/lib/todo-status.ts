// Priority and the derived status of a to-do. The status is never stored as such: it is read
// from `done`, `cancelled`, `review` and `phase`, and a custom status (`step`) only refines it.
import { collectionOf, type BuiltInStatus, type CustomStatus, type Priority, type Stamp, type Todo, type TodoList } from "./todo-list";
import { toggleTodoDone } from "./todo-completion";
import { byOrder, isLive, isObject, isTodo, mapTodos, nextOrder } from "./todo-tree";
import { reviewRecord } from "./todo-links";

export type PriorityChoice = "urgent" | Priority | "none";

export const priorityChoices: ReadonlyArray<{ value: PriorityChoice; label: string }> = [
  { value: "urgent", label: "Urgent" },
  { value: "high", label: "High" },
  { value: "medium", label: "Medium" },
  { value: "low", label: "Low" },
  { value: "none", label: "No priority" },
];

export const builtInStatuses: ReadonlyArray<{ value: BuiltInStatus; name: string }> = [
  { value: "backlog", name: "Backlog" },
  { value: "todo", name: "To do" },
  { value: "in_progress", name: "In progress" },
  { value: "in_review", name: "In review" },
  { value: "done", name: "Done" },
  { value: "cancelled", name: "Cancelled" },
];

export const STEP_PREFIX = "step:";

export function isBuiltInStatus(value: unknown): value is BuiltInStatus {
  return builtInStatuses.some((s) => s.value === value);
}

export function builtInStatusName(status: BuiltInStatus): string {
  return builtInStatuses.find((s) => s.value === status)?.name ?? "";
}

export function priorityLabel(choice: PriorityChoice): string {
  return priorityChoices.find((c) => c.value === choice)?.label ?? "";
}

export function priorityChoiceOf(todo: Pick<Todo, "urgent" | "priority">): PriorityChoice {
  if (todo.urgent) return "urgent";
  const p = todo.priority;
  return p === "high" || p === "medium" || p === "low" ? p : "none";
}

/** The fields that make `choice` the to-do's priority; urgent sits above the kept `priority`. */
export function priorityPatch(todo: Pick<Todo, "urgent" | "priority">, choice: PriorityChoice): Partial<Todo> {
  if (choice === "urgent") return todo.urgent ? {} : { urgent: true };
  const patch: Partial<Todo> = {};
  if (todo.urgent) patch.urgent = false;
  const wanted = choice === "none" ? null : choice;
  if (wanted !== (todo.priority ?? null)) patch.priority = wanted;
  return patch;
}

export function priorityText(choice: PriorityChoice): string {
  if (choice === "none") return "";
  if (choice === "urgent") return "Urgent";
  return `${priorityLabel(choice)} priority`;
}

/** A mark stamped before the to-do was created belongs to an earlier life (a repeat's original). */
function stale(at: unknown, createdAt: unknown): boolean {
  return typeof at === "string" && typeof createdAt === "string" && at < createdAt;
}

function phaseInForce(todo: Todo): BuiltInStatus | null {
  const phase = todo.phase;
  if (typeof phase !== "object" || phase === null || stale(phase.at, todo.createdAt)) return null;
  const is: unknown = phase.is;
  // A phase can only describe an open to-do; anything else is not ours and reads as none.
  return is === "backlog" || is === "todo" || is === "in_progress" || is === "in_review" ? is : null;
}

export function todoStatus(todo: Todo): BuiltInStatus {
  if (todo.done) {
    const c = todo.cancelled;
    return typeof c === "object" && c !== null && c.at === todo.completedAt ? "cancelled" : "done";
  }
  if (todo.review != null) return "in_review";
  return phaseInForce(todo) ?? "todo";
}

export function isBacklog(todo: Todo): boolean {
  return todoStatus(todo) === "backlog";
}

export function liveStatuses(doc: TodoList): CustomStatus[] {
  return collectionOf<CustomStatus>(doc, "statuses")
    .filter((s) => isObject(s) && isLive(s))
    .sort(byOrder);
}

export function customStatusOf(todo: Todo, statuses: readonly CustomStatus[]): CustomStatus | null {
  const step = todo.step;
  if (typeof step !== "object" || step === null || stale(step.at, todo.createdAt)) return null;
  const found = Array.isArray(statuses) ? statuses.find((s) => isObject(s) && s.id === step.id) : undefined;
  return found && todoStatus(todo) === found.like ? found : null;
}

export function statusPickOf(todo: Todo, statuses: readonly CustomStatus[]): string {
  const custom = customStatusOf(todo, statuses);
  return custom ? STEP_PREFIX + custom.id : todoStatus(todo);
}

export interface StatusChoice {
  pick: string;
  label: string;
  mark: BuiltInStatus;
}

export function statusChoices(statuses: readonly CustomStatus[]): StatusChoice[] {
  const custom = Array.isArray(statuses) ? statuses.filter(isObject) : [];
  const out: StatusChoice[] = [];
  for (const s of builtInStatuses) {
    out.push({ pick: s.value, label: s.name, mark: s.value });
    for (const c of custom) if (c.like === s.value) out.push({ pick: STEP_PREFIX + c.id, label: c.name, mark: c.like });
  }
  return out;
}

export function statusName(todo: Todo, statuses: readonly CustomStatus[]): string {
  return customStatusOf(todo, statuses)?.name ?? builtInStatusName(todoStatus(todo));
}

function replaceTodo(todos: Todo[], id: string, change: (todo: Todo) => Todo): Todo[] {
  let done = false;
  return mapTodos(todos, (t) => {
    if (done || t.id !== id || !isLive(t)) return t;
    done = true;
    return change(t);
  });
}

function liveTodo(todos: Todo[], id: string): Todo | undefined {
  if (!Array.isArray(todos)) return undefined;
  for (const t of todos) if (isTodo(t) && t.id === id && isLive(t)) return t;
  return undefined;
}

/**
 * Moves the live to-do to a built-in status. Done and cancelled go through the tick, so the
 * sub-tasks and a repeat follow exactly as they would for a tick; leaving them reopens it.
 * `reviewLink` undefined means "not given": in review then keeps the link it has.
 */
export function setBuiltInStatus(
  todos: Todo[],
  id: string,
  status: BuiltInStatus,
  now: string,
  stamp: Stamp,
  reviewLink?: string | null,
): Todo[] {
  const todo = liveTodo(todos, id);
  if (!todo || !isBuiltInStatus(status)) return todos;

  if (status === "done" || status === "cancelled") {
    if (todoStatus(todo) === status) return todos;
    const ticked = todo.done ? todos : toggleTodoDone(todos, id, now, stamp);
    const current = liveTodo(ticked, id) ?? todo;
    if (status === "cancelled") {
      return replaceTodo(ticked, id, (t) => stamp(t, { cancelled: { at: current.completedAt ?? now } }));
    }
    return current.cancelled != null ? replaceTodo(ticked, id, (t) => stamp(t, { cancelled: null })) : ticked;
  }

  const reopened = todo.done ? toggleTodoDone(todos, id, now, stamp) : todos;
  const current = liveTodo(reopened, id) ?? todo;
  const patch: Partial<Todo> = {};
  if (current.step != null) patch.step = null;
  if (current.cancelled != null) patch.cancelled = null;
  if (status === "in_review") {
    const link = reviewLink !== undefined ? reviewLink : (current.review?.url ?? null);
    if (!(current.review != null && (current.review.url ?? null) === link)) {
      patch.review = reviewRecord(current, link, now);
    }
  } else {
    if (current.review != null) patch.review = null;
    const wanted = status === "todo" ? null : status;
    if (wanted !== phaseInForce(current)) {
      patch.phase = wanted === null ? null : { is: wanted as "backlog" | "in_progress", at: now };
    }
  }
  if (Object.keys(patch).length === 0) return reopened;
  return replaceTodo(reopened, id, (t) => stamp(t, patch));
}

/** `pick` is a built-in status or "step:" and a custom status id. */
export function setTodoStatus(
  todos: Todo[],
  id: string,
  pick: string,
  statuses: readonly CustomStatus[],
  now: string,
  stamp: Stamp,
  reviewLink?: string | null,
): Todo[] {
  if (typeof pick !== "string") return todos;
  if (!pick.startsWith(STEP_PREFIX)) return setBuiltInStatus(todos, id, pick as BuiltInStatus, now, stamp, reviewLink);

  const stepId = pick.slice(STEP_PREFIX.length);
  const custom = Array.isArray(statuses) ? statuses.find((s) => isObject(s) && s.id === stepId) : undefined;
  const todo = liveTodo(todos, id);
  if (!custom || !todo) return todos;
  if (customStatusOf(todo, statuses)?.id === custom.id) return todos;
  const moved = setBuiltInStatus(todos, id, custom.like, now, stamp);
  return replaceTodo(moved, id, (t) => stamp(t, { step: { id: custom.id, at: now } }));
}

const BLANKS = /\s+/g;

export function newCustomStatus(
  live: readonly CustomStatus[],
  name: string,
  like: BuiltInStatus,
  id: string,
  now: string,
): CustomStatus | null {
  if (typeof name !== "string") return null;
  // Cut by code point so a name never ends in half an emoji, then drop a blank left at the cut.
  const cleaned = Array.from(name.trim().replace(BLANKS, " ")).slice(0, 32).join("").trimEnd();
  if (cleaned === "") return null;
  const key = cleaned.toLowerCase();
  const statuses = Array.isArray(live) ? live.filter(isObject) : [];
  if (statuses.some((s) => typeof s.name === "string" && s.name.toLowerCase() === key)) return null;
  if (builtInStatuses.some((s) => s.name.toLowerCase() === key)) return null;
  return { id, name: cleaned, like, order: nextOrder(statuses), updatedAt: now };
}
