// @vitest-environment jsdom
// The main window fetches the note editor's code shortly after it starts, not at once, and not
// while keys or clicks are coming.
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { useTodoList } from "../../lib/use-todo-list";

const loadDescription = vi.hoisted(() => vi.fn(() => Promise.resolve({})));
vi.mock("../editor/load-description", () => ({ loadDescription }));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date", "performance"] });
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

it("warms the note editor 1.2 s after start", async () => {
  const { useRoot, EDITOR_WARM_MS } = await import("./use-root");
  expect(EDITOR_WARM_MS).toBe(1200);
  renderHook(() => useRoot(useTodoList(), ""));
  await act(() => vi.advanceTimersByTimeAsync(1100));
  expect(loadDescription).not.toHaveBeenCalled();
  await act(() => vi.advanceTimersByTimeAsync(200));
  expect(loadDescription).toHaveBeenCalledTimes(1);
});

it("waits for a pause in the keys and clicks", async () => {
  const { useRoot, EDITOR_WARM_QUIET_MS } = await import("./use-root");
  loadDescription.mockClear();
  renderHook(() => useRoot(useTodoList(), ""));
  await act(() => vi.advanceTimersByTimeAsync(1000));
  window.dispatchEvent(new PointerEvent("pointerdown"));
  await act(() => vi.advanceTimersByTimeAsync(500));
  window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" }));
  await act(() => vi.advanceTimersByTimeAsync(EDITOR_WARM_QUIET_MS - 10));
  expect(loadDescription).not.toHaveBeenCalled();
  await act(() => vi.advanceTimersByTimeAsync(20));
  expect(loadDescription).toHaveBeenCalledTimes(1);
});
