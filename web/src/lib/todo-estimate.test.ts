import { describe, expect, it } from "vitest";
import { estimateLongText, estimatePresets, estimateText, estimateTotal } from "./todo-estimate";
import { todo } from "./todo-fixtures";

describe("estimates", () => {
  it.each<[number, string, string]>([
    [1, "1m", "1 minute"],
    [15, "15m", "15 minutes"],
    [59.6, "60m", "60 minutes"],
    [60, "1h", "1 hour"],
    [61, "1h", "1 hour"],
    [90, "1.5h", "1.5 hours"],
    [479, "8h", "8 hours"],
    [480, "1d", "1 day"],
    [960, "2d", "2 days"],
    [2400, "1w", "1 week"],
    [4800, "2w", "2 weeks"],
    [0, "0m", "0 minutes"],
    [Number.NaN, "0m", "0 minutes"],
  ])("%d minutes: %s, %s", (m, short, long) => {
    expect(estimateText(m)).toBe(short);
    expect(estimateLongText(m)).toBe(long);
  });

  it("labels the presets", () => {
    expect(estimatePresets.map(estimateText)).toEqual(["15m", "30m", "1h", "2h", "4h", "1d", "2d", "3d", "1w", "2w"]);
  });

  it("adds estimates, missing ones counting 0", () => {
    expect(estimateTotal([todo("a", { estimate: 30 }), todo("b"), todo("c", { estimate: null }), todo("d", { estimate: 15 })])).toBe(45);
    expect(estimateTotal([])).toBe(0);
  });
});
