// A model's answer as a proposal: its tool calls run on a draft of the list, an account of
// what each would change, the preview of the calls left ticked, keeping them with a record of
// how to take them back, and taking them back. All of it is pure computation on documents.
import { collectionOf, newId, type Label, type Project, type Todo, type TodoList } from "../lib/todo-list";
import { isLive, isTodo, priorityChoiceOf, todoStatus } from "../lib/todo-rules";
import { ToolError } from "./tool-args";
import { isOfferedTool } from "./tool-definitions";
import { toolExecutors } from "./tools";

export interface AssistantOp {
  id: string;
  tool: string;
  input?: unknown;
  /** Present when the call's arguments did not arrive as valid JSON. */
  error?: string;
}

export type ChangeKind = "added" | "changed" | "completed" | "reopened" | "deleted";
export type ChangeField = "title" | "project" | "priority" | "labels" | "due" | "repeat" | "note" | "status" | "review";

export interface ProposalChange {
  kind: ChangeKind;
  before?: Todo;
  after: Todo;
  fields: ChangeField[];
}

export interface OpOutcome {
  op: AssistantOp;
  ok: boolean;
  error?: string;
  subject?: ProposalChange;
  changes: ProposalChange[];
  projects: Project[];
  labels: Label[];
}

export interface Proposal {
  draft: TodoList;
  outcomes: OpOutcome[];
  changes: Map<string, ProposalChange>;
  keepable: number;
}

export interface UndoBatch {
  at: string;
  /** The record before keeping, or null for a to-do the batch created. */
  before: Map<string, Todo | null>;
  projects: string[];
  labels: string[];
  /** Every record as it was kept, so an undo can tell what changed since. */
  kept: { todos: Map<string, Todo>; projects: Map<string, Project>; labels: Map<string, Label> };
  /** To-dos that one call completed together with the repeat copies it made: undone whole or not at all. */
  groups: string[][];
}

export interface RequestClock {
  now: string;
  tz: string;
}

/** Per request: the ids each call's new records get, the same on every run of that call. */
export type IdSource = (callId: string) => () => string;

export function opIdSource(make: () => string = newId): IdSource {
  const made = new Map<string, string[]>();
  return (callId) => {
    let ids = made.get(callId);
    if (!ids) made.set(callId, (ids = []));
    const list = ids;
    let k = 0;
    return () => {
      if (k >= list.length) list.push(make());
      return list[k++];
    };
  };
}

/**
 * Appends a call as it arrives, under an id no earlier call has: a provider that repeats a
 * call id must not make two calls share their new records' ids.
 */
export function receiveOp(ops: readonly AssistantOp[], op: AssistantOp): AssistantOp[] {
  const taken = new Set(ops.map((o) => o.id));
  let id = typeof op.id === "string" && op.id !== "" ? op.id : "call";
  if (taken.has(id)) {
    let n = 2;
    while (taken.has(`${id}-${n}`)) n++;
    id = `${id}-${n}`;
  }
  return [...ops, id === op.id ? op : { ...op, id }];
}

// ---- comparing records ----

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const bb = b as unknown[];
    return a.length === bb.length && a.every((v, i) => sameValue(v, bb[i]));
  }
  const ao = a as Record<string, unknown>;
  const bo = b as Record<string, unknown>;
  const keys = new Set([...Object.keys(ao), ...Object.keys(bo)]);
  for (const k of keys) {
    // An absent field and an undefined one are the same record.
    if (!sameValue(ao[k], bo[k])) return false;
  }
  return true;
}

function labelKey(todo: Todo): string {
  return Array.isArray(todo.labels) ? [...todo.labels].sort().join(",") : "";
}

