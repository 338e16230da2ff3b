// The store on its own: React is mocked as empty to show that the store never needs it.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTodoStore, type TodoStore, type TodoStoreDeps } from "./todo-store";
import { deepFreeze, todo } from "./todo-fixtures";
import type { Label, Project, Section, Share, Todo, TodoList } from "./todo-list";
import { listFingerprint } from "./merge";
import { deleteWithSubtasks, moveToProject, revertTodos, setTodoStatus, toggleTodoDone } from "./todo-rules";

vi.mock("react", () => ({}));

const NOW = "2026-05-04T10:00:00.000Z";
const OLD = "2026-01-01T00:00:00.000Z";

function doc(todos: Todo[], extra: Partial<TodoList> = {}): TodoList {
  return deepFreeze({ version: 1, todos, projects: [], ...extra });
}

function fakeDeps(initial: TodoList | Promise<TodoList>) {
  let heard: ((doc: TodoList) => void) | undefined;
  const stopWatch = vi.fn();
  const deps = {
    loadOnce: vi.fn(() => Promise.resolve(initial)),
    watch: vi.fn((onChange: (doc: TodoList) => void) => {
      heard = onChange;
      return stopWatch;
    }),
    scheduleSave: vi.fn<(doc: TodoList) => void>(),
    saveNow: vi.fn(async (_doc: TodoList) => {}),
    replaceLoaded: vi.fn<(doc: TodoList) => void>(),
    events: new EventTarget(),
  } satisfies TodoStoreDeps;
  return { deps, stopWatch, outside: (d: TodoList) => heard!(d) };
}

/** A started store over `initial`; every document it publishes is frozen, so no operation can mutate one. */
async function started(initial: TodoList) {
  const fake = fakeDeps(initial);
  const store = createTodoStore(fake.deps);
  store.subscribe(() => deepFreeze(store.getSnapshot()));
  await store.start();
  return { store, ...fake, data: () => store.getSnapshot()! };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(NOW));
});

afterEach(() => {
  vi.useRealTimers();
});

describe("start, outside changes and the end of an instance", () => {
  it("loads, then watches, then saves the latest list on unload; ending undoes both", async () => {
    const { store, deps, stopWatch } = await started(doc([todo("a")]));
    expect(store.getSnapshot()?.todos.map((t) => t.id)).toEqual(["a"]);
    expect(deps.watch).toHaveBeenCalledTimes(1);
    store.toggleDone("a");
    deps.events.dispatchEvent(new Event("beforeunload"));
    expect(deps.saveNow).toHaveBeenCalledWith(store.getSnapshot());
    expect(store.getSnapshot()?.todos[0].done).toBe(true);

    store.stop();
    expect(stopWatch).toHaveBeenCalled();
    deps.events.dispatchEvent(new Event("beforeunload"));
    expect(deps.saveNow).toHaveBeenCalledTimes(1);
  });

  it("writes the waiting save when the app quits, and stops listening when it ends", async () => {
    const fake = fakeDeps(doc([todo("a")]));
    let quit: (() => unknown) | undefined;
    const stopQuit = vi.fn();
    const flushSave = vi.fn(async () => {});
    const store = createTodoStore({
      ...fake.deps,
      flushSave,
      onQuit: (handler) => {
        quit = handler;
        return stopQuit;
      },
    });
    await store.start();
    store.toggleDone("a");
    await quit!();
    expect(flushSave).toHaveBeenCalledTimes(1);
    // Never a whole-list write of its own: the other page may hold the newer list.
    expect(fake.deps.saveNow).not.toHaveBeenCalled();
    store.stop();
    expect(stopQuit).toHaveBeenCalled();
  });

  it("ended before the load resolves: no data, no watch; a restart gets its own load", async () => {
    let resolve!: (d: TodoList) => void;
    const fake = fakeDeps(new Promise<TodoList>((r) => (resolve = r)));
    const store = createTodoStore(fake.deps);
    const first = store.start();
    store.stop();
    const second = store.start();
    resolve(doc([todo("a")]));
    await Promise.all([first, second]);
    expect(fake.deps.watch).toHaveBeenCalledTimes(1);
    expect(fake.deps.loadOnce).toHaveBeenCalledTimes(2);
    store.stop();

    const again = fakeDeps(new Promise<TodoList>((r) => (resolve = r)));
    const other = createTodoStore(again.deps);
    const pending = other.start();
    other.stop();
    resolve(doc([todo("b")]));
    await pending;
    expect(other.getSnapshot()).toBeNull();
    expect(again.deps.watch).not.toHaveBeenCalled();
  });

  it("merges an outside copy without history lines or purge, and writes back what it lacked", async () => {
    const local = doc([todo("a", { updatedAt: "2026-05-01T00:00:00.000Z", priority: "high" }), todo("mine")]);
    const { store, deps, outside } = await started(local);
    const gone = todo("gone", { deleted: true, updatedAt: "2025-01-01T00:00:00.000Z" });
    const incoming = doc([todo("a", { updatedAt: "2026-05-02T00:00:00.000Z", priority: "low" }), gone]);
    outside(incoming);
    const merged = store.getSnapshot()!;
    expect(merged.todos.map((t) => [t.id, t.priority ?? null])).toEqual([
      ["a", "low"],
      ["mine", null],
      ["gone", null],
    ]);
    expect(merged.entries).toBeUndefined();
    expect(deps.scheduleSave).toHaveBeenCalledWith(merged);
  });

  it("an outside copy that brings nothing this page lacks causes no save", async () => {
    const { store, deps, outside } = await started(doc([todo("a"), todo("b")]));
    // The page's own save coming back: same records, fresh objects.
    const echo = JSON.parse(JSON.stringify(store.getSnapshot()));
    outside(echo);
    outside(doc([...echo.todos].reverse()));
    expect(deps.scheduleSave).not.toHaveBeenCalled();
    expect(listFingerprint(store.getSnapshot()!)).toBe(listFingerprint(echo));
    outside({ junk: true } as never);
    expect(store.getSnapshot()?.todos).toHaveLength(2);
  });
});

