// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import type { Todo, TodoList } from "../../lib/todo-list";
import { todoStatus } from "../../lib/todo-status";
import { useTodoList } from "../../lib/use-todo-list";
import { ReviewLinkDialog } from "./review-link-dialog";
import { NOT_A_LINK } from "./review-link";

afterEach(cleanup);

function open(t: Todo) {
  const onSubmit = vi.fn();
  const onClose = vi.fn();
  const view = render(<ReviewLinkDialog todo={t} onSubmit={onSubmit} onClose={onClose} />);
  return { onSubmit, onClose, view, field: () => screen.getByRole("textbox", { name: "Review link" }) as HTMLInputElement };
}

const AT = "2026-05-01T00:00:00.000Z";

describe("ReviewLinkDialog", () => {
  it.each([
    ["a note with a link fills it in", todo("a", { note: "See www.example.com/proto, thanks" }), "Mark in review", "https://www.example.com/proto", "Mark in review"],
    ["in review with a link", todo("a", { review: { at: AT, url: "https://x.test/a" } }), "Change review link", "https://x.test/a", "Save link"],
    ["in review without a link", todo("a", { review: { at: AT, url: null } }), "Add review link", "", "Save link"],
    ["done but still carrying a review", todo("a", { done: true, completedAt: AT, review: { at: AT, url: "https://x.test/a" } }), "Mark in review", "https://x.test/a", "Mark in review"],
  ])("%s", (_name, t, title, text, confirm) => {
    const { field } = open(t);
    expect(screen.getByRole("heading", { name: title })).toBeTruthy();
    expect(field().value).toBe(text);
    expect(screen.getByRole("button", { name: new RegExp(`^${confirm}`) })).toBeTruthy();
    expect(document.activeElement).toBe(field());
  });

  it("confirming an empty field submits no link", () => {
    const { onSubmit, field } = open(todo("a"));
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(onSubmit).toHaveBeenCalledWith(expect.objectContaining({ id: "a" }), null);
  });

  it("text with spaces and no link shows the error and submits nothing; typing clears it", () => {
    const { onSubmit, field } = open(todo("a"));
    fireEvent.change(field(), { target: { value: "the big prototype" } });
    fireEvent.click(screen.getByRole("button", { name: /^Mark in review/ }));
    expect(onSubmit).not.toHaveBeenCalled();
    expect(screen.getByRole("alert").textContent).toBe(NOT_A_LINK);
    expect(field().getAttribute("aria-invalid")).toBe("true");
    fireEvent.change(field(), { target: { value: "figma.com/file/1" } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(onSubmit).toHaveBeenCalledWith(expect.anything(), "https://figma.com/file/1");
  });

  it("Enter during an input-method composition does not confirm", () => {
    const { onSubmit, field } = open(todo("a"));
    fireEvent.keyDown(field(), { key: "Enter", isComposing: true });
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("a different to-do resets the text and the error", () => {
    const { view, field, onSubmit, onClose } = open(todo("a"));
    fireEvent.change(field(), { target: { value: "not a link" } });
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(screen.queryByRole("alert")).toBeTruthy();
    view.rerender(<ReviewLinkDialog todo={todo("b", { note: "https://b.test" })} onSubmit={onSubmit} onClose={onClose} />);
    expect(field().value).toBe("https://b.test");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("Cancel closes", () => {
    const { onClose } = open(todo("a"));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalled();
  });
});

describe("submitting on a done to-do", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
    const list: TodoList = {
      version: 1,
      projects: [],
      todos: [todo("d", { title: "Shipped", done: true, completedAt: AT, review: { at: AT, url: "https://old.test" }, updatedAt: AT })],
    };
    localStorage.setItem("quorbel:data", JSON.stringify(list));
  });
  afterEach(() => vi.useRealTimers());

  it("reopens it in review with the link, through the root", async () => {
    vi.resetModules();
    const { useRoot } = await import("../root/use-root");
    const hook = renderHook(() => useRoot(useTodoList(), ""));
    await act(() => vi.advanceTimersByTimeAsync(0));
    const done = hook.result.current.stored!.todos[0];
    expect(todoStatus(done)).toBe("done");
    act(() => hook.result.current.ops.submitReview(done, "https://new.test/pr/1"));
    const after = hook.result.current.stored!.todos[0];
    expect(after.done).toBe(false);
    expect(todoStatus(after)).toBe("in_review");
    expect(after.review?.url).toBe("https://new.test/pr/1");
    expect(hook.result.current.state.reviewTodo).toBeNull();
  });
});
