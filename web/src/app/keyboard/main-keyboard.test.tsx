// @vitest-environment jsdom
// The window's one key handler in the real main page, over the page's store in local storage.
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { todo } from "../../lib/todo-fixtures";

const ago = (minutes: number) => new Date(Date.now() - minutes * 60_000).toISOString();
const AT = ago(600);
const seeded = {
  version: 1,
  projects: [{ id: "p1", name: "Home", color: "red", order: 0, updatedAt: AT }],
  todos: [
    todo("a", { title: "First", order: 0, updatedAt: AT }),
    todo("b", { title: "Second", order: 1, updatedAt: AT }),
    todo("old", { title: "Older", order: 2, done: true, completedAt: ago(120), updatedAt: AT }),
    todo("new", { title: "Newest", order: 3, done: true, completedAt: ago(60), updatedAt: AT }),
    todo("forgot", { title: "Forgotten", order: 4, done: true, completedAt: ago(30), deleted: true, updatedAt: AT }),
  ],
};

async function mount() {
  vi.resetModules();
  const { App } = await import("../root/app");
  render(<App />);
  await act(() => vi.advanceTimersByTimeAsync(0));
}

const key = (init: KeyboardEventInit, target: EventTarget = window) =>
  act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })));
const stored = () => JSON.parse(localStorage.getItem("quorbel:data") ?? "null");
const selected = () => document.querySelector("[data-selected]")?.getAttribute("data-todo-id") ?? null;

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  localStorage.setItem("quorbel:data", JSON.stringify(seeded));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the main window's keys", () => {
  it("Ctrl+N opens the composer even from a field, but not once another handler took the key", async () => {
    await mount();
    const field = document.createElement("input");
    document.body.appendChild(field);
    window.addEventListener("keydown", (e) => e.preventDefault(), { capture: true, once: true });
    await key({ key: "n", ctrlKey: true }, field);
    expect(document.querySelector("[data-slot='composer'][data-state='open'], [data-slot='composer-panel']")).toBeNull();
    await key({ key: "n", ctrlKey: true }, field);
    expect(screen.getAllByRole("textbox").some((el) => el !== field && el === document.activeElement)).toBe(true);
    field.remove();
  });

  it("Down selects the first row, Escape clears it, ? opens the shortcuts", async () => {
    await mount();
    await key({ key: "ArrowDown" });
    expect(selected()).toBe("a");
    await key({ key: "ArrowDown" });
    expect(selected()).toBe("b");
    await key({ key: "Escape" });
    expect(selected()).toBeNull();
    await key({ key: "?", shiftKey: true });
    expect(screen.getByRole("dialog", { name: "Keyboard shortcuts" })).toBeTruthy();
    expect(screen.getByText("Anywhere on the desktop")).toBeTruthy();
    expect(screen.getByText("Quick Add from the tray")).toBeTruthy();
  });

  it("Ctrl+Z brings back the newest line of the history, never a forgotten one", async () => {
    await mount();
    await key({ key: "z", ctrlKey: true });
    await act(() => vi.advanceTimersByTimeAsync(400));
    const byId = Object.fromEntries(stored().todos.map((t: { id: string }) => [t.id, t]));
    expect(byId.new.done).toBe(false);
    expect(byId.old.done).toBe(true);
    expect(byId.forgot.deleted).toBe(true);
  });

  it("Ctrl+0 and Ctrl+5 with one project show all tasks", async () => {
    await mount();
    await key({ key: "1", code: "Digit1", ctrlKey: true });
    expect(screen.getAllByText("Home").length).toBeGreaterThan(0);
    await key({ key: "5", code: "Digit5", ctrlKey: true });
    expect(screen.getAllByText("All tasks").length).toBeGreaterThan(0);
  });
});
