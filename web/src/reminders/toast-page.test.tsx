// @vitest-environment jsdom
import { StrictMode } from "react";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EventHandler } from "../lib/shell/bridge";
import { dueLabel } from "../lib/relative-dates";
import { ToastPage } from "./toast-page";
import type { ToastItem } from "./toasts";

const NOW = new Date(2024, 5, 3, 15, 0).getTime();

function toast(n: number, over: Partial<ToastItem> = {}): ToastItem {
  return {
    id: `quorbel:t${n}:${new Date(NOW - n * 60_000).toISOString()}`,
    todo: `t${n}`,
    title: `To-do ${n}`,
    body: "",
    at: NOW - n * 60_000,
    repeating: false,
    ...over,
  };
}

type Answer = (args: Record<string, unknown>) => unknown;

function fakeBridge(answers: Record<string, Answer>) {
  const handlers = new Map<string, Set<EventHandler>>();
  const calls: Array<{ command: string; args: Record<string, unknown> }> = [];
  window.__QUORBEL__ = {
    label: "toast",
    invoke: async (command, args = {}) => {
      calls.push({ command, args });
      const answer = answers[command];
      if (!answer) throw new Error(`unknown command ${command}`);
      return answer(args);
    },
    listen: (event, handler) => {
      const set = handlers.get(event) ?? new Set();
      set.add(handler);
      handlers.set(event, set);
      return () => set.delete(handler);
    },
  };
  return {
    calls,
    of: (command: string) => calls.filter((call) => call.command === command).map((call) => call.args),
    listeners: (event: string) => handlers.get(event)?.size ?? 0,
    emit: (event: string, payload: unknown) => {
      for (const handler of handlers.get(event) ?? []) handler({ event, payload });
    },
  };
}

function standardBridge(initial: unknown = [], over: Record<string, Answer> = {}) {
  return fakeBridge({
    toast_glass: () => false,
    toasts: () => initial,
    toast_layout: () => null,
    toast_act: () => null,
    ...over,
  });
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });
}

async function mount() {
  const view = render(
    <StrictMode>
      <ToastPage />
    </StrictMode>,
  );
  await settle();
  return view;
}

const cards = () => screen.queryAllByRole("alert");
const titles = () => cards().map((card) => card.querySelector(".toast-title")!.textContent);
const lastLayout = (bridge: ReturnType<typeof fakeBridge>) => bridge.of("toast_layout").at(-1);

// jsdom lays nothing out: give every card 100 points and the stack what a real column would be.
function fakeGeometry() {
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    const rect = (left: number, top: number, width: number, height: number) =>
      ({ left, top, width, height, x: left, y: top, right: left + width, bottom: top + height }) as DOMRect;
    if (this.classList.contains("toast-stack")) {
      const n = this.querySelectorAll(".toast").length;
      const pill = this.querySelector(".toast-more") ? 32 : 0;
      return rect(0, 0, 372, n === 0 ? 20 : 20 + n * 100 + (n - 1) * 8 + pill + 0.4);
    }
    if (this.classList.contains("toast")) {
      const index = Array.from(this.parentElement!.querySelectorAll(".toast")).indexOf(this);
      return rect(10, 10 + index * 108, 352, 100);
    }
    return rect(0, 0, 0, 0);
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  fakeGeometry();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  delete window.__QUORBEL__;
  document.documentElement.removeAttribute("data-glass");
  document.head.querySelectorAll("style").forEach((style) => style.remove());
});

