// @vitest-environment jsdom
// The Quick Add page over the page's real store (local storage), with the window glue faked:
// the keys of its input, what it lists, and the rebuild each time the window gains the focus.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { todo as fixtureTodo } from "../../lib/todo-fixtures";
import type { Todo } from "../../lib/todo-list";

const glue = vi.hoisted(() => ({
  focus: [] as Array<(focused: boolean) => void>,
  hide: 0,
  showMain: 0,
}));

vi.mock("../../lib/shell/window", () => ({
  hideCurrentWindow: vi.fn(async () => {
    glue.hide += 1;
  }),
  showMainWindow: vi.fn(async () => {
    glue.showMain += 1;
  }),
  onWindowFocusChanged: vi.fn(async (callback: (focused: boolean) => void) => {
    glue.focus.push(callback);
    return () => {
      glue.focus = glue.focus.filter((c) => c !== callback);
    };
  }),
}));

import { QuickAddPage } from "./quick-add-page";

const AT = "2026-05-01T00:00:00.000Z";
const todo = (title: string, order: number, extra: Partial<Todo> = {}) =>
  fixtureTodo(`id-${title}`, { title, order, createdAt: AT, updatedAt: AT, ...extra });

const seeded = {
  version: 1,
  projects: [{ id: "p1", name: "Home", color: "lime", order: 0, updatedAt: AT }],
  todos: [
    todo("Second", 2, { projectId: "p1" }),
    todo("First", 1),
    todo("Parked", 0, { phase: { is: "backlog", at: "2026-05-02T00:00:00.000Z" } }),
    todo("Done", -1, { done: true, completedAt: "2026-05-02T00:00:00.000Z" }),
    todo("Gone", -2, { deleted: true }),
    todo("A step", -3, { parentId: "id-First" }),
  ],
};

const stored = () => JSON.parse(localStorage.getItem("quorbel:data") ?? "null");
const shownTitles = () =>
  [...screen.getByTestId("todo-titles").querySelectorAll("[data-todo-id]")].map((row) => row.querySelector(".row-title")?.textContent);
const input = () => screen.getByTestId("todo-input") as HTMLInputElement;

async function show() {
  render(
    <StrictMode>
      <QuickAddPage />
    </StrictMode>,
  );
  await act(() => vi.advanceTimersByTimeAsync(50));
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  localStorage.setItem("quorbel:data", JSON.stringify(seeded));
  glue.focus = [];
  glue.hide = 0;
  glue.showMain = 0;
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("QuickAddPage", () => {
  it("lists the open top-level to-dos in order, without the backlog or sub-tasks, and focuses its input", async () => {
    await show();
    expect(shownTitles()).toEqual(["First", "Second"]);
    expect(document.activeElement).toBe(input());
    // Compact rows with the project dot, and none of the main window's row menus or note buttons.
    const rows = screen.getByTestId("todo-titles").querySelectorAll("[data-todo-id]");
    expect(rows[0].closest("[data-compact]")).not.toBeNull();
    expect(screen.queryByRole("button", { name: /Show note/ })).toBeNull();
  });

  it("adds one line with Enter at the top, without a project; spaces add nothing and stay", async () => {
    await show();
    fireEvent.change(input(), { target: { value: "   " } });
    fireEvent.keyDown(input(), { key: "Enter" });
    expect(input().value).toBe("   ");
    expect(stored().todos).toHaveLength(6);

    fireEvent.change(input(), { target: { value: "  Buy milk " } });
    fireEvent.keyDown(input(), { key: "Enter" });
    expect(input().value).toBe("");
    expect(shownTitles()[0]).toBe("Buy milk");
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(stored().todos[0]).toMatchObject({ title: "Buy milk", projectId: null, urgent: false, dueAt: null });
  });

  it("Escape clears the text first and hides the window the second time", async () => {
    await show();
    fireEvent.change(input(), { target: { value: "Half a thought" } });
    fireEvent.keyDown(input(), { key: "Escape" });
    expect(input().value).toBe("");
    expect(glue.hide).toBe(0);
    fireEvent.keyDown(input(), { key: "Escape" });
    expect(glue.hide).toBe(1);
  });

  it("rebuilds on each focus gain, keeping the typed text and the selection, and focuses the input", async () => {
    await show();
    fireEvent.change(input(), { target: { value: "Keep me" } });
    fireEvent.click(screen.getByText("Second"));
    const before = input();
    (document.activeElement as HTMLElement | null)?.blur();
    act(() => {
      for (const callback of glue.focus) callback(false);
    });
    expect(input()).toBe(before);
    act(() => {
      for (const callback of glue.focus) callback(true);
    });
    await act(() => vi.advanceTimersByTimeAsync(20));
    expect(input()).not.toBe(before);
    expect(input().value).toBe("Keep me");
    expect(document.activeElement).toBe(input());
    expect(document.querySelector("[data-todo-id='id-Second'][data-selected]")).not.toBeNull();

    // The page's own focus event after the same gain builds nothing again; after a loss it does.
    const rebuilt = input();
    act(() => {
      window.dispatchEvent(new Event("focus"));
    });
    expect(input()).toBe(rebuilt);
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
      window.dispatchEvent(new Event("blur"));
      window.dispatchEvent(new Event("focus"));
    });
    await act(() => vi.advanceTimersByTimeAsync(20));
    expect(input()).not.toBe(rebuilt);
    expect(input().value).toBe("Keep me");
  });

  it("ticks a row off after its animation and opens the main window on Open Quorbel", async () => {
    await show();
    fireEvent.click(screen.getAllByRole("checkbox", { name: "Mark done" })[0]);
    expect(shownTitles()).toEqual(["First", "Second"]);
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(shownTitles()).toEqual(["Second"]);

    fireEvent.click(screen.getByRole("button", { name: /Open Quorbel/ }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(glue.showMain).toBe(1);
    expect(glue.hide).toBe(1);
  });

  it("edits a to-do in the dialog on double click and saves it", async () => {
    await show();
    fireEvent.doubleClick(screen.getByText("First"));
    await act(() => vi.advanceTimersByTimeAsync(20));
    const dialog = screen.getByRole("dialog", { name: "Edit to-do" });
    const title = screen.getByRole("textbox", { name: "Title" }) as HTMLInputElement;
    expect(dialog.contains(title)).toBe(true);
    expect(title.value).toBe("First");
    fireEvent.change(title, { target: { value: "First, renamed" } });
    fireEvent.keyDown(title, { key: "Enter" });
    await act(() => vi.advanceTimersByTimeAsync(20));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(shownTitles()).toEqual(["First, renamed", "Second"]);
  });
});
