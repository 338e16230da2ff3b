// The one owner of the task list in a page, in plain TypeScript: it loads the list, hears
// outside changes, applies every operation, writes the history lines and schedules the save.
// `useTodoList` (use-todo-list.ts) only connects it to React.
import { computeActivityEntries, addCommentEntry, deleteCommentEntry } from "./activity";
import { isRecord, markAllDeleted, mergeTodoLists, purgeTodoList, sameFingerprint } from "./merge";
import {
  flushSave,
  loadTodoListOnce,
  replaceLoadedTodoList,
  saveTodoListNow,
  scheduleSave,
  watchTodoList,
} from "./persistence";
import { sampleTodoList } from "./sample-list";
import { onQuit } from "./shell/bridge";
import {
  deleteWithSubtasks,
  findLabelByName,
  findTodo,
  liveLabels,
  liveParentOf,
  liveSections,
  liveStatuses,
  mapTodos,
  moveToProject,
  newCustomStatus,
  newLabel,
  newSection,
  nextSubtaskOrder,
  orderOf,
  revertTodos,
  setTodoStatus,
  toggleTodoDone,
} from "./todo-rules";
import {
  collectionOf,
  isTodoList,
  newId,
  nowIso,
  type ActivityEntry,
  type BuiltInStatus,
  type CustomStatus,
  type Label,
  type Project,
  type Share,
  type Stamp,
  type Todo,
  type TodoList,
} from "./todo-list";

/** The via of changes that bring their own history (merges, sync folds). */
export const REMOTE = "remote";

export interface TodoOperations {
  applyRemote(incoming: TodoList): void;
  fold(change: (doc: TodoList) => TodoList): void;
  transform(change: (doc: TodoList) => TodoList, via?: string): void;
  loadSample(): void;
  clearAll(): void;
  clearCompleted(): void;
  addTodo(fields: Partial<Todo>): string;
  updateTodo(id: string, fields: Partial<Todo>): void;
  toggleDone(id: string): void;
  setStatus(id: string, pick: string, reviewLink?: string | null): void;
  deleteTodo(id: string): void;
  revert(ids: Iterable<string>): void;
  forget(id: string): void;
  reorderTodos(ids: readonly string[]): void;
  addProject(name: string, color: string): string;
  updateProject(id: string, fields: Partial<Project>): void;
  reorderProjects(ids: readonly string[]): void;
  deleteProject(id: string): void;
  addSection(projectId: string, name: string): boolean;
  renameSection(id: string, name: string): void;
  deleteSection(id: string): void;
  addStatus(name: string, like: BuiltInStatus): boolean;
  updateStatus(id: string, fields: Partial<CustomStatus>): void;
  deleteStatus(id: string): void;
  addLabel(name: string, color?: string): string;
  updateLabel(id: string, fields: Partial<Label>): void;
  deleteLabel(id: string): void;
  addComment(todoId: string, text: string): void;
  deleteComment(entryId: string): void;
}

export interface TodoListApi extends TodoOperations {
  data: TodoList | null;
}

/** Where the store reads, writes and hears the list; the page's persistence by default. */
export interface TodoStoreDeps {
  loadOnce(): Promise<TodoList>;
  watch(onChange: (doc: TodoList) => void): () => void;
  scheduleSave(doc: TodoList): void;
  saveNow(doc: TodoList): Promise<void>;
  replaceLoaded(doc: TodoList): void;
  /** Receives the before-unload listener; null for none. */
  events: Pick<EventTarget, "addEventListener" | "removeEventListener"> | null;
  /** Runs a handler when the app quits, and waits for it; absent outside the shell. */
  onQuit?: (handler: () => Promise<unknown> | unknown) => () => void;
  /** Writes a save still waiting for its timer, if any. */
  flushSave?: () => Promise<void>;
}

export interface TodoStore extends TodoOperations {
  getSnapshot(): TodoList | null;
  subscribe(listener: () => void): () => void;
  /** Loads, then hears outside changes; a later `stop` drops whatever is still pending. */
  start(): Promise<void>;
  stop(): void;
  readonly operations: TodoOperations;
}

function pageDeps(): TodoStoreDeps {
  return {
    loadOnce: loadTodoListOnce,
    watch: watchTodoList,
    scheduleSave,
    saveNow: saveTodoListNow,
    replaceLoaded: replaceLoadedTodoList,
    events: typeof window === "undefined" ? null : window,
    onQuit,
    flushSave,
  };
}

