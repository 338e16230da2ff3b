// @vitest-environment jsdom
import { act, cleanup, fireEvent, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DISARM_MS, useDragArming } from "./use-drag-arming";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function armed(dragging = false) {
  vi.useFakeTimers();
  return renderHook(({ dragging }) => useDragArming(dragging), { initialProps: { dragging } });
}

describe("useDragArming", () => {
  it("arms at once and stays armed through a press held still, however long", () => {
    const { result } = armed();
    expect(result.current.armed).toBe(false);
    act(() => result.current.arm());
    expect(result.current.armed).toBe(true);
    act(() => void vi.advanceTimersByTime(10 * DISARM_MS));
    expect(result.current.armed).toBe(true);
  });

  it.each([["mouseup"], ["touchend"], ["touchcancel"]])("disarms a moment after a %s", (release) => {
    const { result } = armed();
    act(() => result.current.arm());
    fireEvent(window, new Event(release));
    act(() => void vi.advanceTimersByTime(DISARM_MS - 1));
    expect(result.current.armed).toBe(true);
    act(() => void vi.advanceTimersByTime(1));
    expect(result.current.armed).toBe(false);
  });

  it("a new press before the moment is up keeps the rows armed", () => {
    const { result } = armed();
    act(() => result.current.arm());
    fireEvent.mouseUp(window);
    act(() => void vi.advanceTimersByTime(DISARM_MS / 2));
    act(() => result.current.arm());
    act(() => void vi.advanceTimersByTime(DISARM_MS));
    expect(result.current.armed).toBe(true);
  });

  it("stays armed while a drag is on, and disarms a moment after it ends", () => {
    const { result, rerender } = armed();
    act(() => result.current.arm());
    rerender({ dragging: true });
    // The drop's release comes while the drag is still on.
    fireEvent.mouseUp(window);
    act(() => void vi.advanceTimersByTime(2 * DISARM_MS));
    expect(result.current.armed).toBe(true);
    rerender({ dragging: false });
    expect(result.current.armed).toBe(true);
    act(() => void vi.advanceTimersByTime(DISARM_MS));
    expect(result.current.armed).toBe(false);
  });
});
