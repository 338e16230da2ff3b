// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EventHandler } from "./bridge";
import {
  hideCurrentWindow,
  onWindowFocusChanged,
  resizeWindow,
  setWindowOnTop,
  setWindowSize,
  showMainWindow,
} from "./window";

type Answers = Record<string, unknown>;

function fakeShell(label: string, answers: Answers = {}) {
  const handlers = new Map<string, EventHandler>();
  const invoke = vi.fn(async (command: string, _args?: Record<string, unknown>) => {
    const answer = answers[command];
    if (answer instanceof Error) throw answer;
    return answer ?? null;
  });
  window.__QUORBEL__ = {
    label,
    invoke,
    listen: vi.fn((event: string, handler: EventHandler) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    }),
  };
  const emit = (event: string, payload: unknown) => handlers.get(event)?.({ event, payload });
  return { invoke, emit };
}

afterEach(() => {
  delete window.__QUORBEL__;
  vi.restoreAllMocks();
});

describe("outside the shell", () => {
  it("every operation does nothing and resizeWindow answers null", async () => {
    await expect(hideCurrentWindow()).resolves.toBeUndefined();
    await expect(showMainWindow()).resolves.toBeUndefined();
    await expect(setWindowSize({ width: 1, height: 1 })).resolves.toBeUndefined();
    await expect(setWindowOnTop(true)).resolves.toBeUndefined();
    await expect(resizeWindow({ width: 455, height: 340 })).resolves.toBeNull();
    const stop = await onWindowFocusChanged(() => {});
    expect(stop).toBeTypeOf("function");
    stop();
  });
});

describe("in the shell", () => {
  it("hides its own window", async () => {
    const { invoke } = fakeShell("popover");
    await hideCurrentWindow();
    expect(invoke).toHaveBeenCalledWith("plugin:window|hide", { label: "popover" });
  });

  it("reports focus changes of its own window only, until stopped", async () => {
    const { emit } = fakeShell("popover");
    const seen: boolean[] = [];
    const stop = await onWindowFocusChanged((focused) => seen.push(focused));
    emit("window://focus", { label: "popover", focused: false });
    emit("window://focus", { label: "main", focused: true });
    emit("window://focus", { label: "popover", focused: true });
    stop();
    emit("window://focus", { label: "popover", focused: false });
    expect(seen).toEqual([false, true]);
  });

  it("shows, then focuses the main window", async () => {
    const { invoke } = fakeShell("popover", { "plugin:window|get_all_windows": ["main", "popover", "toast"] });
    await showMainWindow();
    expect(invoke.mock.calls.slice(1)).toEqual([
      ["plugin:window|show", { label: "main" }],
      ["plugin:window|set_focus", { label: "main" }],
    ]);
  });

  it("leaves things alone when there is no main window", async () => {
    const { invoke } = fakeShell("popover", { "plugin:window|get_all_windows": ["popover"] });
    await showMainWindow();
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it("resizes in logical points and answers the previous logical size", async () => {
    const { invoke } = fakeShell("main", {
      "plugin:window|inner_size": { width: 1416, height: 1440 },
      "plugin:window|scale_factor": 2,
    });
    await expect(resizeWindow({ width: 455, height: 340 })).resolves.toEqual({ width: 708, height: 720 });
    expect(invoke).toHaveBeenLastCalledWith("plugin:window|set_size", { label: "main", width: 455, height: 340 });
  });

  it("answers null when the window cannot be read", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { invoke } = fakeShell("main", { "plugin:window|inner_size": new Error("gone") });
    await expect(resizeWindow({ width: 455, height: 340 })).resolves.toBeNull();
    expect(invoke).not.toHaveBeenCalledWith("plugin:window|set_size", expect.anything());
  });

  it("sets the size, skipping null, and the on-top flag", async () => {
    const { invoke } = fakeShell("main");
    await setWindowSize(null);
    await setWindowSize({ width: 708, height: 720 });
    await setWindowOnTop(true);
    expect(invoke.mock.calls).toEqual([
      ["plugin:window|set_size", { label: "main", width: 708, height: 720 }],
      ["plugin:window|set_always_on_top", { label: "main", value: true }],
    ]);
  });
});
