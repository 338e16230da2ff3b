// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Sidebar, SidebarInset } from "./sidebar";
import { SidebarProvider, useSidebar } from "./sidebar-context";
import { SidebarContent } from "./sidebar-parts";
import { useSidebarSwipe } from "./use-sidebar-swipe";

let clock = 0;

function Swipe() {
  const { openMobile, setOpenMobile } = useSidebar();
  useSidebarSwipe({ open: openMobile, setOpen: setOpenMobile });
  return null;
}

function Phone() {
  return (
    <SidebarProvider mobile>
      <Sidebar>
        <SidebarContent data-testid="menu">Projects</SidebarContent>
      </Sidebar>
      <Swipe />
      <SidebarInset data-testid="page">
        <div data-swipe-row data-testid="row">
          Buy milk
        </div>
        <div data-no-menu-swipe data-testid="no-swipe" />
        <input aria-label="Title" />
      </SidebarInset>
    </SidebarProvider>
  );
}

/** [x, ms] points at one height; the first is where the finger lands. */
type Point = [number, number];

// The open sheet's scroll lock reads changedTouches, as real touch events carry them.
function finger(x: number) {
  const touch = { clientX: x, clientY: 400 };
  return { touches: [touch], changedTouches: [touch] };
}

function swipe(node: Element, [start, ...moves]: Point[]) {
  const at = ([x, t]: Point) => {
    clock = t;
    return finger(x);
  };
  fireEvent.touchStart(node, at(start));
  for (const point of moves) fireEvent.touchMove(node, at(point));
  fireEvent.touchEnd(node, { touches: [], changedTouches: at(moves.at(-1) ?? start).touches });
  act(() => vi.advanceTimersByTime(220));
}

const isOpen = () => screen.queryByRole("dialog", { name: "Navigation" }) !== null;
const sidebar = () => document.querySelector<HTMLElement>('[data-slot="sidebar"][data-mobile]');

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(performance, "now").mockImplementation(() => clock);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("sidebar swipe, closed", () => {
  const page = () => screen.getByTestId("page");
  const row = () => screen.getByTestId("row");
  const noSwipe = () => screen.getByTestId("no-swipe");
  it.each([
    ["a swipe right mid-screen", true, page, [[150, 0], [170, 40], [350, 400]]],
    ["a swipe right on a row mid-screen", false, row, [[150, 0], [170, 40], [350, 400]]],
    ["a swipe right on a row from the left edge", true, row, [[10, 0], [30, 40], [250, 400]]],
    ["a row touch held before it moves", false, row, [[10, 0], [30, 240], [250, 600]]],
    ["a swipe inside an element that opts out", false, noSwipe, [[10, 0], [30, 40], [250, 400]]],
    ["a swipe left", false, page, [[200, 0], [180, 40], [50, 400]]],
    ["a move under 10 px", false, page, [[150, 0], [155, 40]]],
    ["a short fast flick", true, page, [[100, 0], [115, 20], [140, 60]]],
    ["a short slow drag", false, page, [[100, 0], [115, 150], [160, 600]]],
  ] as Array<[string, boolean, () => Element, Point[]]>)("%s: open %s", (_, open, target, points) => {
    render(<Phone />);
    swipe(target(), points);
    expect(isOpen()).toBe(open);
  });

  it("opens as soon as the swipe is claimed and follows the finger over the overlay", () => {
    render(<Phone />);
    const page = screen.getByTestId("page");
    clock = 0;
    fireEvent.touchStart(page, finger(100));
    clock = 40;
    fireEvent.touchMove(page, finger(120));
    expect(isOpen()).toBe(true);
    clock = 80;
    fireEvent.touchMove(page, finger(172));
    const overlay = document.querySelector<HTMLElement>("[data-sidebar-overlay]")!;
    // 72 px shown of the 288 px phone sidebar.
    expect([sidebar()!.style.transform, overlay.style.opacity]).toEqual(["translateX(-216px)", "0.25"]);
    expect([sidebar()!.hasAttribute("data-swiped"), overlay.hasAttribute("data-swiped")]).toEqual([true, true]);
    fireEvent.touchEnd(page, { touches: [], changedTouches: finger(172).touches });
    act(() => vi.advanceTimersByTime(220));
    expect(isOpen()).toBe(true);
    expect([sidebar()!.style.transform, sidebar()!.hasAttribute("data-swiped")]).toEqual(["", false]);
  });

  it("does not open while a text field has focus", () => {
    render(<Phone />);
    screen.getByLabelText("Title").focus();
    swipe(screen.getByTestId("page"), [[150, 0], [170, 40], [350, 400]]);
    expect(isOpen()).toBe(false);
  });
});

describe("sidebar swipe, open", () => {
  it.each([
    ["a fast swipe left", false, [[250, 0], [230, 20], [200, 50]]],
    ["a slow swipe left most of the way", false, [[250, 0], [230, 200], [60, 2000]]],
    ["a slow nudge left", true, [[250, 0], [230, 200], [200, 600]]],
    ["a swipe right", true, [[100, 0], [130, 40]]],
  ] as Array<[string, boolean, Point[]]>)("%s: open %s", (_, open, points) => {
    render(<Phone />);
    fireEvent.keyDown(document.body, { key: "b", ctrlKey: true });
    expect(isOpen()).toBe(true);
    swipe(screen.getByTestId("menu"), points);
    expect(isOpen()).toBe(open);
  });
});