export function changedFields(before: Todo, after: Todo): ChangeField[] {
  const fields: ChangeField[] = [];
  if (before.title !== after.title) fields.push("title");
  if ((before.projectId ?? null) !== (after.projectId ?? null)) fields.push("project");
  if (priorityChoiceOf(before) !== priorityChoiceOf(after)) fields.push("priority");
  if (labelKey(before) !== labelKey(after)) fields.push("labels");
  if ((before.dueAt ?? null) !== (after.dueAt ?? null)) fields.push("due");
  if (JSON.stringify(before.repeat ?? null) !== JSON.stringify(after.repeat ?? null)) fields.push("repeat");
  if ((before.note ?? null) !== (after.note ?? null)) fields.push("note");
  if (todoStatus(before) !== todoStatus(after)) fields.push("status");
  else if ((before.review?.url ?? null) !== (after.review?.url ?? null)) fields.push("review");
  return fields;
}

function changeOf(before: Todo | undefined, after: Todo): ProposalChange | null {
  if (!before) return after.deleted ? null : { kind: "added", after, fields: [] };
  if (after.deleted && !before.deleted) return { kind: "deleted", before, after, fields: [] };
  if (after.done && !before.done) return { kind: "completed", before, after, fields: [] };
  if (!after.done && before.done) return { kind: "reopened", before, after, fields: [] };
  return { kind: "changed", before, after, fields: changedFields(before, after) };
}

function firstById(todos: readonly Todo[]): Map<string, Todo> {
  const map = new Map<string, Todo>();
  for (const t of todos) if (isTodo(t) && !map.has(t.id)) map.set(t.id, t);
  return map;
}

function changesByLookup(before: readonly Todo[], after: readonly Todo[]): ProposalChange[] {
  const old = firstById(before);
  const out: ProposalChange[] = [];
  for (const t of after) {
    if (!isTodo(t)) continue;
    const prev = old.get(t.id);
    if (prev === t) continue;
    const change = changeOf(prev, t);
    if (change) out.push(change);
  }
  return out;
}

/**
 * The changes from one list of to-dos to the next. Records nobody touched are the very same
 * objects, and the tools change records in place, put new ones first or append repeat copies,
 * so one walk of both lists side by side finds them; anything else falls back to a lookup by id.
 */
export function reviewChanges(before: TodoList | readonly Todo[], after: TodoList | readonly Todo[]): ProposalChange[] {
  const a = Array.isArray(before) ? before : collectionOf<Todo>(before as TodoList, "todos");
  const b = Array.isArray(after) ? after : collectionOf<Todo>(after as TodoList, "todos");
  if (a === b) return [];
  const out: ProposalChange[] = [];
  const inserted: Todo[] = [];
  let i = 0;
  for (let j = 0; j < b.length; j++) {
    const t = b[j];
    if (i < a.length && t === a[i]) {
      i++;
      continue;
    }
    if (!isTodo(t)) return changesByLookup(a, b);
    if (i < a.length && isTodo(a[i]) && a[i].id === t.id) {
      const change = changeOf(a[i], t);
      if (change) out.push(change);
      i++;
      continue;
    }
    inserted.push(t);
    const change = changeOf(undefined, t);
    if (change) out.push(change);
  }
  if (i !== a.length) return changesByLookup(a, b);
  // Make sure none of the new records was in the list after all.
  if (inserted.length > 0) {
    const fresh = new Set(inserted.map((t) => t.id));
    for (const old of a) if (isTodo(old) && fresh.has(old.id)) return changesByLookup(a, b);
  }
  return out;
}

function addedRecords<T extends { id: string }>(before: readonly T[], after: readonly T[]): T[] {
  if (before === after) return [];
  if (after.length >= before.length && before.every((r, i) => after[i] === r)) return after.slice(before.length);
  const ids = new Set(before.map((r) => r?.id));
  return after.filter((r) => r && !ids.has(r.id));
}

// ---- applying calls ----