describe("the change path", () => {
  it("writes history lines, schedules the save, and applies calls of one event in order", async () => {
    const { store, deps, data } = await started(doc([todo("a")]));
    store.updateTodo("a", { priority: "high" });
    store.updateTodo("a", { priority: "low" });
    expect(data().todos[0]).toMatchObject({ priority: "low", updatedAt: NOW });
    expect(data().entries).toEqual([
      { id: expect.any(String), todoId: "a", at: NOW, kind: "priority", from: "none", to: "low", updatedAt: NOW },
    ]);
    expect(deps.scheduleSave).toHaveBeenCalledTimes(2);
    expect(deps.scheduleSave).toHaveBeenLastCalledWith(data());
  });

  it("carries the via of a transform; fold and applyRemote write no lines", async () => {
    const { store, data } = await started(doc([todo("a"), todo("b")]));
    const urgent = (id: string) => (d: TodoList) => ({
      ...d,
      todos: d.todos.map((t) => (t.id === id ? { ...t, urgent: true, updatedAt: NOW } : t)),
    });
    store.transform(urgent("a"), "say");
    store.fold(urgent("b"));
    expect(data().entries?.map((e) => [e.todoId, e.via])).toEqual([["a", "say"]]);
    expect(data().todos.every((t) => t.urgent)).toBe(true);
  });

  it("a change that changes nothing keeps the same list and saves nothing", async () => {
    const { store, deps, data } = await started(doc([todo("a", { done: true, completedAt: OLD })]));
    const before = data();
    store.setStatus("a", "done");
    store.updateTodo("missing", { title: "x" });
    store.deleteComment("nope");
    expect(data()).toBe(before);
    expect(deps.scheduleSave).not.toHaveBeenCalled();
  });

  it("refuses a transform that does not give back a list, and changes nothing", async () => {
    const { store, data } = await started(doc([todo("a")]));
    const before = data();
    expect(() => store.transform(() => ({ todos: [] }) as never)).toThrow(TypeError);
    expect(data()).toBe(before);
  });

  it("does nothing while there is no list; ids it hands out name nothing", async () => {
    const fake = fakeDeps(doc([]));
    const store = createTodoStore(fake.deps);
    const id = store.addTodo({ title: "x" });
    expect(typeof id).toBe("string");
    expect(store.addSection("p", "S")).toBe(false);
    expect(store.addStatus("Waiting", "todo")).toBe(false);
    store.clearAll();
    expect(store.getSnapshot()).toBeNull();
    expect(fake.deps.scheduleSave).not.toHaveBeenCalled();
  });

  it("tags new lines of a shared to-do with this user's member id", async () => {
    const share: Share = { id: "s", kind: "project", targetId: "p", key: "k", url: "u", me: "m1", updatedAt: OLD };
    const { store, data } = await started(doc([todo("a", { projectId: "p" }), todo("b")], { shares: [share] }));
    store.updateTodo("a", { dueAt: NOW });
    store.updateTodo("b", { dueAt: NOW });
    store.addComment("a", "hi");
    store.transform((d) => ({ ...d, todos: d.todos.map((t) => (t.id === "a" ? { ...t, urgent: true } : t)) }), "say");
    expect(data().entries?.map((e) => [e.todoId, e.kind, e.by])).toEqual([
      ["a", "due", "m1"],
      ["b", "due", undefined],
      ["a", "comment", "m1"],
      ["a", "priority", undefined],
    ]);
  });
});

