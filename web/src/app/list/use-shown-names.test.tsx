// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import { TodoListView } from "./todo-list-view";

type Callback = (entries: { target: Element; isIntersecting: boolean }[]) => void;

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("view-transition names", () => {
  it("go only to rows on screen or near it", () => {
    let report: Callback = () => {};
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        constructor(callback: Callback) {
          report = callback;
        }
        observe() {}
        disconnect() {}
      },
    );
    render(<TodoListView rows={["a", "b", "c"].map((id) => ({ todo: todo(id), depth: 0 as const }))} onToggle={vi.fn()} />);
    const row = (id: string) => document.querySelector<HTMLElement>(`[data-todo-id="${id}"]`)!;
    act(() => report([{ target: row("a"), isIntersecting: true }, { target: row("b"), isIntersecting: true }, { target: row("c"), isIntersecting: false }]));
    expect(["a", "b", "c"].map((id) => row(id).style.viewTransitionName)).toEqual(["todo-a", "todo-b", ""]);
    act(() => report([{ target: row("a"), isIntersecting: false }, { target: row("c"), isIntersecting: true }]));
    expect(["a", "b", "c"].map((id) => row(id).style.viewTransitionName)).toEqual(["", "todo-b", "todo-c"]);
  });
});
