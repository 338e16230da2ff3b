// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isTouchLayout, keepTouchDensity } from "./touch";

const root = document.documentElement;

function fakeMedia(matches: boolean) {
  const listeners = new Set<() => void>();
  const media = {
    matches,
    addEventListener: (_type: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_type: string, listener: () => void) => listeners.delete(listener),
    change(next: boolean) {
      media.matches = next;
      listeners.forEach((listener) => listener());
    },
  };
  window.matchMedia = vi.fn(() => media as unknown as MediaQueryList);
  return media;
}

beforeEach(() => {
  root.removeAttribute("data-touch");
  root.removeAttribute("style");
});

afterEach(() => {
  window.history.replaceState(null, "", "/");
  delete (window as { matchMedia?: unknown }).matchMedia;
});

describe("keepTouchDensity", () => {
  it("follows the pointer query", () => {
    const media = fakeMedia(false);
    const stop = keepTouchDensity();
    expect(isTouchLayout()).toBe(false);
    media.change(true);
    expect(isTouchLayout()).toBe(true);
    media.change(false);
    expect(isTouchLayout()).toBe(false);
    stop();
    media.change(true);
    expect(isTouchLayout()).toBe(false);
  });

  it("?touch=iphone forces the layout with phone safe areas and watches nothing", () => {
    window.history.replaceState(null, "", "/?touch=iphone");
    const media = fakeMedia(false);
    keepTouchDensity();
    expect(isTouchLayout()).toBe(true);
    expect(root.style.getPropertyValue("--safe-top")).toBe("59px");
    expect(root.style.getPropertyValue("--safe-bottom")).toBe("34px");
    media.change(false);
    expect(isTouchLayout()).toBe(true);
  });

  it("?touch without a value forces the layout without safe areas", () => {
    window.history.replaceState(null, "", "/?touch");
    keepTouchDensity();
    expect(isTouchLayout()).toBe(true);
    expect(root.style.getPropertyValue("--safe-top")).toBe("");
  });

  it("survives a page without media queries", () => {
    expect(() => keepTouchDensity()()).not.toThrow();
    expect(isTouchLayout()).toBe(false);
  });
});