describe("to-do operations", () => {
  it.each([
    [5, -1],
    [-3, -4],
  ])("a new top-level to-do on a list whose smallest order is %d gets %d, and goes first", async (smallest, order) => {
    const { store, data } = await started(doc([todo("x", { order: 9 }), todo("y", { order: smallest, deleted: true })]));
    const id = store.addTodo({ title: "New", projectId: "p" });
    expect(data().todos[0]).toEqual({
      title: "New",
      projectId: "p",
      parentId: null,
      id,
      done: false,
      completedAt: null,
      order,
      createdAt: NOW,
      updatedAt: NOW,
    });
  });

  it("a new sub-task takes its parent's project and goes last; a sub-task can't be a parent", async () => {
    const { store, data } = await started(
      doc([
        todo("parent", { projectId: "A", order: 0 }),
        todo("s1", { parentId: "parent", projectId: "A", order: 4 }),
        todo("s2", { parentId: "parent", projectId: "A", order: 9, deleted: true }),
      ]),
    );
    const sub = store.addTodo({ title: "Sub", parentId: "parent", projectId: "B" });
    const top = store.addTodo({ title: "Top", parentId: "s1", projectId: "B" });
    const byId = (id: string) => data().todos.find((t) => t.id === id)!;
    expect(byId(sub)).toMatchObject({ parentId: "parent", projectId: "A", order: 5 });
    expect(byId(top)).toMatchObject({ parentId: null, projectId: "B", order: -1 });
  });

  it("updateTodo moves between projects only when the project differs", async () => {
    const { store, data } = await started(
      doc([todo("p", { projectId: "A" }), todo("s", { parentId: "p", projectId: "A" })]),
    );
    store.updateTodo("p", { projectId: "A", title: "Renamed" });
    expect(data().todos.map((t) => [t.title, t.projectId])).toEqual([
      ["Renamed", "A"],
      ["s", "A"],
    ]);
    expect(data().entries).toBeUndefined();
    store.updateTodo("p", { projectId: "B" });
    expect(data().todos.map((t) => t.projectId)).toEqual(["B", "B"]);
    expect(data().entries?.map((e) => [e.todoId, e.kind, e.from, e.to])).toEqual([["p", "project", "A", "B"]]);
  });

  it("reorderTodos hands the listed to-dos' orders out in the new sequence, stamping each", async () => {
    const { store, data } = await started(
      doc([todo("a", { order: 1 }), todo("b", { order: 5 }), todo("c", { order: 9 }), todo("d", { order: 2 })]),
    );
    store.reorderTodos(["c", "a", "nope", "b"]);
    expect(data().todos.map((t) => [t.id, t.order, t.updatedAt])).toEqual([
      ["a", 5, NOW],
      ["b", 9, NOW],
      ["c", 1, NOW],
      ["d", 2, OLD],
    ]);
  });

  it("the remaining to-do operations", async () => {
    const { store, data } = await started(
      doc([
        todo("done", { done: true, completedAt: OLD }),
        todo("ghost", { done: true, completedAt: OLD, deleted: true }),
        todo("p"),
        todo("s", { parentId: "p" }),
      ]),
    );
    store.clearCompleted();
    expect(data().todos.map((t) => [t.id, !!t.deleted, t.updatedAt])).toEqual([
      ["done", true, NOW],
      ["ghost", true, NOW],
      ["p", false, OLD],
      ["s", false, OLD],
    ]);
    store.deleteTodo("p");
    expect(data().todos.filter((t) => t.deletedAt === NOW).map((t) => t.id)).toEqual(["p", "s"]);
    store.revert(new Set(["p"]));
    expect(data().todos.filter((t) => !t.deleted).map((t) => t.id)).toEqual(["p", "s"]);
    const before = data();
    store.revert([]);
    expect(data()).toBe(before);
    store.forget("p");
    expect(data().todos.find((t) => t.id === "p")).toMatchObject({ deleted: true });
    expect(data().todos.find((t) => t.id === "s")?.deleted).toBe(false);
  });
});

