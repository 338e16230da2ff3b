// Forgetting a line and clearing the history take the to-dos out of the history for good:
// no line is left, and the keyboard's undo never picks them.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTodoStore, type TodoStoreDeps } from "../../lib/todo-store";
import { todo } from "../../lib/todo-fixtures";
import type { TodoList } from "../../lib/todo-list";
import { newestEvent, timelineEvents } from "./timeline";

const NOW = "2026-05-04T10:00:00.000Z";
const T1 = "2026-05-04T08:00:00.000Z";
const T2 = "2026-05-04T09:00:00.000Z";

async function started(todos: TodoList["todos"]) {
  const deps = {
    loadOnce: () => Promise.resolve({ version: 1, todos, projects: [] } as TodoList),
    watch: () => () => {},
    scheduleSave: () => {},
    saveNow: async () => {},
    replaceLoaded: () => {},
    events: new EventTarget(),
  } satisfies TodoStoreDeps;
  const store = createTodoStore(deps);
  await store.start();
  return { store, lines: () => timelineEvents(store.getSnapshot()!.todos) };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(NOW));
});
afterEach(() => vi.useRealTimers());

const history = () => [
  todo("old", { done: true, completedAt: T1 }),
  todo("gone", { deleted: true, deletedAt: T1 }),
  todo("new", { done: true, completedAt: T2 }),
  todo("open"),
];

describe("forget", () => {
  it.each([
    ["a done line", "new"],
    ["a deleted line", "gone"],
  ])("removes %s and it is never the undo target", async (_name, id) => {
    const { store, lines } = await started(history());
    store.forget(id);
    expect(lines().map((e) => e.todo.id)).not.toContain(id);
    expect(newestEvent(lines())?.todo.id).not.toBe(id);
    // Undo now falls to the newest remaining line; reverting it does not bring the forgotten one back.
    store.revert([newestEvent(lines())!.todo.id]);
    expect(store.getSnapshot()!.todos.find((t) => t.id === id)?.deleted).toBe(true);
  });
});

describe("clearing", () => {
  it.each([
    ["Clear activity", (s: Awaited<ReturnType<typeof started>>["store"]) => s.clearCompleted()],
    ["Clear everything", (s: Awaited<ReturnType<typeof started>>["store"]) => s.clearAll()],
  ])("%s leaves no line behind", async (_name, clear) => {
    const { store, lines } = await started(history());
    expect(lines()).toHaveLength(3);
    clear(store);
    expect(lines()).toEqual([]);
    expect(store.getSnapshot()!.todos.find((t) => t.id === "open")?.deleted ?? false).toBe(_name === "Clear everything");
  });
});