type Collection = "todos" | "projects" | "labels" | "sections" | "statuses" | "entries" | "shares";
type AnyRecord = { id: string; deleted?: boolean } & Record<string, unknown>;
type Change = (doc: TodoList, now: string, stamp: Stamp) => TodoList;

function indexOfId(list: readonly unknown[], id: string): number {
  for (let i = 0; i < list.length; i++) if ((list[i] as AnyRecord | null)?.id === id) return i;
  return -1;
}

/**
 * Runs a to-do rule on just the to-dos it can touch: those named and their sub-tasks. The
 * rules keep each record's place and append new ones (repeat copies), so the result is put
 * back by position. A large list is then read once instead of once per step of the rule.
 */
function onFamily(todos: Todo[], ids: ReadonlySet<string>, rule: (family: Todo[]) => Todo[]): Todo[] {
  const at: number[] = [];
  const single = ids.size === 1 ? ids.values().next().value : undefined;
  for (let i = 0; i < todos.length; i++) {
    const t = todos[i] as Todo | null;
    if (!t) continue;
    const parent = t.parentId;
    if (single !== undefined ? t.id === single || parent === single : ids.has(t.id) || (typeof parent === "string" && ids.has(parent))) {
      at.push(i);
    }
  }
  // None of them exists: every rule leaves the list as it is.
  if (at.length === 0) return todos;
  const family = at.map((i) => todos[i]);
  const out = rule(family);
  if (out === family) return todos;
  if (!Array.isArray(out) || out.length < family.length || family.some((t, k) => out[k]?.id !== t.id)) return rule(todos);
  const next = todos.slice();
  for (let k = 0; k < at.length; k++) next[at[k]] = out[k];
  for (let k = at.length; k < out.length; k++) next.push(out[k]);
  return next;
}

/** The first record with that id stamped with the fields; the document itself when there is none. */
function stampById(
  doc: TodoList,
  key: Collection,
  id: string,
  fields: object | ((record: AnyRecord) => object | null),
  stamp: Stamp,
): TodoList {
  const list = collectionOf<AnyRecord>(doc, key);
  const at = indexOfId(list, id);
  if (at < 0) return doc;
  const patch = typeof fields === "function" ? fields(list[at]) : fields;
  if (!patch) return doc;
  const next = list.slice();
  next[at] = stamp(list[at], patch);
  return { ...doc, [key]: next };
}

function append(doc: TodoList, key: Collection, record: object): TodoList {
  return { ...doc, [key]: [...collectionOf(doc, key), record] };
}

function withTodos(doc: TodoList, todos: Todo[]): TodoList {
  return todos === doc.todos ? doc : { ...doc, todos };
}

/** Deleted to-dos keep no deletion time, so nothing of them stays in the history. */
function withoutDeletionTimes(doc: TodoList, now: string): TodoList {
  return withTodos(doc, mapTodos(doc.todos, (t) => (t.deleted && t.deletedAt ? { ...t, deletedAt: null, updatedAt: now } : t)));
}

const stampAt =
  (now: string): Stamp =>
  (record, fields) => ({ ...record, ...fields, updatedAt: now });

// Shares: this user's member id goes on the new lines of to-dos that a live share covers.
function activeShares(doc: TodoList): Share[] {
  const shares = doc.shares;
  if (!Array.isArray(shares)) return [];
  return shares.filter((s) => isRecord(s) && !s.deleted);
}

function coveringShare(shares: readonly Share[], todo: Todo): Share | undefined {
  const targets = [todo.id, todo.parentId];
  return (
    shares.find((s) => s.kind === "todo" && targets.includes(s.targetId)) ??
    shares.find((s) => s.kind === "project" && todo.projectId != null && s.targetId === todo.projectId)
  );
}

