import { afterEach, describe, expect, it, vi } from "vitest";
import { hapticTap } from "./haptic";

describe("hapticTap", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("asks the shell, and a failing answer is passed over", async () => {
    const invoke = vi.fn().mockRejectedValue("no");
    vi.stubGlobal("window", { __QUORBEL__: { label: "main", invoke, listen: vi.fn() } });
    hapticTap();
    hapticTap("light");
    await Promise.resolve();
    expect(invoke.mock.calls.map((call) => call.slice(0, 2))).toEqual([
      ["haptic", { kind: "medium" }],
      ["haptic", { kind: "light" }],
    ]);
  });

  it.each([
    ["light", 8],
    ["soft", 8],
    ["medium", 12],
    ["heavy", 12],
  ])("in a browser, %s vibrates for %i ms", (kind, ms) => {
    const vibrate = vi.fn(() => {
      throw new Error("not allowed");
    });
    vi.stubGlobal("window", {});
    vi.stubGlobal("navigator", { vibrate });
    expect(() => hapticTap(kind)).not.toThrow();
    expect(vibrate).toHaveBeenCalledWith(ms);
  });
});
