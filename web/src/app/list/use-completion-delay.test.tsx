// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCompletionDelay } from "./use-completion-delay";

describe("useCompletionDelay", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setup(done: Record<string, boolean> = {}) {
    const applied: string[] = [];
    const apply = (id: string) => {
      applied.push(id);
      done[id] = !done[id];
    };
    const hook = renderHook(() => useCompletionDelay(apply, 320, (id) => done[id]));
    return { applied, done, hook };
  }

  it("animates at once and toggles once, 320 ms after the first of two taps", () => {
    const { applied, hook } = setup({ a: false });
    act(() => hook.result.current.toggle("a"));
    expect([...hook.result.current.completing]).toEqual(["a"]);
    act(() => vi.advanceTimersByTime(200));
    act(() => hook.result.current.toggle("a"));
    act(() => vi.advanceTimersByTime(119));
    expect(applied).toEqual([]);
    act(() => vi.advanceTimersByTime(1));
    expect(applied).toEqual(["a"]);
    expect(hook.result.current.completing.size).toBe(0);
    act(() => vi.advanceTimersByTime(1000));
    expect(applied).toEqual(["a"]);
  });

  it("runs one timer per row, each from its own tap", () => {
    const { applied, hook } = setup({ a: false, b: false, c: false });
    act(() => hook.result.current.toggle("a"));
    act(() => vi.advanceTimersByTime(100));
    act(() => hook.result.current.toggle("b"));
    act(() => vi.advanceTimersByTime(100));
    act(() => hook.result.current.toggle("c"));
    expect([...hook.result.current.completing]).toEqual(["a", "b", "c"]);
    act(() => vi.advanceTimersByTime(120));
    expect(applied).toEqual(["a"]);
    act(() => vi.advanceTimersByTime(100));
    expect(applied).toEqual(["a", "b"]);
    act(() => vi.advanceTimersByTime(100));
    expect(applied).toEqual(["a", "b", "c"]);
  });

  it("leaves the to-do alone when the page goes away before the delay is over", () => {
    const { applied, hook } = setup({ a: false });
    act(() => hook.result.current.toggle("a"));
    hook.unmount();
    act(() => vi.advanceTimersByTime(1000));
    expect(applied).toEqual([]);
  });

  it("does not reopen a to-do that was completed elsewhere during the animation", () => {
    const { applied, done, hook } = setup({ a: false });
    act(() => hook.result.current.toggle("a"));
    done.a = true; // a toast's "Mark done" landed first
    act(() => vi.advanceTimersByTime(320));
    expect(applied).toEqual([]);
    expect(done.a).toBe(true);
    expect(hook.result.current.completing.size).toBe(0);
  });

  it("without a way to read the state, always toggles", () => {
    const applied: string[] = [];
    const hook = renderHook(() => useCompletionDelay((id) => applied.push(id)));
    act(() => hook.result.current.toggle("x"));
    act(() => vi.advanceTimersByTime(320));
    expect(applied).toEqual(["x"]);
  });
});
