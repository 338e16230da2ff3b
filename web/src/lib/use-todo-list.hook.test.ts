// @vitest-environment jsdom
// The hook over the page's real persistence, in a plain browser (local storage).
import { act, renderHook } from "@testing-library/react";
import { StrictMode, createElement, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const EMPTY = { version: 1, todos: [], projects: [] };
const strict = ({ children }: { children: ReactNode }) => createElement(StrictMode, null, children);

async function mount() {
  vi.resetModules();
  const { useTodoList } = await import("./use-todo-list");
  const view = renderHook(() => useTodoList(), { wrapper: strict });
  await act(() => vi.advanceTimersByTimeAsync(0));
  return view;
}

const stored = () => JSON.parse(localStorage.getItem("quorbel:data") ?? "null");

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-05-04T10:00:00.000Z"));
  localStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("useTodoList", () => {
  it("stores the empty list at the first start, then saves 300 ms after a change", async () => {
    const { result, unmount } = await mount();
    expect(result.current.data).toEqual(EMPTY);
    expect(stored()).toEqual(EMPTY);

    let id = "";
    act(() => {
      id = result.current.addTodo({ title: "Buy milk" });
    });
    expect(result.current.data?.todos.map((t) => t.id)).toEqual([id]);
    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(stored().todos).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(stored().todos.map((t: { title: string }) => t.title)).toEqual(["Buy milk"]);
    unmount();
  });

  it("an unload inside the save window still writes the latest list", async () => {
    const { result, unmount } = await mount();
    act(() => {
      result.current.addTodo({ title: "Late" });
    });
    window.dispatchEvent(new Event("beforeunload"));
    expect(stored().todos.map((t: { title: string }) => t.title)).toEqual(["Late"]);
    unmount();
  });

  it("merges what another tab wrote, and keeps its operations stable across renders", async () => {
    const { result, unmount } = await mount();
    const ops = result.current.addTodo;
    const other = {
      ...EMPTY,
      todos: [{ id: "x", title: "From the other tab", projectId: null, parentId: null, order: 0, done: false, completedAt: null, urgent: false, dueAt: null, createdAt: "2026-05-04T09:00:00.000Z", updatedAt: "2026-05-04T09:00:00.000Z" }],
    };
    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: "quorbel:data", newValue: JSON.stringify(other) }));
    });
    expect(result.current.data?.todos.map((t) => t.title)).toEqual(["From the other tab"]);
    expect(result.current.addTodo).toBe(ops);
    unmount();
    // Ended: another tab's writes no longer reach it.
    window.dispatchEvent(new StorageEvent("storage", { key: "quorbel:data", newValue: JSON.stringify(EMPTY) }));
    expect(result.current.data?.todos).toHaveLength(1);
  });
});
