// @vitest-environment jsdom
// Both pages over the page's real store, in a plain browser (local storage).
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { todo as fixtureTodo } from "../lib/todo-fixtures";
import type { Todo } from "../lib/todo-list";

const AT = "2026-05-01T00:00:00.000Z";
const todo = (title: string, order: number, extra: Partial<Todo> = {}) =>
  fixtureTodo(`id-${title}`, { title, order, createdAt: AT, updatedAt: AT, ...extra });

const seeded = {
  version: 1,
  projects: [],
  todos: [
    todo("Second", 2),
    todo("First", 1),
    todo("Parked", 0, { phase: { is: "backlog", at: "2026-05-02T00:00:00.000Z" } }),
    todo("Done", -1, { done: true, completedAt: "2026-05-02T00:00:00.000Z" }),
    todo("Gone", -2, { deleted: true }),
    todo("A step", -3, { parentId: "id-First" }),
  ],
};

async function show(which: "main" | "popover") {
  vi.resetModules();
  const { App } = await import("./root/app");
  const { QuickAddPage } = await import("./quick-add/quick-add-page");
  const Page = which === "main" ? App : QuickAddPage;
  render(<StrictMode><Page /></StrictMode>);
  await act(() => vi.advanceTimersByTimeAsync(0));
}

const titles = () => screen.getByTestId("todo-titles").querySelectorAll("li");
// A main-window row shows more than its title; the title sits in .row-title.
const titleOf = (li: Element) => (li.querySelector(".row-title") ?? li).textContent;
const stored = () => JSON.parse(localStorage.getItem("quorbel:data") ?? "null");

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  localStorage.setItem("quorbel:data", JSON.stringify(seeded));
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the pages", () => {
  it.each([
    ["main", ["First", "Second"]],
    ["popover", ["First", "Second"]],
  ] as const)("%s lists the open top-level to-dos in order", async (which, expected) => {
    await show(which);
    expect([...titles()].map(titleOf)).toEqual(expected);
  });

  it("main keeps the backlog in its own tab", async () => {
    await show("main");
    fireEvent.click(screen.getByRole("tab", { name: /^Backlog/ }));
    expect([...titles()].map(titleOf)).toEqual(["Parked"]);
  });

  it("adds through the store: first in the list, saved 300 ms later, blank text ignored", async () => {
    await show("main");
    fireEvent.click(screen.getAllByRole("button", { name: /^New to-do/ })[0]);
    const input = screen.getByTestId("todo-input");
    fireEvent.change(input, { target: { value: "   " } });
    fireEvent.click(screen.getByTestId("todo-add"));
    expect(titles()).toHaveLength(2);

    fireEvent.change(input, { target: { value: "  Buy milk " } });
    fireEvent.click(screen.getByTestId("todo-add"));
    expect(titleOf(titles()[0])).toBe("Buy milk");
    expect((input as HTMLInputElement).value).toBe("");
    expect(stored().todos).toHaveLength(6);
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(stored().todos[0]).toMatchObject({ title: "Buy milk", projectId: null, urgent: false, dueAt: null });
  });
});
