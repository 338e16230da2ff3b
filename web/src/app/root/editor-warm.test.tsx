// @vitest-environment jsdom
// The main window fetches the note editor's code shortly after it starts, not at once.
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { useTodoList } from "../../lib/use-todo-list";

const loadDescription = vi.hoisted(() => vi.fn(() => Promise.resolve({})));
vi.mock("../editor/load-description", () => ({ loadDescription }));

beforeEach(() => {
  vi.useFakeTimers();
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