function tagEntriesByMember(previous: TodoList, next: TodoList): TodoList {
  const before = collectionOf<ActivityEntry>(previous, "entries");
  const entries = next.entries;
  if (entries === previous.entries || !Array.isArray(entries) || entries.length === 0) return next;
  const shares = activeShares(next);
  if (shares.length === 0) return next;
  // New lines are appended or replace a line in its place; only ids missing from the old list count.
  let tagged: ActivityEntry[] | null = null;
  for (let i = 0; i < entries.length; i++) {
    const e = entries[i];
    if (i < before.length && before[i] === e) continue;
    if (!isRecord(e) || e.by !== undefined || e.via !== undefined) continue;
    if (i < before.length && before[i]?.id === e.id) continue;
    if (indexOfId(before, e.id) >= 0) continue;
    const todo = findTodo(next.todos, e.todoId);
    const share = todo ? coveringShare(shares, todo) : undefined;
    if (!share || typeof share.me !== "string") continue;
    tagged ??= entries.slice();
    tagged[i] = { ...e, by: share.me };
  }
  return tagged ? { ...next, entries: tagged } : next;
}

/** True when both lists hold the same records at the same times (as their fingerprints would say). */
function sameRecords(merged: TodoList, incoming: TodoList): boolean {
  // A merge hands back incoming's own arrays where it took everything from there: no need to
  // build and sort a line per record in that, the common, case.
  let identical = true;
  for (const key of Object.keys(merged)) {
    if (Array.isArray(merged[key]) && merged[key] !== incoming[key]) {
      identical = false;
      break;
    }
  }
  return identical || sameFingerprint(merged, incoming);
}

