import { describe, expect, it, vi } from "vitest";
import type { LogicalSize } from "../../lib/shell/window";
import { CompactWindow, type WindowPort } from "./compact-window";

/** A window that grants what it is asked unless told to refuse, and logs the calls in order. */
function fakeWindow(start: LogicalSize, grant?: (asked: LogicalSize) => LogicalSize) {
  const log: string[] = [];
  let size = start;
  const port: WindowPort = {
    async resize(asked) {
      const before = size;
      size = grant ? grant(asked) : asked;
      log.push(`size ${asked.width}x${asked.height}`);
      return before;
    },
    async setSize(asked) {
      size = grant ? grant(asked) : asked;
      log.push(`size ${asked.width}x${asked.height}`);
    },
    async setOnTop(flag) {
      log.push(`on top ${flag}`);
    },
    async settledHeight() {
      return size.height;
    },
  };
  return { port, log, size: () => size };
}

describe("CompactWindow", () => {
  it("shrinks to 455 × 340 on top and gives the size back on leaving", async () => {
    const w = fakeWindow({ width: 900, height: 800 });
    const compact = new CompactWindow(w.port);
    await compact.enter();
    expect(compact.remembered).toEqual({ width: 900, height: 800 });
    await compact.leave();
    expect(w.log).toEqual(["size 455x340", "on top true", "size 900x800", "on top false"]);
    expect(compact.remembered).toBeNull();
  });

  it("at start remembers no size already within 8 px of 340, so leaving gives 708 × 720", async () => {
    const w = fakeWindow({ width: 455, height: 346 });
    const compact = new CompactWindow(w.port);
    await compact.enter(true);
    expect(compact.remembered).toBeNull();
    await compact.leave();
    expect(w.size()).toEqual({ width: 708, height: 720 });
  });

  it("at start remembers a size further away", async () => {
    const compact = new CompactWindow(fakeWindow({ width: 800, height: 349 }).port);
    await compact.enter(true);
    expect(compact.remembered).toEqual({ width: 800, height: 349 });
  });

  it("ignores resizes while it resizes the window itself", async () => {
    const w = fakeWindow({ width: 900, height: 800 });
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const compact = new CompactWindow({ ...w.port, setOnTop: async () => held });
    const entering = compact.enter();
    await vi.waitFor(() => expect(compact.guard).toBe(true));
    expect(compact.resized(800, "compact")).toBeNull();
    release();
    await entering;
    expect(compact.guard).toBe(false);
    expect(compact.remembered).not.toBeNull();
  });

  it.each([
    [345, null, true],
    [360, null, false],
    [581, "auto", false],
    [580, null, false],
  ])("a user resize to %i px in compact gives %s (size kept: %s)", async (height, mode, kept) => {
    const w = fakeWindow({ width: 900, height: 800 });
    const compact = new CompactWindow(w.port);
    await compact.enter();
    expect(compact.resized(height, "compact")).toBe(mode);
    expect(compact.remembered !== null).toBe(kept);
    if (mode) expect(w.log.at(-1)).toBe("on top false");
  });

  it("only compact mode switches to auto on a tall window", async () => {
    const compact = new CompactWindow(fakeWindow({ width: 900, height: 800 }).port);
    await compact.enter();
    expect(compact.resized(700, "comfortable")).toBeNull();
  });

  it("does not take a window manager's refusal for a user resize", async () => {
    // a window manager that will not make it smaller than 640 high
    const w = fakeWindow({ width: 900, height: 800 }, (asked) => ({ width: asked.width, height: Math.max(asked.height, 640) }));
    const compact = new CompactWindow(w.port);
    await compact.enter();
    expect(compact.granted).toBe(640);
    expect(compact.resized(640, "compact")).toBeNull();
    expect(compact.remembered).toEqual({ width: 900, height: 800 });
    expect(compact.resized(700, "compact")).toBe("auto");
  });

  it("runs one operation after the other", async () => {
    const w = fakeWindow({ width: 900, height: 800 });
    const compact = new CompactWindow(w.port);
    await Promise.all([compact.enter(), compact.leave(), compact.enter()]);
    expect(w.log).toEqual(["size 455x340", "on top true", "size 900x800", "on top false", "size 455x340", "on top true"]);
  });
});
