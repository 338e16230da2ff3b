// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { LogicalSize } from "../../lib/shell/window";
import type { WindowPort } from "./compact-window";
import { DENSITY_KEY } from "./resolve-density";
import { useCompactWindow } from "./use-compact-window";
import { useDensity } from "./use-density";

/** A window that grants every size; the page's inner height follows it, as it does in the shell. */
function fakePort() {
  const log: string[] = [];
  let size: LogicalSize = { width: 900, height: 800 };
  const grant = (asked: LogicalSize) => {
    size = asked;
    Object.defineProperty(window, "innerHeight", { configurable: true, value: asked.height });
  };
  grant(size);
  const port: WindowPort = {
    async resize(asked) {
      const before = size;
      grant(asked);
      log.push(`size ${asked.width}x${asked.height}`);
      return before;
    },
    async setSize(asked) {
      grant(asked);
      log.push(`size ${asked.width}x${asked.height}`);
    },
    async setOnTop(flag) {
      log.push(`on top ${flag}`);
    },
    async settledHeight() {
      return size.height;
    },
  };
  return { port, log };
}

function setup(port: WindowPort) {
  return renderHook(() => {
    const density = useDensity();
    const compact = useCompactWindow(density, port);
    toggle = () => compact.toggleCompact();
    return { density, compact };
  });
}

// Ctrl+Alt+C reaches the hook through the window's one key handler: a listener that calls it.
let toggle: () => Promise<void> = async () => {};
const ctrlAltC = () =>
  act(async () => {
    const onKey = () => void toggle();
    window.addEventListener("keydown", onKey);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "c", code: "KeyC", ctrlKey: true, altKey: true }));
    window.removeEventListener("keydown", onKey);
    await new Promise((r) => setTimeout(r, 0));
  });

afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe("useCompactWindow", () => {
  it("Ctrl+Alt+C goes compact and back to Regular with the size given back", async () => {
    const { port, log } = fakePort();
    const { result } = setup(port);
    await ctrlAltC();
    expect(result.current.density.mode).toBe("compact");
    expect(localStorage.getItem(DENSITY_KEY)).toBe("compact");
    expect(document.documentElement.getAttribute("data-density")).toBe("compact");
    await ctrlAltC();
    expect(result.current.density.mode).toBe("comfortable");
    expect(log).toEqual(["size 455x340", "on top true", "size 900x800", "on top false"]);
  });

  it("starts compact when the stored mode says so", async () => {
    localStorage.setItem(DENSITY_KEY, "compact");
    const { port, log } = fakePort();
    await act(async () => {
      setup(port);
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(log).toEqual(["size 455x340", "on top true"]);
  });

  it("choosing Regular while auto has made the density compact restores 708 × 720", async () => {
    const { port, log } = fakePort();
    Object.defineProperty(window, "innerHeight", { configurable: true, value: 500 });
    const { result } = setup(port);
    expect(result.current.density.density).toBe("compact");
    await act(() => result.current.compact.changeMode("comfortable"));
    expect(log).toEqual(["size 708x720", "on top false"]);
  });

  it("a user's resize past 580 px in compact switches to auto and stops floating", async () => {
    const { port, log } = fakePort();
    const { result } = setup(port);
    await ctrlAltC();
    act(() => {
      Object.defineProperty(window, "innerHeight", { configurable: true, value: 640 });
      window.dispatchEvent(new Event("resize"));
    });
    expect(result.current.density.mode).toBe("auto");
    expect(localStorage.getItem(DENSITY_KEY)).toBeNull();
    expect(log.at(-1)).toBe("on top false");
  });
});
