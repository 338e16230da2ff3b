// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { TodoList } from "../lib/todo-list";
import { asanaConnector } from "./asana";
import { trackerNameKey } from "./tracker-sync";
import type { TrackerConnector } from "./tracker-types";
import { TRACKER_POLL_MS, TRACKER_PUSH_MS, useTrackers } from "./use-trackers";

const EMPTY: TodoList = { version: 1, todos: [], projects: [] };

afterEach(() => {
  cleanup();
  window.localStorage.clear();
  vi.useRealTimers();
});

function counting(): TrackerConnector & { calls: number } {
  const c = { ...asanaConnector, calls: 0 } as TrackerConnector & { calls: number };
  c.assigned = async () => {
    c.calls += 1;
    return [];
  };
  return c;
}

describe("useTrackers", () => {
  it("starts from the stored name, syncs at once, every 5 minutes and when the page shows again", async () => {
    vi.useFakeTimers();
    window.localStorage.setItem(trackerNameKey("asana"), "Ann");
    window.localStorage.setItem("quorbel:dev-key:asana", "k");
    const connector = counting();
    const { result } = renderHook(() => useTrackers(connector, EMPTY, () => {}, () => {}));
    expect(result.current.state).toMatchObject({ name: "Ann" }); // connected from the first render, syncing at once
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(connector.calls).toBe(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(TRACKER_POLL_MS);
    });
    expect(connector.calls).toBe(2);
    await act(async () => {
      document.dispatchEvent(new Event("visibilitychange"));
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(connector.calls).toBe(3);
  });

  it("stays off without a stored name, and a local change on an import syncs 2 s later", async () => {
    vi.useFakeTimers();
    const connector = counting();
    const { result, rerender } = renderHook(({ list }) => useTrackers(connector, list, () => {}, () => {}), {
      initialProps: { list: EMPTY },
    });
    expect(result.current.state).toEqual({ kind: "off" });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(TRACKER_POLL_MS);
    });
    expect(connector.calls).toBe(0);

    window.localStorage.setItem(trackerNameKey("asana"), "Ann");
    window.localStorage.setItem("quorbel:dev-key:asana", "k");
    connector.viewer = async () => ({ name: "Ann" });
    await act(async () => {
      await result.current.connect("k");
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(connector.calls).toBe(1);
    const changed: TodoList = {
      ...EMPTY,
      todos: [
        {
          id: "t",
          title: "t",
          projectId: null,
          parentId: null,
          order: 0,
          done: true,
          completedAt: "2026-01-01T00:00:00.000Z",
          urgent: false,
          dueAt: null,
          createdAt: "2026-01-01T00:00:00.000Z",
          source: { app: "asana", id: "1", url: "u", status: "todo" },
        },
      ],
    };
    rerender({ list: changed });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(TRACKER_PUSH_MS - 100);
    });
    expect(connector.calls).toBe(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(200);
    });
    expect(connector.calls).toBe(2);
  });
});
