// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { applyGlass, GLASS_KEY, glassEnabled, probeFrameColour, setGlassEnabled, watchGlass } from "./glass";

const root = document.documentElement;

function fakeShell(answer: unknown = true) {
  const invoke = vi.fn(async (_command: string, _args?: Record<string, unknown>) => answer);
  window.__QUORBEL__ = { label: "main", invoke, listen: vi.fn(() => () => {}) };
  return invoke;
}

beforeEach(() => {
  localStorage.clear();
  root.removeAttribute("data-solid");
  root.removeAttribute("data-glass");
  root.setAttribute("data-velmo-theme", "dark");
  // jsdom has no canvas; let the probe see none instead of logging "not implemented"
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});

afterEach(() => {
  delete window.__QUORBEL__;
  vi.restoreAllMocks();
});

describe("glassEnabled", () => {
  it.each([
    [null, true],
    ["off", false],
    ["on", true],
    ["", true],
  ])("stored %j reads %s", (stored, on) => {
    if (stored !== null) localStorage.setItem(GLASS_KEY, stored);
    expect(glassEnabled()).toBe(on);
  });

  it("counts unreadable storage as on", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(glassEnabled()).toBe(true);
  });
});

describe("probeFrameColour", () => {
  it("falls back to the dark frame without a canvas, leaving no probe behind", () => {
    const before = document.body.childElementCount;
    expect(probeFrameColour()).toEqual([0.06, 0.08, 0.11]);
    expect(document.body.childElementCount).toBe(before);
  });

  it("reads the painted pixel back as fractions", () => {
    const context = {
      fillStyle: "",
      fillRect: vi.fn(),
      getImageData: () => ({ data: new Uint8ClampedArray([255, 51, 0, 255]) }),
    };
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(
      context as unknown as CanvasRenderingContext2D,
    );
    expect(probeFrameColour()).toEqual([1, 0.2, 0]);
  });
});

describe("applyGlass", () => {
  it("with glass off stamps solid and asks the native side to hide", async () => {
    localStorage.setItem(GLASS_KEY, "off");
    root.setAttribute("data-glass", "");
    const invoke = fakeShell(false);
    await applyGlass();
    expect(root.hasAttribute("data-solid")).toBe(true);
    expect(root.hasAttribute("data-glass")).toBe(false);
    expect(invoke).toHaveBeenCalledWith("frame_glass", { frame: [0.06, 0.08, 0.11], show: false });
  });

  it.each([
    [true, true],
    [false, false],
    [null, false],
  ])("stamps data-glass from the answer %j", async (answer, glass) => {
    fakeShell(answer);
    await applyGlass();
    expect(root.hasAttribute("data-solid")).toBe(false);
    expect(root.hasAttribute("data-glass")).toBe(glass);
  });

  it("leaves data-glass alone when the call fails", async () => {
    root.setAttribute("data-glass", "");
    window.__QUORBEL__ = {
      label: "main",
      invoke: vi.fn(async () => Promise.reject(new Error("gone"))),
      listen: vi.fn(() => () => {}),
    };
    await applyGlass();
    expect(root.hasAttribute("data-glass")).toBe(true);
  });

  it("lets only the latest call stamp", async () => {
    const answers: Array<(value: boolean) => void> = [];
    window.__QUORBEL__ = {
      label: "main",
      invoke: vi.fn(() => new Promise((done) => answers.push(done))),
      listen: vi.fn(() => () => {}),
    };
    const older = applyGlass();
    const newer = applyGlass();
    answers[1](false);
    await newer;
    answers[0](true);
    await older;
    expect(root.hasAttribute("data-glass")).toBe(false);
  });
});

describe("setGlassEnabled", () => {
  it("stores off, removes the key for on, and applies in the shell", async () => {
    const invoke = fakeShell(false);
    await setGlassEnabled(false);
    expect(localStorage.getItem(GLASS_KEY)).toBe("off");
    expect(root.hasAttribute("data-solid")).toBe(true);
    await setGlassEnabled(true);
    expect(localStorage.getItem(GLASS_KEY)).toBeNull();
    expect(root.hasAttribute("data-solid")).toBe(false);
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it("outside the shell only stores the choice", async () => {
    await setGlassEnabled(false);
    expect(localStorage.getItem(GLASS_KEY)).toBe("off");
    expect(root.hasAttribute("data-solid")).toBe(false);
  });
});

describe("watchGlass", () => {
  it("does nothing outside the shell", () => {
    const observe = vi.spyOn(MutationObserver.prototype, "observe");
    watchGlass()();
    expect(observe).not.toHaveBeenCalled();
  });

  it("applies now and again when the theme changes, not when nothing changed", async () => {
    const invoke = fakeShell(true);
    const stop = watchGlass();
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    root.setAttribute("data-velmo-theme", "light");
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(2));
    root.setAttribute("data-velmo-theme", "light");
    root.setAttribute("data-unrelated", "");
    await new Promise((done) => setTimeout(done, 0));
    expect(invoke).toHaveBeenCalledTimes(2);
    stop();
    root.setAttribute("data-velmo-theme", "dark");
    await new Promise((done) => setTimeout(done, 0));
    expect(invoke).toHaveBeenCalledTimes(2);
    root.removeAttribute("data-unrelated");
  });
});
