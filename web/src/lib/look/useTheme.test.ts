// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resolveTheme, THEME_KEY, useTheme } from "./useTheme";

const root = document.documentElement;

beforeEach(() => {
  localStorage.clear();
  root.removeAttribute("data-theme");
  root.removeAttribute("data-velmo-theme");
  root.className = "";
});

afterEach(() => {
  delete window.__QUORBEL__;
});

// MutationObserver callbacks run as microtasks; let them land inside act().
async function settle() {
  await act(async () => {
    await Promise.resolve();
  });
}

describe("resolveTheme", () => {
  it.each([
    ["light", "dark", "light"],
    ["dark", "light", "dark"],
    [null, "light", "light"],
    [null, null, "dark"],
  ] as const)("stored %s, host %s gives %s", (stored, host, theme) => {
    expect(resolveTheme(stored, host)).toBe(theme);
  });
});

describe("useTheme", () => {
  it("starts from the stored choice and stamps the root", () => {
    localStorage.setItem(THEME_KEY, "light");
    root.setAttribute("data-theme", "dark");
    const { result } = renderHook(() => useTheme());
    expect(result.current[0]).toBe("light");
    expect(root.getAttribute("data-velmo-theme")).toBe("light");
    expect(root.classList.contains("dark")).toBe(false);
  });

  it("treats a stored 'system' as no choice and defaults to dark", () => {
    localStorage.setItem(THEME_KEY, "system");
    const { result } = renderHook(() => useTheme());
    expect(result.current[0]).toBe("dark");
    expect(root.classList.contains("dark")).toBe(true);
  });

  it("follows the host until toggled, then keeps the stored choice", async () => {
    root.setAttribute("data-theme", "light");
    const { result } = renderHook(() => useTheme());
    expect(result.current[0]).toBe("light");

    root.setAttribute("data-theme", "dark");
    await settle();
    expect(result.current[0]).toBe("dark");

    root.removeAttribute("data-theme");
    await settle();
    expect(result.current[0]).toBe("dark");

    root.setAttribute("data-theme", "light");
    await settle();
    expect(result.current[0]).toBe("light");

    act(() => result.current[1]());
    expect(result.current[0]).toBe("dark");
    expect(localStorage.getItem(THEME_KEY)).toBe("dark");
    expect(root.getAttribute("data-velmo-theme")).toBe("dark");

    root.setAttribute("data-theme", "light");
    await settle();
    expect(result.current[0]).toBe("dark");
  });

  it("keeps working when storage refuses the write", () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    const { result } = renderHook(() => useTheme());
    act(() => result.current[1]());
    expect(result.current[0]).toBe("light");
    setItem.mockRestore();
  });

  it("sets the native window's appearance in the desktop shell", async () => {
    const invoke = vi.fn(async () => null);
    window.__QUORBEL__ = { label: "main", invoke, listen: vi.fn(() => () => {}) };
    const { result } = renderHook(() => useTheme());
    act(() => result.current[1]());
    expect(invoke).toHaveBeenLastCalledWith("plugin:window|set_theme", { label: "main", theme: "light" });
  });

  it("ignores a failing native appearance call", async () => {
    window.__QUORBEL__ = {
      label: "main",
      invoke: vi.fn(async () => Promise.reject(new Error("no such window"))),
      listen: vi.fn(() => () => {}),
    };
    const { result } = renderHook(() => useTheme());
    await settle();
    expect(result.current[0]).toBe("dark");
  });
});
