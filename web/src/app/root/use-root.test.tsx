// @vitest-environment jsdom
// The main window's decisions over the page's real store, in a plain browser (local storage).
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import type { TodoList } from "../../lib/todo-list";
import { useTodoList } from "../../lib/use-todo-list";

const AT = "2026-05-01T00:00:00.000Z";
const seeded = (): TodoList => ({
  version: 1,
  projects: [
    { id: "p1", name: "Home", color: "red", order: 0, updatedAt: AT },
    { id: "p2", name: "Work", color: "blue", order: 1, updatedAt: AT },
  ],
  todos: [
    todo("a", { title: "Water plants", projectId: "p1", order: 0, updatedAt: AT }),
    todo("b", { title: "Old", done: true, completedAt: AT, order: 1, updatedAt: AT }),
    todo("c", { title: "Older", done: true, completedAt: AT, order: 2, updatedAt: AT }),
  ],
});

const stored = (): TodoList => JSON.parse(localStorage.getItem("quorbel:data") ?? "null");

async function mountRoot() {
  vi.resetModules();
  const { useRoot } = await import("./use-root");
  const hook = renderHook(() => useRoot(useTodoList(), ""));
  await act(() => vi.advanceTimersByTimeAsync(0));
  return hook;
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  localStorage.setItem("quorbel:data", JSON.stringify(seeded()));
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the root's view", () => {
  it("falls back to all tasks when the viewed project is deleted elsewhere", async () => {
    const hook = await mountRoot();
    act(() => hook.result.current.ops.chooseView("p1"));
    expect(hook.result.current.state.view).toBe("p1");
    // Another window deletes the project and saves; this page hears it through storage.
    const other = seeded();
    other.projects[0] = { ...other.projects[0], deleted: true, updatedAt: "2026-05-02T00:00:00.000Z" };
    await act(async () => {
      localStorage.setItem("quorbel:data", JSON.stringify(other));
      window.dispatchEvent(new StorageEvent("storage", { key: "quorbel:data", newValue: JSON.stringify(other) }));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(hook.result.current.state.view).toBe("__all");
  });

  it("keeps its operations while only the window's own state changes, and renews them with the list", async () => {
    // Whatever is built on the operations (the sidebar's entries, the rows' handlers) draws again only when they change.
    const hook = await mountRoot();
    const first = hook.result.current.ops;
    act(() => hook.result.current.ops.setActivityOpen(true));
    act(() => hook.result.current.ops.setQuery("water"));
    expect(hook.result.current.state.activityOpen).toBe(true);
    expect(hook.result.current.ops).toBe(first);
    act(() => hook.result.current.ops.restore(["b"]));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(hook.result.current.todos.find((t) => t.id === "b")?.done).toBe(false);
    expect(hook.result.current.ops).not.toBe(first);
  });

  it("remembers the composer's last project, and forgets it for a to-do without one", async () => {
    const hook = await mountRoot();
    expect(hook.result.current.state.composerProject).toBeNull();
    act(() => void hook.result.current.ops.submitComposer({ title: "Report", projectId: "p2" }));
    expect(localStorage.getItem("quorbel:lastProject")).toBe("p2");
    expect(hook.result.current.state.composerProject).toBe("p2");
    act(() => hook.result.current.ops.chooseView("p1"));
    expect(hook.result.current.state.composerProject).toBe("p1");
    act(() => hook.result.current.ops.chooseView("__unfiled"));
    expect(hook.result.current.state.composerProject).toBe("p2");
    act(() => void hook.result.current.ops.submitComposer({ title: "Loose", projectId: null }));
    expect(localStorage.getItem("quorbel:lastProject")).toBeNull();
    expect(hook.result.current.state.composerProject).toBeNull();
  });

  it("submitting with the open flag opens the new to-do in the sheet with its note focused", async () => {
    const hook = await mountRoot();
    let id = "";
    act(() => {
      hook.result.current.ops.newTodo();
      id = hook.result.current.ops.submitComposer({ title: "Plan", projectId: null }, true);
    });
    expect(hook.result.current.state).toMatchObject({ sheetTodo: id, composerOpen: false });
    expect(hook.result.current.state.focus.note).toBe(1);
  });

  it("a new project takes the next palette colour and becomes the view", async () => {
    const hook = await mountRoot();
    let id = "";
    act(() => {
      id = hook.result.current.ops.newProject();
    });
    expect(hook.result.current.state.view).toBe(id);
    expect(hook.result.current.projects.find((p) => p.id === id)).toMatchObject({ name: "New project", color: "yellow" });
    expect(hook.result.current.state.focus.rename).toBe(1);
  });
});

describe("status changes from a row", () => {
  it("skips the current pick, animates done, asks for a review link, sets the rest", async () => {
    const hook = await mountRoot();
    const row = () => hook.result.current.todos.find((t) => t.id === "a")!;
    act(() => hook.result.current.ops.changeStatus(row(), "todo"));
    expect(row().updatedAt).toBe(AT);

    act(() => hook.result.current.ops.changeStatus(row(), "in_review"));
    expect(hook.result.current.state.reviewTodo).toBe("a");
    act(() => hook.result.current.ops.submitReview(row(), "https://example.org/doc"));
    expect(row().review).toMatchObject({ url: "https://example.org/doc" });
    expect(hook.result.current.state.reviewTodo).toBeNull();

    act(() => hook.result.current.ops.changeStatus(row(), "done"));
    expect(hook.result.current.completion.completing.has("a")).toBe(true);
    expect(row().done).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(320));
    expect(row().done).toBe(true);
  });
});

