// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { todo as fixtureTodo } from "./todo-fixtures";
import type { Todo } from "./todo-list";
import { badgeTitle, setTrayBadge, updateTrayBadge, urgentCount } from "./tray-badge";

const created = "2024-05-01T09:00:00.000Z";

function todo(fields: Partial<Todo> = {}): Todo {
  return fixtureTodo(crypto.randomUUID(), {
    title: "A to-do",
    urgent: true,
    deleted: false,
    createdAt: created,
    updatedAt: created,
    ...fields,
  });
}

function fakeShell(invoke = vi.fn(async (_command: string, _args?: Record<string, unknown>): Promise<unknown> => null)) {
  window.__QUORBEL__ = { label: "main", invoke, listen: vi.fn(() => () => {}) };
  return invoke;
}

afterEach(() => {
  delete window.__QUORBEL__;
  vi.restoreAllMocks();
});

describe("urgentCount", () => {
  it.each([
    ["open urgent", [todo()], 1],
    ["not urgent", [todo({ urgent: false })], 0],
    ["done", [todo({ done: true, completedAt: created })], 0],
    ["in the backlog", [todo({ phase: { is: "backlog", at: created } })], 0],
    ["in progress", [todo({ phase: { is: "in_progress", at: created } })], 1],
    ["in review with a backlog phase", [todo({ phase: { is: "backlog", at: created }, review: { at: created, url: null } })], 1],
    ["a backlog phase older than the to-do", [todo({ phase: { is: "backlog", at: "2024-04-01T00:00:00.000Z" } })], 1],
    [
      "three urgent, one in the backlog",
      [todo(), todo(), todo({ phase: { is: "backlog", at: created } })],
      2,
    ],
  ])("%s", (_name, todos, count) => {
    expect(urgentCount(todos)).toBe(count);
  });
});

describe("badgeTitle", () => {
  it.each([
    [0, ""],
    [1, "1"],
    [12, "12"],
  ])("%i reads %j", (count, title) => expect(badgeTitle(count)).toBe(title));
});

describe("setTrayBadge", () => {
  it("skips a run that was overtaken before it started", async () => {
    let release!: () => void;
    const invoke = fakeShell(
      vi.fn(async () => {
        if (!release) await new Promise<void>((done) => (release = done));
        return null;
      }),
    );
    const first = setTrayBadge(1);
    await Promise.resolve();
    await Promise.resolve();
    setTrayBadge(2);
    const last = setTrayBadge(3);
    release();
    await first;
    await last;
    expect(invoke.mock.calls).toEqual([
      ["plugin:tray|set_title", { id: "quorbel", title: "1" }],
      ["plugin:tray|set_title", { id: "quorbel", title: "3" }],
    ]);
  });

  it("logs a failure and carries on", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    fakeShell(vi.fn(async () => Promise.reject(new Error("no tray"))));
    await setTrayBadge(4);
    expect(error).toHaveBeenCalledWith("[quorbel] tray badge failed", expect.any(Error));
  });
});

describe("updateTrayBadge", () => {
  it("sets the title when the count changes, and the empty text at zero", async () => {
    const invoke = fakeShell();
    const three = [todo(), todo(), todo({ phase: { is: "backlog", at: created } })];
    const { rerender } = renderHook(({ todos }) => updateTrayBadge(todos), { initialProps: { todos: three } });
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    rerender({ todos: [...three] }); // same count: no new call
    rerender({ todos: [] });
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(2));
    expect(invoke.mock.calls.map(([, args]) => (args as { title: string }).title)).toEqual(["2", ""]);
  });

  it("does nothing outside the desktop shell", async () => {
    // invoke() outside the shell rejects, which would be logged as a badge failure
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    renderHook(() => updateTrayBadge([todo()]));
    await new Promise((done) => setTimeout(done, 0));
    expect(error).not.toHaveBeenCalled();
  });
});