describe("the stack", () => {
  it("shows the three newest and counts the rest; a dismissal brings up the fourth", async () => {
    const bridge = standardBridge([toast(5), toast(1), toast(4), toast(2), toast(3)]);
    await mount();
    expect(titles()).toEqual(["To-do 1", "To-do 2", "To-do 3"]);
    expect(screen.getByText("2 more waiting").className).toBe("toast-more");

    fireEvent.click(within(cards()[0]).getByRole("button", { name: "Dismiss" }));
    expect(bridge.of("toast_act")).toEqual([{ id: toast(1).id, kind: "dismiss" }]);
    expect(titles()).toEqual(["To-do 2", "To-do 3", "To-do 4"]);
    expect(screen.getByText("1 more waiting")).toBeTruthy();

    fireEvent.click(within(cards()[0]).getByRole("button", { name: "Dismiss" }));
    expect(document.querySelector(".toast-more")).toBeNull();
  });

  it("labels each card and marks its due line", async () => {
    standardBridge([toast(1, { body: "Errands · Home" }), toast(2)]);
    await mount();
    const [first, second] = cards();
    expect(first.tagName).toBe("ARTICLE");
    expect(first.getAttribute("aria-label")).toBe("Reminder: To-do 1");
    expect(first.querySelector(".toast-when")!.hasAttribute("data-due")).toBe(true);
    expect(first.querySelector(".toast-where")!.textContent).toBe("Errands · Home");
    expect(second.querySelector(".toast-where")).toBeNull();
  });

  it("replaces the list with every toasts event and ignores one without a list", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const bridge = standardBridge([toast(1)]);
    await mount();
    expect(bridge.listeners("toasts")).toBe(1); // strict mode's first mount let go of its listener
    act(() => bridge.emit("toasts", [toast(7), toast(8)]));
    expect(titles()).toEqual(["To-do 7", "To-do 8"]);
    act(() => bridge.emit("toasts", { not: "a list" }));
    expect(titles()).toEqual(["To-do 7", "To-do 8"]);
    expect(logged).toHaveBeenCalledWith("[quorbel] toasts event without a list", { not: "a list" });
    act(() => bridge.emit("toasts", []));
    expect(cards()).toHaveLength(0);
  });

  it("starts empty when the list cannot be read", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const bridge = standardBridge(null, {
      toasts: () => {
        throw new Error("no list");
      },
    });
    await mount();
    expect(cards()).toHaveLength(0);
    expect(lastLayout(bridge)).toEqual({ height: 0, cards: [], radius: 0 });
  });

  it("keeps an event's list over a start-up answer that comes after it", async () => {
    let answer!: (list: ToastItem[]) => void;
    const bridge = standardBridge([], { toasts: () => new Promise((resolve) => (answer = resolve)) });
    await mount();
    act(() => bridge.emit("toasts", [toast(2)]));
    answer([toast(1)]);
    await settle();
    expect(titles()).toEqual(["To-do 2"]);
  });

  it("lets go of the event and the timer when the page goes away", async () => {
    const bridge = standardBridge([toast(1)]);
    const view = await mount();
    view.unmount();
    expect(bridge.listeners("toasts")).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("buttons", () => {
  it("marks done and opens the to-do from its title", async () => {
    const bridge = standardBridge([toast(1), toast(2)]);
    await mount();
    fireEvent.click(screen.getAllByRole("button", { name: "Mark done" })[0]);
    const title = screen.getByRole("button", { name: "To-do 2" });
    expect(title.getAttribute("title")).toBe("Open in Quorbel");
    fireEvent.click(title);
    expect(bridge.of("toast_act")).toEqual([
      { id: toast(1).id, kind: "done" },
      { id: toast(2).id, kind: "open" },
    ]);
    expect(cards()).toHaveLength(0);
  });

  it("opens the snooze choices of one toast at a time", async () => {
    const bridge = standardBridge([toast(1), toast(2)]);
    await mount();
    const [first, second] = cards();
    fireEvent.click(within(first).getByRole("button", { name: "Snooze" }));
    expect(within(first).getAllByRole("button").map((b) => b.textContent)).toEqual([
      "",
      "To-do 1",
      "In 1 hour",
      "Tomorrow",
      "Cancel",
    ]);
    fireEvent.click(within(second).getByRole("button", { name: "Snooze" }));
    expect(within(first).queryByRole("button", { name: "In 1 hour" })).toBeNull();
    expect(within(second).getByRole("button", { name: "Cancel" }).className).toBe("toast-btn toast-btn-quiet");

    fireEvent.click(within(second).getByRole("button", { name: "Cancel" }));
    expect(within(second).getByRole("button", { name: "Mark done" })).toBeTruthy();

    fireEvent.click(within(first).getByRole("button", { name: "Snooze" }));
    fireEvent.click(within(first).getByRole("button", { name: "In 1 hour" }));
    fireEvent.click(within(cards()[0]).getByRole("button", { name: "Snooze" }));
    fireEvent.click(within(cards()[0]).getByRole("button", { name: "Tomorrow" }));
    expect(bridge.of("toast_act")).toEqual([
      { id: toast(1).id, kind: "hour" },
      { id: toast(2).id, kind: "tomorrow" },
    ]);
  });

  it("offers no snooze for a repeating to-do", async () => {
    standardBridge([toast(1, { repeating: true })]);
    await mount();
    expect(screen.getByRole("button", { name: "Mark done" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Snooze" })).toBeNull();
  });

  it("shows a test notification with its title as text and a single Dismiss", async () => {
    const test = toast(1, { id: "quorbel-1717426800000000000", todo: null, title: "Quorbel test" });
    const bridge = standardBridge([test]);
    await mount();
    const [card] = cards();
    expect(card.querySelector(".toast-when")!.textContent).toBe("Test reminder");
    expect(card.querySelector(".toast-when")!.hasAttribute("data-due")).toBe(false);
    expect(card.querySelector(".toast-title")!.tagName).toBe("DIV");
    const actions = within(card.querySelector<HTMLElement>(".toast-actions")!).getAllByRole("button");
    expect(actions.map((b) => [b.textContent, b.className])).toEqual([["Dismiss", "toast-btn toast-btn-primary"]]);
    fireEvent.click(actions[0]);
    expect(bridge.of("toast_act")).toEqual([{ id: test.id, kind: "dismiss" }]);
  });

  it("carries on when the native side refuses an act", async () => {
    standardBridge([toast(1)], {
      toast_act: () => {
        throw new Error("gone");
      },
    });
    await mount();
    fireEvent.click(screen.getByRole("button", { name: "Mark done" }));
    await settle();
    expect(cards()).toHaveLength(0);
  });
});

describe("the due line", () => {
  it("adds the time ago from a minute past due, at the next 30 s refresh", async () => {
    const due = NOW - 45_000;
    standardBridge([toast(0, { id: `quorbel:t0:${new Date(due).toISOString()}`, at: due })]);
    await mount();
    const when = () => document.querySelector(".toast-when")!.textContent;
    expect(when()).toBe(`Due ${dueLabel(due, NOW)}`);
    await act(() => vi.advanceTimersByTimeAsync(29_000));
    expect(when()).toBe(`Due ${dueLabel(due, NOW)}`);
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(when()).toBe(`Due ${dueLabel(due, NOW + 30_000)} · 1 min ago`);
  });

  it("words a snoozed copy by the time in its identifier", async () => {
    const snoozedTo = NOW - 5 * 60_000;
    standardBridge([toast(1, { id: `quorbel:t1:snooze-${snoozedTo}`, at: NOW - 86_400_000 })]);
    await mount();
    expect(document.querySelector(".toast-when")!.textContent).toBe(`Due ${dueLabel(snoozedTo, NOW)} · 5 min ago`);
  });
});

describe("layout reports", () => {
  it("reports the stack, the cards and their corner after every change", async () => {
    const style = document.createElement("style");
    style.textContent = ".toast { border-top-left-radius: 16px; }";
    document.head.append(style);
    const bridge = standardBridge([toast(1), toast(2), toast(3), toast(4)]);
    await mount();
    expect(lastLayout(bridge)).toEqual({
      height: 369, // 20 + 3 × 100 + 2 × 8 + 32 for the pill + 0.4, up to the next whole point
      cards: [
        { x: 10, y: 10, w: 352, h: 100 },
        { x: 10, y: 118, w: 352, h: 100 },
        { x: 10, y: 226, w: 352, h: 100 },
      ],
      radius: 16,
    });

    const before = bridge.of("toast_layout").length;
    fireEvent.click(within(cards()[0]).getByRole("button", { name: "Snooze" }));
    expect(bridge.of("toast_layout").length).toBe(before + 1);

    act(() => bridge.emit("toasts", [toast(9)]));
    expect(lastLayout(bridge)).toEqual({ height: 121, cards: [{ x: 10, y: 10, w: 352, h: 100 }], radius: 16 });

    fireEvent.click(screen.getByRole("button", { name: "Mark done" }));
    expect(lastLayout(bridge)).toEqual({ height: 0, cards: [], radius: 0 });
  });

  it("reports again when the stack changes size, and only then", async () => {
    const observers: Array<() => void> = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(callback: () => void) {
          observers.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    const bridge = standardBridge([toast(1)]);
    await mount();
    const resized = () => observers.at(-1)!();
    const count = bridge.of("toast_layout").length;
    resized();
    expect(bridge.of("toast_layout").length).toBe(count);

    vi.mocked(Element.prototype.getBoundingClientRect).mockImplementation(
      () => ({ left: 10, top: 10, width: 352, height: 140 }) as DOMRect,
    );
    resized();
    expect(bridge.of("toast_layout").length).toBe(count + 1);
    expect(lastLayout(bridge)).toMatchObject({ height: 140, cards: [{ x: 10, y: 10, w: 352, h: 140 }] });
  });
});

describe("glass", () => {
  it.each([
    ["answers true", () => true, true],
    ["answers false", () => false, false],
    [
      "fails",
      () => {
        throw new Error("no glass");
      },
      false,
    ],
  ])("marks the document when glass %s", async (_what, answer, marked) => {
    standardBridge([], { toast_glass: answer });
    await mount();
    expect(document.documentElement.hasAttribute("data-glass")).toBe(marked);
  });
});