describe("confirmations", () => {
  it("clearing activity counts the finished to-dos and runs only when confirmed", async () => {
    const hook = await mountRoot();
    act(() => hook.result.current.ops.askClearActivity());
    expect(hook.result.current.state.confirm?.body).toBe(
      "Permanently deletes 2 completed items. Your open to-dos and projects stay.",
    );
    expect(hook.result.current.todos).toHaveLength(3);
    act(() => hook.result.current.state.confirm!.run());
    expect(hook.result.current.todos.map((t) => t.id)).toEqual(["a"]);
  });

  it("deleting the viewed project asks first, then returns to all tasks", async () => {
    const hook = await mountRoot();
    act(() => hook.result.current.ops.chooseView("p1"));
    act(() => hook.result.current.ops.askDeleteProject(hook.result.current.projects[0]));
    expect(hook.result.current.state.confirm).toMatchObject({ title: "Delete Home?", action: "Delete project" });
    expect(hook.result.current.projects).toHaveLength(2);
    act(() => hook.result.current.state.confirm!.run());
    expect(hook.result.current.projects.map((p) => p.id)).toEqual(["p2"]);
    expect(hook.result.current.state.view).toBe("__all");
  });
});

describe("the page", () => {
  it("an empty list offers the sample list, which loads when chosen", async () => {
    localStorage.clear();
    vi.resetModules();
    const { App } = await import("./app");
    render(<App />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("No to-dos yet")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Or load the sample list" }));
    expect(screen.queryByTestId("list-empty")).toBeNull();
    expect(screen.getByTestId("todo-titles").querySelectorAll("li").length).toBeGreaterThan(5);
  });

  it("the confirmation dialog runs its action once, and Cancel runs nothing", async () => {
    const { ConfirmDialog } = await import("./confirm-dialog");
    const run = vi.fn();
    const onClose = vi.fn();
    const request = { title: "Clear everything?", body: "Gone.", action: "Clear everything", run };
    const view = render(<ConfirmDialog request={request} onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(run).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);
    view.rerender(<ConfirmDialog request={{ ...request }} onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Clear everything" }));
    expect(run).toHaveBeenCalledTimes(1);
  });
});