function asText(value: unknown): string {
  if (typeof value === "string") return value;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

function failed(op: AssistantOp, error: string): OpOutcome {
  return { op, ok: false, error, changes: [], projects: [], labels: [] };
}

interface Step {
  op: AssistantOp;
  draft: TodoList;
  outcome: OpOutcome;
}

/** The runs of one request so far: a recompute with one more call runs only that call. */
interface Memo {
  list: TodoList | null;
  now: string;
  tz: string;
  steps: Step[];
}

function runOp(draft: TodoList, op: AssistantOp, key: string, context: RequestClock, idSource: IdSource): Step {
  if (typeof op.error === "string" || !isOfferedTool(op.tool)) {
    return { op, draft, outcome: failed(op, typeof op.error === "string" ? op.error : `Quorbel can't "${asText(op.tool)}".`) };
  }
  try {
    const input = op.input === undefined ? {} : op.input;
    const result = toolExecutors[op.tool](draft, input as Record<string, unknown>, { ...context, newId: idSource(key) });
    const changes = reviewChanges(draft, result);
    const inputId = typeof input === "object" && input !== null ? (input as Record<string, unknown>).id : undefined;
    const subject =
      (typeof inputId === "string" ? changes.find((c) => c.after.id === inputId) : undefined) ??
      changes.find((c) => c.kind === "added" && !c.after.parentId) ??
      changes[0];
    const outcome: OpOutcome = {
      op,
      ok: true,
      ...(subject ? { subject } : {}),
      changes,
      projects: addedRecords(collectionOf<Project>(draft, "projects"), collectionOf<Project>(result, "projects")),
      labels: addedRecords(collectionOf<Label>(draft, "labels"), collectionOf<Label>(result, "labels")),
    };
    return { op, draft: result, outcome };
  } catch (error) {
    // Whatever went wrong, it is this call that failed; the review goes on.
    if (!(error instanceof ToolError)) {
      console.error("[quorbel] a proposed change failed:", error instanceof Error ? error.message : String(error));
    }
    return { op, draft, outcome: failed(op, error instanceof ToolError ? error.message : "Quorbel couldn't make that change.") };
  }
}

function run(
  list: TodoList,
  ops: readonly AssistantOp[],
  context: RequestClock,
  idSource: IdSource,
  memo: Memo,
): { data: TodoList; outcomes: OpOutcome[] } {
  if (memo.list !== list || memo.now !== context.now || memo.tz !== context.tz) {
    memo.list = list;
    memo.now = context.now;
    memo.tz = context.tz;
    memo.steps = [];
  }
  // Calls already run on this very list keep their results: the same inputs and ids give the
  // same records, and the repeat copies of a completion keep the ids they were shown with.
  let common = 0;
  while (common < memo.steps.length && common < ops.length && memo.steps[common].op === ops[common]) common++;
  memo.steps.length = common;
  const seen = new Map<string, number>();
  for (let i = 0; i < common; i++) seen.set(ops[i].id, (seen.get(ops[i].id) ?? 0) + 1);
  let draft = common > 0 ? memo.steps[common - 1].draft : list;
  for (let i = common; i < ops.length; i++) {
    const op = ops[i];
    // A repeated call id still gets ids of its own.
    const n = seen.get(op.id) ?? 0;
    seen.set(op.id, n + 1);
    const step = runOp(draft, op, n === 0 ? op.id : `${op.id}#${n + 1}`, context, idSource);
    memo.steps.push(step);
    draft = step.draft;
  }
  return { data: draft, outcomes: memo.steps.map((s) => s.outcome) };
}

function freshMemo(): Memo {
  return { list: null, now: "", tz: "", steps: [] };
}

export function applyOps(
  list: TodoList,
  ops: readonly AssistantOp[],
  context: RequestClock,
  idSource: IdSource,
): { data: TodoList; outcomes: OpOutcome[] } {
  return run(list, ops, context, idSource, freshMemo());
}

// One pair of runs (every call, the ticked calls) per request, found by its id source.
const memos = new WeakMap<IdSource, { all: Memo; kept: Memo }>();

export function buildProposal(
  list: TodoList,
  ops: readonly AssistantOp[],
  off: ReadonlySet<string>,
  context: RequestClock,
  idSource: IdSource,
): Proposal {
  let memo = memos.get(idSource);
  if (!memo) memos.set(idSource, (memo = { all: freshMemo(), kept: freshMemo() }));
  const all = run(list, ops, context, idSource, memo.all);
  const ticked = ops.filter((op) => !off.has(op.id));
  // With every call ticked both runs are the same run.
  const kept = ticked.length === ops.length ? all : run(list, ticked, context, idSource, memo.kept);
  const keptById = new Map<string, OpOutcome>();
  for (const o of kept.outcomes) if (!keptById.has(o.op.id)) keptById.set(o.op.id, o);
  const outcomes = all.outcomes.map((o) => keptById.get(o.op.id) ?? o);

  const changes = new Map<string, ProposalChange>();
  for (const outcome of kept.outcomes) {
    for (const change of outcome.changes) {
      const id = change.after.id;
      const stored = changes.get(id);
      if (!stored) {
        changes.set(id, change);
        continue;
      }
      const fields = [...stored.fields];
      for (const f of change.fields) if (!fields.includes(f)) fields.push(f);
      changes.set(id, {
        kind: stored.kind === "added" ? "added" : change.kind,
        ...(stored.before ? { before: stored.before } : {}),
        after: change.after,
        fields,
      });
    }
  }
  return { draft: kept.data, outcomes, changes, keepable: kept.outcomes.filter((o) => o.ok).length };
}

/** One line for the calls that could not be kept, or null when every one was. */
export function notKeptText(outcomes: readonly OpOutcome[]): string | null {
  const failures = outcomes.filter((o) => !o.ok);
  if (failures.length === 0) return null;
  if (failures.length === 1) return `One change wasn't kept: ${failures[0].error}`;
  return `${failures.length} changes weren't kept. The first: ${failures[0].error}`;
}

function restamp<T extends { id: string; updatedAt?: string }>(records: T[], ids: Set<string>, at: string): T[] {
  if (ids.size === 0) return records;
  return records.map((r) => (r && typeof r === "object" && ids.has(r.id) ? { ...r, updatedAt: at } : r));
}

/**
 * Keeps the calls on the list as it is now. The records keep the ids they had in the preview
 * and are stamped with the time of keeping, so a later merge sees them as the newest.
 */
export function applyWithUndo(
  list: TodoList,
  ops: readonly AssistantOp[],
  context: RequestClock,
  idSource: IdSource,
  keptAt: string = new Date().toISOString(),
): { data: TodoList; outcomes: OpOutcome[]; batch: UndoBatch } {
  const { data, outcomes } = applyOps(list, ops, context, idSource);
  const original = firstById(collectionOf<Todo>(list, "todos"));
  const before = new Map<string, Todo | null>();
  const groups: string[][] = [];
  for (const o of outcomes) {
    for (const c of o.changes) {
      const id = c.after.id;
      if (!before.has(id)) before.set(id, original.get(id) ?? null);
    }
    if (o.changes.some((c) => c.kind === "completed") && o.changes.some((c) => c.kind === "added")) {
      groups.push(o.changes.map((c) => c.after.id));
    }
  }
  const projectIds = outcomes.flatMap((o) => o.projects.map((p) => p.id));
  const labelIds = outcomes.flatMap((o) => o.labels.map((l) => l.id));

  const todos = restamp(collectionOf<Todo>(data, "todos"), new Set(before.keys()), keptAt);
  const projects = restamp(collectionOf<Project>(data, "projects"), new Set(projectIds), keptAt);
  const labels = restamp(collectionOf<Label>(data, "labels"), new Set(labelIds), keptAt);
  const stamped: TodoList = { ...data, todos, projects, ...(Array.isArray(data.labels) ? { labels } : {}) };

  const keptTodos = new Map<string, Todo>();
  for (const t of todos) if (isTodo(t) && before.has(t.id) && !keptTodos.has(t.id)) keptTodos.set(t.id, t);
  const keptProjects = new Map(projects.filter((p) => projectIds.includes(p.id)).map((p) => [p.id, p] as const));
  const keptLabels = new Map(labels.filter((l) => labelIds.includes(l.id)).map((l) => [l.id, l] as const));

  return {
    data: stamped,
    outcomes,
    batch: {
      at: context.now,
      before,
      projects: projectIds,
      labels: labelIds,
      kept: { todos: keptTodos, projects: keptProjects, labels: keptLabels },
      groups,
    },
  };
}

// ---- undo ----

export interface UndoResult {
  data: TodoList;
  /** One line on what was left as it is and why, or null when everything came back. */
  leftAlone: string | null;
}

const quote = (text: unknown) => `“${typeof text === "string" ? text : ""}”`;

function withoutUndefined<T extends object>(record: T): T {
  const out = { ...record } as Record<string, unknown>;
  for (const k of Object.keys(out)) if (out[k] === undefined) delete out[k];
  return out as T;
}

/**
 * Takes a kept batch back, but only where things still stand as they were kept: a field the
 * user (or another device) changed since keeps its new value, a new to-do that was changed or
 * got sub-tasks of its own stays, and a new project or label stays while something uses it.
 */
export function undoBatch(list: TodoList, batch: UndoBatch, now: string): UndoResult {
  const todos = collectionOf<Todo>(list, "todos");
  const current = firstById(todos);
  const replaced = new Map<string, Todo>();
  const left: string[] = [];
  let leftCount = { todos: 0, projects: 0, labels: 0 };
  const leave = (kind: "todos" | "projects" | "labels", text: string) => {
    leftCount = { ...leftCount, [kind]: leftCount[kind] + 1 };
    left.push(text);
  };

  // New to-dos: removable when unchanged since keeping and every live sub-task is removable too.
  const created = [...batch.before].filter(([, b]) => b === null).map(([id]) => id);
  const createdSet = new Set(created);
  const unchanged = (id: string) => {
    const cur = current.get(id);
    const kept = batch.kept.todos.get(id);
    return cur !== undefined && kept !== undefined && sameValue(cur, kept);
  };
  const gone = (id: string) => {
    const cur = current.get(id);
    return cur === undefined || (cur.deleted === true && batch.kept.todos.get(id)?.deleted !== true);
  };
  const children = new Map<string, Todo[]>();
  if (createdSet.size > 0) {
    for (const t of todos) {
      if (!isTodo(t) || !isLive(t) || typeof t.parentId !== "string" || !createdSet.has(t.parentId)) continue;
      const list = children.get(t.parentId);
      if (list) list.push(t);
      else children.set(t.parentId, [t]);
    }
  }
  const removable = new Set<string>();
  for (const id of created) {
    if (gone(id) || !unchanged(id)) continue;
    const kids = children.get(id) ?? [];
    if (kids.every((k) => createdSet.has(k.id) && unchanged(k.id))) removable.add(id);
  }

  // A completion that made repeat copies comes back only together with its copies.
  const held = new Set<string>();
  for (const group of batch.groups) {
    if (group.some((id) => createdSet.has(id) && !gone(id) && !removable.has(id))) for (const id of group) held.add(id);
  }

  for (const [id, before] of batch.before) {
    const cur = current.get(id);
    const kept = batch.kept.todos.get(id);
    if (!cur || !kept) continue;
    const title = cur.title;
    if (held.has(id)) {
      // The copy that changed says why; the completion it came from stays with it.
      if (before === null && !gone(id)) leave("todos", `${quote(title)}, changed since`);
      continue;
    }
    if (before === null) {
      if (removable.has(id)) replaced.set(id, { ...cur, deleted: true, deletedAt: null, updatedAt: now });
      else if (!gone(id)) {
        const ownKids = (children.get(id) ?? []).some((k) => !createdSet.has(k.id));
        leave("todos", `${quote(title)}, ${!unchanged(id) ? "changed since" : ownKids ? "given sub-tasks since" : "its sub-tasks changed since"}`);
      }
      continue;
    }
    let patch: Record<string, unknown> | null = null;
    let changedSince = false;
    const keys = new Set([...Object.keys(before), ...Object.keys(kept)]);
    keys.delete("updatedAt");
    for (const k of keys) {
      const was = (before as unknown as Record<string, unknown>)[k];
      const then = (kept as unknown as Record<string, unknown>)[k];
      if (sameValue(was, then)) continue;
      if (sameValue((cur as unknown as Record<string, unknown>)[k], then)) (patch ??= {})[k] = was;
      else changedSince = true;
    }
    if (patch) replaced.set(id, withoutUndefined({ ...cur, ...patch, updatedAt: now } as Todo));
    if (changedSince) leave("todos", `${quote(title)}, changed since`);
  }

  let nextTodos = todos;
  if (replaced.size > 0) {
    const done = new Set<string>();
    nextTodos = todos.map((t) => {
      if (!isTodo(t) || done.has(t.id)) return t;
      const r = replaced.get(t.id);
      if (!r) return t;
      done.add(t.id);
      return r;
    });
  }

  // New projects and labels go only while nothing outside the batch uses them.
  const usedProjects = new Set<string>();
  const usedLabels = new Set<string>();
  const wantedProjects = new Set(batch.projects);
  const wantedLabels = new Set(batch.labels);
  if (wantedProjects.size > 0 || wantedLabels.size > 0) {
    for (const t of nextTodos) {
      if (!isTodo(t) || !isLive(t)) continue;
      if (typeof t.projectId === "string" && wantedProjects.has(t.projectId)) usedProjects.add(t.projectId);
      if (Array.isArray(t.labels)) for (const l of t.labels) if (wantedLabels.has(l)) usedLabels.add(l);
    }
    for (const s of collectionOf<{ projectId?: string; deleted?: boolean }>(list, "sections")) {
      if (s && isLive(s) && typeof s.projectId === "string" && wantedProjects.has(s.projectId)) usedProjects.add(s.projectId);
    }
  }

  const undoRecords = <T extends { id: string; name?: string; deleted?: boolean }>(
    records: T[],
    wanted: Set<string>,
    used: Set<string>,
    kept: Map<string, T>,
    kind: "projects" | "labels",
    word: string,
  ): T[] => {
    if (wanted.size === 0) return records;
    const seen = new Set<string>();
    return records.map((r) => {
      if (!r || typeof r !== "object" || !wanted.has(r.id) || seen.has(r.id)) return r;
      seen.add(r.id);
      if (r.deleted) return r;
      const then = kept.get(r.id);
      if (used.has(r.id) || !then || !sameValue(r, then)) {
        leave(kind, `${word} ${quote(r.name)}, ${used.has(r.id) ? "still in use" : "changed since"}`);
        return r;
      }
      return { ...r, deleted: true, updatedAt: now };
    });
  };

  const projects = undoRecords(collectionOf<Project>(list, "projects"), wantedProjects, usedProjects, batch.kept.projects, "projects", "project");
  const hasLabels = Array.isArray(list.labels);
  const labels = hasLabels
    ? undoRecords(collectionOf<Label>(list, "labels"), wantedLabels, usedLabels, batch.kept.labels, "labels", "label")
    : undefined;

  const data: TodoList = { ...list, todos: nextTodos, projects, ...(labels ? { labels } : {}) };
  return { data, leftAlone: leftAloneText(left, leftCount) };
}

function leftAloneText(items: string[], count: { todos: number; projects: number; labels: number }): string | null {
  if (items.length === 0) return null;
  if (items.length <= 2) return `Left as they are: ${items.join("; ")}.`;
  const parts: string[] = [];
  const n = (k: number, one: string, many: string) => `${k} ${k === 1 ? one : many}`;
  if (count.todos) parts.push(n(count.todos, "to-do changed since", "to-dos changed since"));
  if (count.projects) parts.push(n(count.projects, "project", "projects") + " in use or changed");
  if (count.labels) parts.push(n(count.labels, "label", "labels") + " in use or changed");
  return `Left as they are: ${parts.join(", ")}.`;
}
