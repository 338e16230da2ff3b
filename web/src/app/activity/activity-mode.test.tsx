// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import { ACTIVITY_MODE_KEY, useActivityLayout } from "./activity-mode";
import { RewindScrubber } from "./rewind-scrubber";
import type { ActivityEvent } from "./timeline";

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("the activity layout setting", () => {
  it("defaults to tabs and stores a change", () => {
    const { result } = renderHook(() => useActivityLayout(""));
    expect(result.current.mode).toBe("tabs");
    act(() => result.current.setMode("flip"));
    expect(result.current.mode).toBe("flip");
    expect(localStorage.getItem(ACTIVITY_MODE_KEY)).toBe("flip");
  });

  it("lets the address win over the stored layout, and then stores no change", () => {
    localStorage.setItem(ACTIVITY_MODE_KEY, "strip");
    const { result } = renderHook(() => useActivityLayout("?activity=pull"));
    expect(result.current.mode).toBe("pull");
    act(() => result.current.setMode("sheet"));
    expect(result.current.mode).toBe("sheet");
    expect(localStorage.getItem(ACTIVITY_MODE_KEY)).toBe("strip");
  });

  it("reads an unknown stored value as the default", () => {
    localStorage.setItem(ACTIVITY_MODE_KEY, "carousel");
    expect(renderHook(() => useActivityLayout("?activity=nope")).result.current.mode).toBe("tabs");
  });
});

describe("RewindScrubber", () => {
  const now = Date.parse("2026-06-01T12:00:00.000Z");
  // The range runs from 11:00 to 12:00: the track is 600 px, so 10 px is one minute.
  const events: ActivityEvent[] = [
    { at: "2026-06-01T11:20:00.000Z", kind: "done", todo: todo("a", { title: "Alpha" }) },
    { at: "2026-06-01T11:40:00.000Z", kind: "deleted", todo: todo("b", { title: "Beta" }) },
  ];
  function scrubber() {
    const onScrub = vi.fn();
    const onRestore = vi.fn();
    render(<RewindScrubber events={events} onScrub={onScrub} onRestore={onRestore} now={now} />);
    const track = screen.getByRole("slider", { name: "Rewind today" });
    track.getBoundingClientRect = () => ({ left: 0, width: 600, top: 0, height: 20, right: 600, bottom: 20, x: 0, y: 0, toJSON() {} });
    return { onScrub, onRestore, track };
  }
  const drag = (track: HTMLElement, xs: number[], y = 10) => {
    fireEvent.pointerDown(track, { pointerId: 1, clientX: 600, clientY: y });
    for (const x of xs) fireEvent.pointerMove(track, { pointerId: 1, clientX: x, clientY: y });
  };

  it("restores what lies after the time let go at", () => {
    const { onRestore, track } = scrubber();
    drag(track, [590, 300]);
    expect(screen.getByText(/ · 1 to restore$/)).toBeTruthy();
    fireEvent.pointerUp(track, { pointerId: 1, clientX: 300, clientY: 10 });
    expect(onRestore).toHaveBeenCalledWith(["b"]);
    expect(screen.getByText("Drag back to undo")).toBeTruthy();
  });

  it("restores nothing when let go at Now", () => {
    const { onRestore, onScrub, track } = scrubber();
    drag(track, [100, 600]);
    fireEvent.pointerUp(track, { pointerId: 1, clientX: 600, clientY: 10 });
    expect(onRestore).not.toHaveBeenCalled();
    expect(onScrub).toHaveBeenLastCalledWith(null);
  });

  it("leaves a vertical move to the page", () => {
    const { onRestore, track } = scrubber();
    fireEvent.pointerDown(track, { pointerId: 1, clientX: 600, clientY: 10 });
    fireEvent.pointerMove(track, { pointerId: 1, clientX: 598, clientY: 40 });
    fireEvent.pointerMove(track, { pointerId: 1, clientX: 100, clientY: 40 });
    fireEvent.pointerUp(track, { pointerId: 1, clientX: 100, clientY: 40 });
    expect(onRestore).not.toHaveBeenCalled();
  });
});
