// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import { ActivityList } from "./activity-list";
import type { ActivityEvent } from "./timeline";

// Stands in for the engine's observer: it keeps what each one watches and with what margin.
class FakeObserver {
  static all: FakeObserver[] = [];
  disconnected = false;
  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.all.push(this);
  }
  observe() {}
  disconnect() {
    this.disconnected = true;
  }
  static live() {
    return FakeObserver.all.filter((o) => !o.disconnected);
  }
  static endInView() {
    for (const o of FakeObserver.live()) o.callback([{ isIntersecting: true } as IntersectionObserverEntry], o as unknown as IntersectionObserver);
  }
}

beforeEach(() => {
  FakeObserver.all = [];
  vi.stubGlobal("IntersectionObserver", FakeObserver);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("a long history", () => {
  const now = Date.parse("2026-06-01T12:00:00.000Z");
  const events: ActivityEvent[] = Array.from({ length: 100 }, (_, n) => ({
    at: new Date(now - n * 60_000).toISOString(),
    kind: "done",
    todo: todo(`t${n}`, { title: `Finished ${n}` }),
  }));
  const lines = (container: HTMLElement) => container.querySelectorAll(".activity-line").length;

  it("draws its first lines, more only when its end comes into view, and reaches ahead once scrolled", () => {
    const { container } = render(
      <ActivityList
        days={[{ daysAgo: 0, label: "Today", events }]}
        projects={[]}
        flat
        unfolded={new Set()}
        onToggleDay={() => {}}
        onRestore={() => {}}
        onForget={() => {}}
        now={now}
      />,
    );
    expect(lines(container)).toBe(24);
    // Opened, it looks no further than its own end.
    expect(FakeObserver.live().map((o) => o.options.rootMargin)).toEqual(["0px"]);
    act(() => FakeObserver.endInView());
    expect(lines(container)).toBe(56);

    fireEvent.scroll(container.querySelector("[data-slot=activity-list]")!);
    expect(FakeObserver.live().map((o) => o.options.rootMargin)).toEqual(["0px 0px 400px 0px"]);
    act(() => FakeObserver.endInView());
    act(() => FakeObserver.endInView());
    expect(lines(container)).toBe(100);
    expect(container.querySelector(".activity-more")).toBeNull();
  });
});
