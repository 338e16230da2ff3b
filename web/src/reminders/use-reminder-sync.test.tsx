// @vitest-environment jsdom
import { StrictMode, type ReactNode } from "react";
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EventHandler } from "../lib/shell/bridge";
import { todo } from "../lib/todo-fixtures";
import type { Project, Todo } from "../lib/todo-list";
import { reminderId } from "./reminder-sync";
import { useReminderSync } from "./use-reminder-sync";

const home: Project = { id: "p-home", name: "Home", color: "red", order: 0 };
const soon = (minutes: number) => new Date(Date.now() + minutes * 60_000).toISOString();

type Call = { command: string; args: Record<string, unknown> };

/** A native side with a notification centre that keeps what it is told. */
function fakeNative({ notifications = "allowed", hold }: { notifications?: string; hold?: (command: string) => Promise<void> | undefined } = {}) {
  const calls: Call[] = [];
  const pending: string[] = [];
  const delivered: string[] = [];
  const answer = (command: string, args: Record<string, unknown>): unknown => {
    switch (command) {
      case "reminders_authorize":
        return notifications === "allowed";
      case "permissions":
        return { microphone: "ask", notifications };
      case "pending":
        return [...pending];
      case "delivered":
        return [...delivered];
      case "schedule":
        if (!pending.includes(args.id as string)) pending.push(args.id as string);
        return null;
      case "cancel":
        for (const id of args.ids as string[]) if (pending.includes(id)) pending.splice(pending.indexOf(id), 1);
        return null;
      case "withdraw":
        for (const id of args.ids as string[]) if (delivered.includes(id)) delivered.splice(delivered.indexOf(id), 1);
        return null;
      default:
        throw new Error(`unknown command ${command}`);
    }
  };
  window.__QUORBEL__ = {
    label: "main",
    invoke: async (command, args = {}) => {
      calls.push({ command, args });
      // Answered as things stand when asked, however late the answer arrives.
      const value = answer(command, args);
      await hold?.(command);
      return value;
    },
    listen: (_event: string, _handler: EventHandler) => () => {},
  };
  return {
    calls,
    pending,
    delivered,
    commands: () => calls.map((c) => c.command),
    of: (command: string) => calls.filter((c) => c.command === command).map((c) => c.args),
    reset: () => calls.splice(0),
  };
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 30; i++) await Promise.resolve();
  });
}

interface Props {
  todos: Todo[];
  projects?: Project[];
  enabled?: boolean;
}

async function mount(initial: Props) {
  const wrapper = ({ children }: { children: ReactNode }) => <StrictMode>{children}</StrictMode>;
  const hook = renderHook((p: Props) => useReminderSync(p.todos, p.projects ?? [home], p.enabled ?? true), {
    initialProps: initial,
    wrapper,
  });
  await settle();
  return {
    hook,
    async update(next: Props) {
      hook.rerender(next);
      await settle();
    },
  };
}

afterEach(() => {
  cleanup();
  delete window.__QUORBEL__;
  vi.restoreAllMocks();
});