export function createTodoStore(deps: TodoStoreDeps = pageDeps()): TodoStore {
  let data: TodoList | null = null;
  const listeners = new Set<() => void>();
  let generation = 0;
  let running = false;
  let loading = false;
  let stopWatch: (() => void) | undefined;
  let stopQuit: (() => void) | undefined;
  // Whole-list replacements asked for while the load runs wait for it, so they act on the stored list.
  let afterLoad: Array<() => void> = [];

  const emit = () => {
    for (const listener of [...listeners]) listener();
  };

  const commit = (next: TodoList) => {
    deps.scheduleSave(next);
    data = next;
    emit();
  };

  const apply = (change: Change, via?: string) => {
    const current = data;
    if (!current) return;
    const now = nowIso();
    const next = change(current, now, stampAt(now));
    if (next === current) return;
    if (!isTodoList(next)) throw new TypeError("A change must give back a task list with todos and projects.");
    const result = via === REMOTE ? next : tagEntriesByMember(current, computeActivityEntries(current, next, now, newId, via));
    commit(result);
  };

  const replaceAll = (make: (current: TodoList | null, now: string) => TodoList | null) => {
    if (data === null && loading) {
      afterLoad.push(() => replaceAll(make));
      return;
    }
    const next = make(data, nowIso());
    if (!next) return;
    deps.replaceLoaded(next);
    commit(next);
  };

  // Adds the record `make` builds; false, and nothing added, when it refuses the list as it is.
  const addMade = (key: Collection, make: (doc: TodoList, id: string, now: string) => object | null): boolean => {
    if (!data || !make(data, "", nowIso())) return false;
    const id = newId();
    apply((doc, now) => {
      const record = make(doc, id, now);
      return record ? append(doc, key, record) : doc;
    });
    return true;
  };

  const onOutside = (incoming: TodoList) => {
    if (!isTodoList(incoming)) return;
    const current = data;
    if (current === null) {
      data = incoming;
      emit();
      return;
    }
    const merged = mergeTodoLists(current, incoming);
    // The copy that came in lacks something this page has: write the union back.
    if (!sameRecords(merged, incoming)) deps.scheduleSave(merged);
    if (merged !== current) {
      data = merged;
      emit();
    }
  };

  const onUnload = () => {
    if (data) void deps.saveNow(data);
  };

  const operations: TodoOperations = {
    applyRemote(incoming) {
      if (!isTodoList(incoming)) return;
      apply((doc) => purgeTodoList(mergeTodoLists(doc, incoming)), REMOTE);
    },
    fold(change) {
      apply((doc) => change(doc), REMOTE);
    },
    transform(change, via) {
      apply((doc) => change(doc), via);
    },
    loadSample() {
      replaceAll((current, now) => {
        const sample = sampleTodoList();
        return current ? mergeTodoLists(markAllDeleted(current, now), sample) : sample;
      });
    },
    clearAll() {
      replaceAll((current, now) => (current ? withoutDeletionTimes(markAllDeleted(current, now), now) : null));
    },
    clearCompleted() {
      // A deletion time is what keeps a to-do in the history: cleared ones lose it.
      apply((doc, _now, stamp) =>
        withTodos(
          doc,
          mapTodos(doc.todos, (t) =>
            t.done
              ? stamp(t, { deleted: true, deletedAt: null })
              : t.deleted && t.deletedAt
                ? stamp(t, { deletedAt: null })
                : t,
          ),
        ),
      );
    },
    addTodo(fields) {
      const id = newId();
      apply((doc, now) => {
        const todos = doc.todos;
        const parent = fields.parentId ? liveParentOf(todos, { ...fields, id } as Todo) : null;
        let order: number;
        if (parent) {
          order = nextSubtaskOrder(todos, parent.id);
        } else {
          let smallest = 0;
          for (const t of todos) {
            const o = t?.order;
            if (typeof o === "number" && o < smallest) smallest = o;
          }
          order = smallest - 1;
        }
        const record = {
          ...fields,
          parentId: parent ? parent.id : null,
          projectId: parent ? parent.projectId : (fields.projectId ?? null),
          id,
          done: false,
          completedAt: null,
          order,
          createdAt: now,
          updatedAt: now,
        } as Todo;
        return { ...doc, todos: [record, ...todos] };
      });
      return id;
    },
    updateTodo(id, fields) {
      apply((doc, _now, stamp) => {
        let next = doc;
        const rest: Record<string, unknown> = { ...fields };
        if (Object.hasOwn(fields, "projectId")) {
          delete rest.projectId;
          const wanted = fields.projectId ?? null;
          const todo = findTodo(doc.todos, id);
          if (todo && (todo.projectId ?? null) !== wanted) {
            next = withTodos(next, onFamily(next.todos, new Set([id]), (todos) => moveToProject(todos, id, wanted, stamp)));
          }
        }
        if (Object.keys(rest).length > 0) next = stampById(next, "todos", id, rest, stamp);
        return next;
      });
    },
    toggleDone(id) {
      apply((doc, now, stamp) =>
        withTodos(doc, onFamily(doc.todos, new Set([id]), (todos) => toggleTodoDone(todos, id, now, stamp))),
      );
    },
    setStatus(id, pick, reviewLink) {
      apply((doc, now, stamp) => {
        const statuses = liveStatuses(doc);
        return withTodos(
          doc,
          onFamily(doc.todos, new Set([id]), (todos) => setTodoStatus(todos, id, pick, statuses, now, stamp, reviewLink)),
        );
      });
    },
    deleteTodo(id) {
      apply((doc, now, stamp) =>
        withTodos(doc, onFamily(doc.todos, new Set([id]), (todos) => deleteWithSubtasks(todos, id, now, stamp))),
      );
    },
    revert(ids) {
      const wanted = new Set(ids ?? []);
      if (wanted.size === 0) return;
      apply((doc, _now, stamp) => withTodos(doc, onFamily(doc.todos, wanted, (todos) => revertTodos(todos, wanted, stamp))));
    },
    forget(id) {
      // Without a deletion time it leaves the history and can't be put back.
      apply((doc, _now, stamp) => stampById(doc, "todos", id, { deleted: true, deletedAt: null }, stamp));
    },
    reorderTodos(ids) {
      apply((doc, _now, stamp) => {
        const wanted = new Set(ids);
        const found = new Map<string, Todo>();
        for (const t of doc.todos) if (isRecord(t) && wanted.has(t.id) && !found.has(t.id)) found.set(t.id, t);
        const sequence = [...wanted].filter((id) => found.has(id));
        if (sequence.length === 0) return doc;
        const orders = sequence.map((id) => orderOf(found.get(id)!)).sort((a, b) => a - b);
        const orderFor = new Map(sequence.map((id, k) => [id, orders[k]]));
        const seen = new Set<string>();
        return withTodos(
          doc,
          mapTodos(doc.todos, (t) => {
            const order = orderFor.get(t.id);
            if (order === undefined || seen.has(t.id)) return t;
            seen.add(t.id);
            return stamp(t, { order });
          }),
        );
      });
    },
    addProject(name, color) {
      const id = newId();
      apply((doc, now) => append(doc, "projects", { id, name, color, order: collectionOf(doc, "projects").length, updatedAt: now }));
      return id;
    },
    updateProject(id, fields) {
      apply((doc, _now, stamp) => stampById(doc, "projects", id, fields, stamp));
    },
    reorderProjects(ids) {
      apply((doc, _now, stamp) => {
        const position = new Map<string, number>();
        ids.forEach((id, i) => {
          if (!position.has(id)) position.set(id, i);
        });
        const projects = collectionOf<Project>(doc, "projects");
        let changed = false;
        const next = projects.map((p) => {
          const order = isRecord(p) ? position.get(p.id) : undefined;
          if (order === undefined || p.order === order) return p;
          changed = true;
          return stamp(p, { order });
        });
        return changed ? { ...doc, projects: next } : doc;
      });
    },
    deleteProject(id) {
      apply((doc, _now, stamp) => {
        const next = stampById(doc, "projects", id, { deleted: true }, stamp);
        return withTodos(next, mapTodos(next.todos, (t) => (t.projectId === id ? stamp(t, { projectId: null }) : t)));
      });
    },
    addSection(projectId, name) {
      return addMade("sections", (doc, id, now) => newSection(liveSections(doc), projectId, name, id, now));
    },
    renameSection(id, name) {
      const trimmed = typeof name === "string" ? name.trim() : "";
      if (trimmed === "") return;
      apply((doc, _now, stamp) =>
        stampById(doc, "sections", id, (s) => (s.name === trimmed ? null : { name: trimmed }), stamp),
      );
    },
    deleteSection(id) {
      apply((doc, _now, stamp) => stampById(doc, "sections", id, { deleted: true }, stamp));
    },
    addStatus(name, like) {
      return addMade("statuses", (doc, id, now) => newCustomStatus(liveStatuses(doc), name, like, id, now));
    },
    updateStatus(id, fields) {
      apply((doc, _now, stamp) => stampById(doc, "statuses", id, fields, stamp));
    },
    deleteStatus(id) {
      apply((doc, _now, stamp) => stampById(doc, "statuses", id, { deleted: true }, stamp));
    },
    addLabel(name, color) {
      const existing = data ? findLabelByName(liveLabels(data), name) : undefined;
      if (existing) return existing.id;
      const id = newId();
      apply((doc, now) => {
        const live = liveLabels(doc);
        if (findLabelByName(live, name)) return doc;
        return append(doc, "labels", newLabel(live, name, id, now, color));
      });
      return id;
    },
    updateLabel(id, fields) {
      apply((doc, _now, stamp) => stampById(doc, "labels", id, fields, stamp));
    },
    deleteLabel(id) {
      apply((doc, _now, stamp) => stampById(doc, "labels", id, { deleted: true }, stamp));
    },
    addComment(todoId, text) {
      const id = newId();
      apply((doc, now) => addCommentEntry(doc, todoId, text, now, id));
    },
    deleteComment(entryId) {
      apply((doc, now) => deleteCommentEntry(doc, entryId, now));
    },
  };

  return {
    ...operations,
    operations,
    getSnapshot: () => data,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async start() {
      if (running) return;
      running = true;
      loading = true;
      const gen = ++generation;
      let loaded: TodoList;
      try {
        loaded = await deps.loadOnce();
      } catch (error) {
        console.error("[quorbel] load failed", error);
        loaded = { version: 1, todos: [], projects: [] };
      }
      // Ended (or restarted) while the load ran: this run's result is not ours to use.
      if (gen !== generation) return;
      loading = false;
      if (data === null) {
        data = loaded;
        emit();
      }
      stopWatch = deps.watch((incoming) => {
        if (gen === generation) onOutside(incoming);
      });
      deps.events?.addEventListener("beforeunload", onUnload);
      // Quitting ends the process without unloading the page: a change still waiting for the
      // save timer is written first. Only a waiting one: the other page's older copy must not
      // overwrite this one's newer save.
      stopQuit = deps.onQuit?.(() => deps.flushSave?.());
      const queued = afterLoad;
      afterLoad = [];
      for (const run of queued) run();
    },
    stop() {
      if (!running) return;
      running = false;
      loading = false;
      generation++;
      stopWatch?.();
      stopWatch = undefined;
      deps.events?.removeEventListener("beforeunload", onUnload);
      stopQuit?.();
      stopQuit = undefined;
    },
  };
}
