// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const system = { on: false, failEnable: false };
const calls: string[] = [];
vi.mock("../../lib/persistence", () => ({ isDesktopShell: () => true }));
vi.mock("../../lib/shell/autostart", () => ({
  isEnabled: async () => {
    calls.push("is_enabled");
    return system.on;
  },
  enable: async () => {
    calls.push("enable");
    if (system.failEnable) throw new Error("no autostart folder");
    system.on = true;
  },
  disable: async () => {
    calls.push("disable");
    system.on = false;
  },
}));

const { useLaunchAtLogin } = await import("./use-launch-at-login");

async function mounted() {
  const hook = renderHook(() => useLaunchAtLogin());
  await act(async () => {});
  return hook;
}

describe("useLaunchAtLogin", () => {
  beforeEach(() => {
    Object.assign(system, { on: false, failEnable: false });
    calls.length = 0;
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("reads the state at start, then flips it both ways", async () => {
    system.on = true;
    const hook = await mounted();
    expect(hook.result.current.enabled).toBe(true);
    await act(() => hook.result.current.toggle());
    expect(hook.result.current.enabled).toBe(false);
    await act(() => hook.result.current.toggle());
    expect(hook.result.current.enabled).toBe(true);
    expect(calls).toEqual(["is_enabled", "is_enabled", "disable", "is_enabled", "is_enabled", "enable", "is_enabled"]);
  });

  it("shows what the system holds when the change fails, not what was asked", async () => {
    system.failEnable = true;
    const hook = await mounted();
    await act(() => hook.result.current.toggle());
    expect(hook.result.current.enabled).toBe(false);
  });
});
