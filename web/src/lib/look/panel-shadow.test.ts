// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { applyPanelShadow, drawDrawerShadow, drawPanelShadow, SHADOW_SLICE, watchPanelShadow } from "./panel-shadow";

const root = document.documentElement;
const LOOK = { radius: 16, near: "rgba(0, 0, 0, 0.1)", far: "rgba(0, 0, 0, 0.2)", edge: "rgba(0, 0, 0, 0.3)" };

type Call = { op: string; blur?: number; dx?: number; dy?: number; colour?: string; mode?: string };

function fakeCanvas() {
  const calls: Call[] = [];
  const state = { shadowBlur: 0, shadowOffsetX: 0, shadowOffsetY: 0, shadowColor: "", globalCompositeOperation: "source-over" };
  const g = new Proxy(state as Record<string, unknown>, {
    get(target, key: string) {
      if (key in target) return target[key];
      return () => {
        if (key === "fill" || key === "stroke") {
          calls.push({ op: key, blur: state.shadowBlur, dx: state.shadowOffsetX, dy: state.shadowOffsetY, colour: state.shadowColor, mode: state.globalCompositeOperation });
        }
      };
    },
  });
  let urls = 0;
  const canvas = { width: 0, height: 0, getContext: () => g as unknown as CanvasRenderingContext2D, toDataURL: () => `data:image/png;base64,${++urls}` };
  return { canvas, calls, urls: () => urls };
}

beforeEach(() => {
  root.removeAttribute("data-panel-shadow");
  root.removeAttribute("data-drawer-shadow");
  root.removeAttribute("style");
  root.setAttribute("data-velmo-theme", "dark");
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("drawPanelShadow", () => {
  it.each([
    [1, 178, 88],
    [2, 356, 176],
  ])("at %d pixels a point sizes the image, the slice and the shadow lengths in image pixels", (scale, size, slice) => {
    const fake = fakeCanvas();
    const shadow = drawPanelShadow(LOOK, scale, () => fake.canvas);
    expect(shadow).toEqual({ url: "data:image/png;base64,1", slice });
    expect([fake.canvas.width, fake.canvas.height]).toEqual([size, size]);
    // The canvas transform scales the shapes but never the shadows, so those are scaled by hand.
    const [far, near, clear, edge] = fake.calls;
    expect(far).toMatchObject({ op: "fill", blur: 24 * scale, dy: 8 * scale, colour: LOOK.far });
    expect(near).toMatchObject({ op: "fill", blur: 3 * scale, dy: 1 * scale, colour: LOOK.near });
    expect(far.dx).toBe(10_000 * scale);
    expect(clear).toMatchObject({ op: "fill", mode: "destination-out" });
    expect(edge).toMatchObject({ op: "stroke", mode: "source-over" });
  });

  it("gives nothing where there is no 2D canvas", () => {
    expect(drawPanelShadow(LOOK, 1, () => null)).toBeNull();
    const broken = { ...fakeCanvas().canvas, getContext: () => { throw new Error("no canvas"); } };
    expect(drawPanelShadow(LOOK, 1, () => broken)).toBeNull();
  });
});

describe("drawDrawerShadow", () => {
  it.each([
    [1, [446, 446], [196, 222, 248, 222]],
    [2, [892, 892], [392, 444, 496, 444]],
  ])("at %d pixels a point reaches three deviations out, lower by the drop, and clears the box", (scale, size, slice) => {
    const fake = fakeCanvas();
    const shadow = drawDrawerShadow("rgba(0, 0, 0, 0.2)", scale, () => fake.canvas);
    expect(shadow).toEqual({ url: "data:image/png;base64,1", slice });
    expect([fake.canvas.width, fake.canvas.height]).toEqual(size);
    const [drop, clear, ...rest] = fake.calls;
    expect(drop).toMatchObject({ op: "fill", blur: 65 * scale, dy: 26 * scale, colour: "rgba(0, 0, 0, 0.2)" });
    expect(clear).toMatchObject({ op: "fill", mode: "destination-out" });
    // A drawer has no edge of its own.
    expect(rest).toEqual([]);
  });
});

describe("applyPanelShadow", () => {
  it("keeps the plain box shadow while the style sheets are not loaded, or without a canvas", () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    expect(applyPanelShadow(root)).toBe(false);
    root.style.setProperty("--velmo-radius-panel", "16px");
    expect(applyPanelShadow(root)).toBe(false);
    expect(root.hasAttribute("data-panel-shadow")).toBe(false);
    expect(root.hasAttribute("data-drawer-shadow")).toBe(false);
  });

  it("stamps the root with the image, its slice and its reach, and repaints on a real theme change only", () => {
    const fake = fakeCanvas();
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => fake.canvas.getContext());
    vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockImplementation(() => fake.canvas.toDataURL());
    root.style.setProperty("--velmo-radius-panel", "16px");
    const stop = watchPanelShadow(root);
    expect(root.hasAttribute("data-panel-shadow")).toBe(true);
    expect(root.style.getPropertyValue("--panel-shadow-image")).toBe('url("data:image/png;base64,1")');
    expect(root.style.getPropertyValue("--panel-shadow-slice")).toBe("88");
    expect(root.style.getPropertyValue("--panel-shadow-width")).toBe(`${SHADOW_SLICE}px`);
    expect(root.style.getPropertyValue("--panel-shadow-outset")).toBe("40px");
    expect(root.hasAttribute("data-drawer-shadow")).toBe(true);
    expect(root.style.getPropertyValue("--drawer-shadow-image")).toBe('url("data:image/png;base64,2")');
    expect(root.style.getPropertyValue("--drawer-shadow-slice")).toBe("196 222 248 222");
    expect(root.style.getPropertyValue("--drawer-shadow-width")).toBe("196px 222px 248px 222px");
    expect(root.style.getPropertyValue("--drawer-shadow-outset")).toBe("72px 98px 124px 98px");
    return (async () => {
      root.setAttribute("data-velmo-theme", "dark");
      await Promise.resolve();
      expect(fake.urls()).toBe(2);
      root.setAttribute("data-velmo-theme", "light");
      await Promise.resolve();
      expect(fake.urls()).toBe(4);
      expect(root.style.getPropertyValue("--panel-shadow-image")).toBe('url("data:image/png;base64,3")');
      expect(root.style.getPropertyValue("--drawer-shadow-image")).toBe('url("data:image/png;base64,4")');
      stop();
      root.setAttribute("data-velmo-theme", "dark");
      await Promise.resolve();
      expect(fake.urls()).toBe(4);
    })();
  });
});
