// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { EventHandler } from "../lib/shell/bridge";
import { todo } from "../lib/todo-fixtures";
import type { Todo } from "../lib/todo-list";
import type { ReminderResponse } from "./reminder-responses";
import { useReminderResponses, type ReminderActs } from "./use-reminder-responses";

function fakeNative(queue: ReminderResponse[]) {
  const handlers = new Set<EventHandler>();
  let gate: Promise<void> | null = null;
  let drains = 0;
  window.__QUORBEL__ = {
    label: "main",
    invoke: async (command) => {
      if (command !== "reminder_responses") throw new Error(`unknown command ${command}`);
      drains++;
      const answer = queue.splice(0);
      if (gate) await gate;
      return answer;
    },
    listen: (_event, handler) => {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
  };
  return {
    queue,
    drains: () => drains,
    listeners: () => handlers.size,
    emit: () => handlers.forEach((h) => h({ event: "reminder-response", payload: null })),
    hold() {
      let release = () => {};
      gate = new Promise<void>((resolve) => (release = resolve));
      return release;
    },
  };
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });
}

function recorder() {
  const log: string[] = [];
  const act: ReminderActs = {
    finish: (id) => log.push(`finish ${id}`),
    move: (id, dueAt) => log.push(`move ${id} ${dueAt}`),
    open: (id) => log.push(`open ${id}`),
  };
  return { log, act };
}

const list: Todo[] = [todo("a"), todo("b"), todo("c")];

afterEach(() => {
  cleanup();
  delete window.__QUORBEL__;
});

describe("useReminderResponses", () => {
  it("drains at start and applies finish, then move, then open", async () => {
    fakeNative([
      { id: "c", kind: "open", until: null },
      { id: "b", kind: "snooze", until: Date.parse("2026-03-01T10:00:00.000Z") },
      { id: "a", kind: "done", until: null },
    ]);
    const { log, act: acts } = recorder();
    renderHook(() => useReminderResponses(true, list, acts));
    await settle();
    expect(log).toEqual(["finish a", "move b 2026-03-01T10:00:00.000Z", "open c"]);
  });

  it("drains again on the event, on focus and on visibility changes, until it goes", async () => {
    const native = fakeNative([]);
    const { log, act: acts } = recorder();
    const hook = renderHook(() => useReminderResponses(true, list, acts));
    await settle();
    native.queue.push({ id: "a", kind: "open", until: null });
    await act(async () => native.emit());
    await settle();
    expect(log).toEqual(["open a"]);

    const before = native.drains();
    await act(async () => {
      window.dispatchEvent(new Event("focus"));
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await settle();
    expect(native.drains()).toBe(before + 2);

    hook.unmount();
    expect(native.listeners()).toBe(0);
  });

  it("changes nothing when a drain answers after the hook went", async () => {
    const native = fakeNative([{ id: "a", kind: "done", until: null }]);
    const release = native.hold();
    const { log, act: acts } = recorder();
    const hook = renderHook(() => useReminderResponses(true, list, acts));
    await settle();
    hook.unmount();
    release();
    await settle();
    expect(log).toEqual([]);
  });

  it("finishes a to-do once when two drains land before the list changes", async () => {
    const native = fakeNative([]);
    const { log, act: acts } = recorder();
    renderHook(() => useReminderResponses(true, list, acts));
    await settle();
    native.queue.push({ id: "a", kind: "done", until: null });
    const release = native.hold();
    await act(async () => native.emit());
    native.queue.push({ id: "a", kind: "done", until: null });
    await act(async () => native.emit());
    release();
    await settle();
    expect(log).toEqual(["finish a"]);
  });

  it("calls nothing outside the shell or before the list has loaded", async () => {
    const { log, act: acts } = recorder();
    renderHook(() => useReminderResponses(true, list, acts));
    const native = fakeNative([{ id: "a", kind: "done", until: null }]);
    renderHook(() => useReminderResponses(false, list, acts));
    await settle();
    expect(native.drains()).toBe(0);
    expect(log).toEqual([]);
  });
});
