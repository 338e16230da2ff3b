import { describe, expect, it } from "vitest";
import { SWIPE, resist, swipeEnd, swipeMove, swipeStart, type SwipeTrack } from "./row-swipe";

const WIDTH = 400;

/** A swipe from x = 200 over `dx` px in `ms`, its last step at the speed given. */
function swipe(dx: number, { open = false, lastSpeed = 0, canComplete = true } = {}): SwipeTrack | null {
  let t = swipeStart(200, 300, 0, WIDTH, open);
  if (!t) return null;
  // One slow step to decide the axis and get most of the way, then the last step at the speed given.
  const step = lastSpeed === 0 ? 0 : lastSpeed * 10;
  t = swipeMove(t, 200 + dx - step, 300, 1000, canComplete);
  if (!t) return null;
  return swipeMove(t, 200 + dx, 300, 1010, canComplete);
}

describe("row swipe", () => {
  it("leaves touches within 24 px of the left edge to the navigation swipe", () => {
    expect(swipeStart(24, 100, 0, WIDTH, false)).toBeNull();
    expect(swipeStart(25, 100, 0, WIDTH, false)).not.toBeNull();
  });

  it("decides the axis after 10 px, and a vertical move ends the gesture", () => {
    const t = swipeStart(200, 300, 0, WIDTH, false)!;
    expect(swipeMove(t, 195, 304, 10, true)?.axis).toBeNull();
    expect(swipeMove(t, 197, 312, 20, true)).toBeNull();
    expect(swipeMove(t, 188, 305, 20, true)?.axis).toBe("x");
  });

  it.each([
    // offset, speed (px/ms) of the last move, open before → outcome
    ["a quick short flick left opens", -30, -0.5, false, "open"],
    ["a slow 50 px drag stays shut", -50, -0.1, false, "close"],
    ["a slow drag past 60.8 px opens", -70, -0.1, false, "open"],
    ["a flick right closes an open tray", -130, 0.5, true, "close"],
    ["an open tray dragged back a little stays open", -120, 0.1, true, "open"],
    ["an open tray dragged back past 99.2 px closes", -90, 0.1, true, "close"],
    ["past 72 % of the width deletes", -290, 0, false, "delete"],
    ["past 58 % to the right completes", 240, 0, false, "complete"],
    ["a short pull to the right springs back", 100, 0, false, "close"],
  ] as const)("%s", (_, dx, speed, open, outcome) => {
    const base = open ? SWIPE.openOffset : 0;
    const t = swipe(dx - base, { open, lastSpeed: speed });
    expect(t).not.toBeNull();
    expect(swipeEnd(t!)).toBe(outcome);
  });

  it("without a complete handler, a pull to the right barely moves and springs back", () => {
    const t = swipe(200, { canComplete: false })!;
    expect(t.offset).toBeCloseTo(30);
    expect(t.commit).toBeNull();
    expect(swipeEnd(t)).toBe("close");
  });

  it("resists beyond 92 % of the width", () => {
    expect(resist(-400, WIDTH, true)).toBeCloseTo(-368 + -32 * 0.3);
    expect(resist(400, WIDTH, true)).toBeCloseTo(368 + 32 * 0.3);
    expect(resist(-100, WIDTH, true)).toBe(-100);
  });

  it("a vertical gesture does nothing on release", () => {
    const t = swipeStart(200, 300, 0, WIDTH, false)!;
    expect(swipeEnd(t)).toBe("none");
  });
});
