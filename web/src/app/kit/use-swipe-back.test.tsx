// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSwipeBack } from "./use-swipe-back";

const WIDTH = 400;
let clock = 0;

function Drawer({ onBack, leaves = false }: { onBack: () => void; leaves?: boolean }) {
  const ref = useSwipeBack({ onBack, leaves });
  return <div ref={ref} data-testid="drawer" />;
}

/** Points are [x, y, ms]; the first is where the finger lands, the rest are moves. */
type Point = [number, number, number];

function swipe(node: HTMLElement, [start, ...moves]: Point[]) {
  const at = ([x, y, t]: Point) => {
    clock = t;
    return { touches: [{ clientX: x, clientY: y }] };
  };
  fireEvent.touchStart(node, at(start));
  for (const point of moves) fireEvent.touchMove(node, at(point));
  const followed = node.style.transform;
  fireEvent.touchEnd(node, { touches: [] });
  return followed;
}

/** Moves right by `step` px every `every` ms from `x`, to `to`. */
function drag(x: number, to: number, step: number, every: number, y = 300): Point[] {
  const points: Point[] = [[x, y, 0]];
  for (let at = x + step, t = every; at <= to; at += step, t += every) points.push([at, y, t]);
  return points;
}

function show(leaves = false) {
  const onBack = vi.fn();
  render(<Drawer onBack={onBack} leaves={leaves} />);
  const drawer = screen.getByTestId("drawer");
  drawer.getBoundingClientRect = () => ({ width: WIDTH }) as DOMRect;
  return { drawer, onBack };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(performance, "now").mockImplementation(() => clock);
  document.documentElement.setAttribute("data-touch", "");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
  document.documentElement.removeAttribute("data-touch");
});

describe("swipe back", () => {
  it.each([
    ["a fast flick of 40 px from the edge", true, "translateX(40px)", drag(10, 50, 20, 40)],
    ["a slow drag to 30 % of the width", false, "translateX(120px)", drag(5, 125, 20, 200)],
    ["a slow drag to 40 % of the width", true, "translateX(160px)", drag(5, 165, 20, 200)],
    ["a drag flung back left at the end", false, "translateX(170px)", [...drag(10, 210, 50, 50), [180, 300, 210]]],
    ["a start 30 px from the edge", false, "", drag(30, 70, 20, 40)],
    ["a mostly vertical move", false, "", [[10, 300, 0], [20, 330, 40], [60, 340, 80]] as Point[]],
    ["a move to the left", false, "", [[20, 300, 0], [5, 300, 40]] as Point[]],
  ] as Array<[string, boolean, string, Point[]]>)("%s: back %s, followed to %j", (_, back, followed, points) => {
    const { drawer, onBack } = show();
    expect(swipe(drawer, points)).toBe(followed);
    expect(onBack).toHaveBeenCalledTimes(back ? 1 : 0);
  });

  it("ignores a two-finger touch", () => {
    const { drawer, onBack } = show();
    fireEvent.touchStart(drawer, { touches: [{ clientX: 5, clientY: 300 }, { clientX: 60, clientY: 300 }] });
    fireEvent.touchMove(drawer, { touches: [{ clientX: 60, clientY: 300 }] });
    fireEvent.touchEnd(drawer, { touches: [] });
    expect([drawer.style.transform, onBack.mock.calls.length]).toEqual(["", 0]);
  });

  it("settles a drawer that stays back at 0, then lets go of its styles", () => {
    const { drawer, onBack } = show();
    swipe(drawer, drag(5, 125, 20, 200));
    expect(drawer.style.transform).toBe("translateX(0px)");
    expect(drawer.style.transition).toContain("220ms");
    act(() => vi.advanceTimersByTime(220));
    expect([drawer.style.transform, drawer.style.transition]).toEqual(["", ""]);
    expect(onBack).not.toHaveBeenCalled();
  });

  it("going back while staying (a sub-task returning to its parent) runs at once while the drawer settles", () => {
    const { drawer, onBack } = show();
    swipe(drawer, drag(10, 50, 20, 40));
    expect(onBack).toHaveBeenCalledTimes(1);
    expect(drawer.style.transform).toBe("translateX(0px)");
  });

  it("a drawer that leaves keeps its place and hands over to its closing animation", () => {
    const { drawer, onBack } = show(true);
    swipe(drawer, drag(10, 50, 20, 40));
    expect(onBack).toHaveBeenCalledTimes(1);
    expect([drawer.style.transform, drawer.style.transition]).toEqual(["translateX(40px)", ""]);
  });

  it("does nothing outside the touch layout", () => {
    document.documentElement.removeAttribute("data-touch");
    const { drawer, onBack } = show();
    expect(swipe(drawer, drag(10, 50, 20, 40))).toBe("");
    expect(onBack).not.toHaveBeenCalled();
  });
});