describe("useReminderSync", () => {
  it("calls nothing outside the window shell or before the list has loaded", async () => {
    const { hook } = await mount({ todos: [todo("a", { dueAt: soon(5) })] });
    expect(hook.result.current).toBe(false);

    const native = fakeNative();
    await mount({ todos: [todo("a", { dueAt: soon(5) })], enabled: false });
    expect(native.calls).toEqual([]);
  });

  it("schedules a due time with its content, asking for permission once per page", async () => {
    const native = fakeNative();
    const a = todo("a", { title: "Water plants", dueAt: soon(5), projectId: "p-home" });
    const view = await mount({ todos: [a] });
    expect(native.of("schedule")).toEqual([
      { id: reminderId(a), title: "Water plants", body: "Home", repeating: false, at: Date.parse(a.dueAt!) },
    ]);
    expect(native.pending).toEqual([reminderId(a)]);

    await view.update({ todos: [{ ...a, title: "Water the plants" }] });
    await act(async () => void window.dispatchEvent(new Event("focus")));
    await settle();
    expect(native.of("reminders_authorize")).toHaveLength(1);
    // The rename re-armed the same identifier; the focus run found nothing to do.
    expect(native.of("schedule").map((s) => [s.id, s.title])).toEqual([
      [reminderId(a), "Water plants"],
      [reminderId(a), "Water the plants"],
    ]);
  });

  it("does not ask for permission while no to-do has a future due time", async () => {
    const native = fakeNative();
    await mount({ todos: [todo("a"), todo("b", { dueAt: soon(-5) })] });
    expect(native.commands()).not.toContain("reminders_authorize");
    expect(native.commands()).toContain("pending");
  });

  it("runs on a change of the signature only: notes and labels call nothing", async () => {
    const native = fakeNative();
    const a = todo("a", { dueAt: soon(5) });
    const view = await mount({ todos: [a] });
    native.reset();
    for (let n = 0; n < 10; n++) {
      await view.update({ todos: [{ ...a, note: `note ${n}`, labels: [`l${n}`] }] });
    }
    expect(native.calls).toEqual([]);

    const moved = { ...a, dueAt: soon(65) };
    await view.update({ todos: [moved] });
    expect(native.of("cancel")).toEqual([{ ids: [reminderId(a)] }]);
    expect(native.of("schedule").map((s) => s.id)).toEqual([reminderId(moved)]);
    expect(native.pending).toEqual([reminderId(moved)]);
  });

  it("stops a run that a newer one superseded", async () => {
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    let held = true;
    const native = fakeNative({ hold: (command) => (command === "pending" && held ? gate : undefined) });
    const a = todo("a", { title: "First", dueAt: soon(5) });
    const view = await mount({ todos: [a] });
    expect(native.of("schedule")).toEqual([]);
    held = false;
    await view.update({ todos: [{ ...a, title: "Second" }] });
    expect(native.of("schedule").map((s) => s.title)).toEqual(["Second"]);
    // The held runs were told nothing was pending; had they gone on, they would schedule again.
    native.reset();
    release();
    await settle();
    expect(native.calls).toEqual([]);
  });

  it.each([
    ["a future due time: the banner shows", soon(5), true],
    ["no future due time: it does not", soon(-5), false],
  ])("with notifications denied and %s", async (_, dueAt, off) => {
    const native = fakeNative({ notifications: "denied" });
    native.pending.push("quorbel:old:2026-01-01T00:00:00.000Z");
    const { hook } = await mount({ todos: [todo("a", { dueAt })] });
    expect(hook.result.current).toBe(off);
    // Nothing is scheduled, but what is stale still goes.
    expect(native.of("schedule")).toEqual([]);
    expect(native.of("cancel")).toEqual([{ ids: ["quorbel:old:2026-01-01T00:00:00.000Z"] }]);
  });

  it("logs a failed schedule and goes on with the next", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const native = fakeNative();
    const bridge = window.__QUORBEL__!;
    const invoke = bridge.invoke;
    window.__QUORBEL__ = {
      ...bridge,
      invoke: async (command, args = {}) => {
        if (command === "schedule" && args.title === "Bad") {
          native.calls.push({ command, args });
          throw new Error("refused");
        }
        return invoke(command, args);
      },
    };
    const bad = todo("bad", { title: "Bad", dueAt: soon(1) });
    const good = todo("good", { title: "Good", dueAt: soon(2) });
    await mount({ todos: [bad, good] });
    expect(native.of("schedule").map((s) => s.title)).toEqual(["Bad", "Good"]);
    expect(native.pending).toEqual([reminderId(good)]);
    expect(errors.mock.calls.some((c) => c[0] === "[quorbel] schedule failed")).toBe(true);
  });
});