describe("rules run on a to-do and its sub-tasks only", () => {
  const stamp = <T extends object>(r: T, f: Partial<T>): T => ({ ...r, ...f, updatedAt: NOW });
  const list = () =>
    doc([
      todo("x1", { parentId: "p" }),
      todo("p", { repeat: { every: 1, unit: "week" }, dueAt: OLD, projectId: "A" }),
      todo("x2"),
      todo("s1", { parentId: "p", projectId: "A", order: 2 }),
      todo("s2", { parentId: "p", projectId: "A", order: 1, done: true, completedAt: OLD }),
      todo("q", { parentId: "x2" }),
      todo("s3", { parentId: "p", deleted: true }),
    ]);
  // Repeat copies get new ids; the same sequence on both sides makes them comparable.
  const sameIds = () => {
    let n = 0;
    vi.spyOn(crypto, "randomUUID").mockImplementation(() => `00000000-0000-4000-8000-${String(++n).padStart(12, "0")}`);
  };

  it.each<[string, (s: TodoStore) => void, (todos: Todo[]) => Todo[]]>([
    ["toggleDone", (s) => s.toggleDone("p"), (t) => toggleTodoDone(t, "p", NOW, stamp)],
    ["setStatus", (s) => s.setStatus("p", "cancelled"), (t) => setTodoStatus(t, "p", "cancelled", [], NOW, stamp)],
    ["deleteTodo", (s) => s.deleteTodo("p"), (t) => deleteWithSubtasks(t, "p", NOW, stamp)],
    ["updateTodo with a project", (s) => s.updateTodo("p", { projectId: "B" }), (t) => moveToProject(t, "p", "B", stamp)],
    [
      "revert",
      (s) => {
        s.deleteTodo("p");
        s.revert(["p", "nope"]);
      },
      (t) => revertTodos(deleteWithSubtasks(t, "p", NOW, stamp), ["p", "nope"], stamp),
    ],
  ])("%s gives what the rule gives on the whole list", async (_, operate, rule) => {
    sameIds();
    const expected = rule(list().todos);
    const { store, data } = await started(list());
    sameIds();
    operate(store);
    expect(data().todos).toEqual(expected);
    vi.restoreAllMocks();
  });
});

describe("projects, sections, statuses, labels and comments", () => {
  it("projects: add, reorder, delete", async () => {
    const { store, data } = await started(
      doc([todo("a", { projectId: "x" }), todo("b", { projectId: "x", parentId: "a" }), todo("c", { projectId: "x", deleted: true })], {
        projects: [{ id: "x", name: "X", color: "sky", order: 0, updatedAt: OLD, deleted: true } as Project],
      }),
    );
    const id = store.addProject("New", "red");
    expect(data().projects[1]).toEqual({ id, name: "New", color: "red", order: 1, updatedAt: NOW });
    vi.setSystemTime(new Date("2026-05-04T11:00:00.000Z"));
    store.reorderProjects(["x", id]);
    expect(data().projects.map((p) => [p.order, p.updatedAt])).toEqual([
      [0, OLD],
      [1, NOW],
    ]);
    store.deleteProject("x");
    expect(data().todos.map((t) => t.projectId)).toEqual([null, null, null]);
    expect(data().entries?.map((e) => [e.todoId, e.from, e.to])).toEqual([["a", "x", null]]);
  });

  it("sections: same name in another project is fine, in the same project in other case it is not", async () => {
    const section: Section = { id: "s", projectId: "A", name: "Doing", order: 0, updatedAt: OLD };
    const { store, data } = await started(doc([], { sections: [section] }));
    expect(store.addSection("B", "Doing")).toBe(true);
    expect(store.addSection("A", "doing")).toBe(false);
    expect(data().sections?.map((s) => [s.projectId, s.name, s.order])).toEqual([
      ["A", "Doing", 0],
      ["B", "Doing", 0],
    ]);
    const before = data();
    store.renameSection("s", "  Doing ");
    store.renameSection("s", "   ");
    expect(data()).toBe(before);
    store.renameSection("s", " Done ");
    store.deleteSection("s");
    expect(data().sections?.[0]).toMatchObject({ name: "Done", deleted: true, updatedAt: NOW });
  });

  it("statuses: created once per name, then changed and deleted by id", async () => {
    const { store, data } = await started(doc([]));
    expect(store.addStatus("Waiting", "todo")).toBe(true);
    expect(store.addStatus(" waiting ", "todo")).toBe(false);
    expect(store.addStatus("to  do", "todo")).toBe(false);
    const id = data().statuses![0].id;
    store.updateStatus(id, { like: "in_progress" });
    store.deleteStatus(id);
    expect(data().statuses).toEqual([
      { id, name: "Waiting", like: "in_progress", order: 0, updatedAt: NOW, deleted: true },
    ]);
  });

  it("labels: an existing name gives its id and no change; a new one is made once", async () => {
    const design: Label = { id: "d", name: "Design", color: "violet", order: 0, updatedAt: OLD };
    const { store, data } = await started(doc([], { labels: [design] }));
    const before = data();
    expect(store.addLabel("design")).toBe("d");
    expect(data()).toBe(before);
    const first = store.addLabel("Copy");
    const second = store.addLabel("Copy");
    expect(second).toBe(first);
    expect(data().labels?.map((l) => [l.id, l.name, l.order, l.color])).toEqual([
      ["d", "Design", 0, "violet"],
      [first, "Copy", 1, "peach"],
    ]);
    store.updateLabel(first, { color: "red" });
    store.deleteLabel("d");
    expect(data().labels?.map((l) => [l.color, !!l.deleted])).toEqual([
      ["violet", true],
      ["red", false],
    ]);
  });

  it("comments: added without via, deleted by id", async () => {
    const { store, data } = await started(doc([todo("a")]));
    store.addComment("a", "  hello  ");
    store.addComment("a", "   ");
    const [entry] = data().entries!;
    expect(entry).toEqual({ id: entry.id, todoId: "a", at: NOW, kind: "comment", text: "hello", updatedAt: NOW });
    store.deleteComment(entry.id);
    expect(data().entries).toEqual([{ ...entry, deleted: true }]);
  });
});

describe("whole-list operations", () => {
  const ten = () =>
    doc(
      Array.from({ length: 8 }, (_, i) => todo(`t${i}`)),
      { labels: [{ id: "l", name: "L", color: "red", order: 0, updatedAt: OLD }], projects: [{ id: "p", name: "P", color: "sky", order: 0, updatedAt: OLD }] },
    );

  it("applyRemote keeps the newer local version and writes no line, then purges", async () => {
    const local = todo("a", { priority: "high", updatedAt: "2026-05-03T00:00:00.000Z" });
    const { store, data } = await started(doc([local]));
    const older = todo("a", { priority: "low", updatedAt: "2026-05-02T00:00:00.000Z" });
    const stale = todo("old", { deleted: true, updatedAt: "2025-01-01T00:00:00.000Z" });
    store.applyRemote(doc([older, stale, todo("new")]));
    expect(data().todos.map((t) => [t.id, t.priority])).toEqual([
      ["a", "high"],
      ["new", null],
    ]);
    expect(data().entries).toBeUndefined();
  });

  it("loadSample keeps the old records as deletions beside the sample", async () => {
    const { store, deps, data } = await started(ten());
    store.loadSample();
    const records = [...data().todos, ...data().projects, ...(data().labels ?? [])];
    expect(records.filter((r) => r.deleted && r.updatedAt === NOW)).toHaveLength(10);
    expect(records.filter((r) => !r.deleted)).toHaveLength(29 + 5 + 3);
    expect(data().entries).toBeUndefined();
    expect(deps.replaceLoaded).toHaveBeenCalledWith(data());
    expect(deps.scheduleSave).toHaveBeenCalledWith(data());
  });

  it("clearAll marks every live record deleted", async () => {
    const { store, deps, data } = await started(ten());
    store.clearAll();
    expect(data().todos.every((t) => t.deleted && t.updatedAt === NOW)).toBe(true);
    expect(deps.replaceLoaded).toHaveBeenCalledWith(data());
  });

  it("a sample asked for while the list still loads replaces the stored list, not nothing", async () => {
    let resolve!: (d: TodoList) => void;
    const fake = fakeDeps(new Promise<TodoList>((r) => (resolve = r)));
    const store = createTodoStore(fake.deps);
    const start = store.start();
    store.loadSample();
    expect(fake.deps.scheduleSave).not.toHaveBeenCalled();
    resolve(ten());
    await start;
    const data = store.getSnapshot()!;
    expect(data.todos.filter((t) => t.deleted)).toHaveLength(8);
    expect(data.todos.filter((t) => !t.deleted)).toHaveLength(29);
  });

  it("loadSample on a store that never loaded gives the sample itself", () => {
    const store: TodoStore = createTodoStore(fakeDeps(doc([])).deps);
    store.loadSample();
    expect(store.getSnapshot()?.todos).toHaveLength(29);
  });
});
