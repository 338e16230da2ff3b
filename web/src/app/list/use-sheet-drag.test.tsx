// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { BottomSheet } from "./bottom-sheet";
import { scrimOpacity, sheetDismisses } from "./use-sheet-drag";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("sheet drag", () => {
  it.each([
    [89, 2000, true],
    [88, 2000, false],
    [30, 50, true],
    [30, 200, false],
    [20, 10, false],
  ])("%i px in %i ms dismisses: %s", (distance, ms, dismisses) => {
    expect(sheetDismisses(distance, ms)).toBe(dismisses);
  });

  it("fades the scrim over 260 px", () => {
    expect(scrimOpacity(0)).toBe(1);
    expect(scrimOpacity(130)).toBe(0.5);
    expect(scrimOpacity(400)).toBe(0);
  });

  function sheet(onClose = vi.fn()) {
    render(
      <BottomSheet open title="Water plants" onClose={onClose}>
        <div style={{ height: 2000 }}>Body</div>
      </BottomSheet>,
    );
    return { onClose, dialog: screen.getByRole("dialog", { name: "Water plants" }) };
  }

  const pull = (target: Element, to: number, at: number) => {
    fireEvent.touchStart(target, { touches: [{ clientX: 10, clientY: 100 }], timeStamp: 0 });
    fireEvent.touchMove(target, { touches: [{ clientX: 10, clientY: 100 + to }], timeStamp: at });
    fireEvent.touchEnd(target, { changedTouches: [{ clientX: 10, clientY: 100 + to }], timeStamp: at });
  };

  it("a long pull dismisses 190 ms after the sheet slides away", () => {
    vi.useFakeTimers();
    const { onClose, dialog } = sheet();
    pull(dialog, 120, 1000);
    expect(dialog.style.getPropertyValue("--sheet-dy")).toBe("700px");
    expect(onClose).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(190));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("a short slow pull springs back", () => {
    vi.useFakeTimers();
    const { onClose, dialog } = sheet();
    pull(dialog, 40, 1000);
    expect(dialog.style.getPropertyValue("--sheet-dy")).toBe("0px");
    act(() => vi.advanceTimersByTime(500));
    expect(onClose).not.toHaveBeenCalled();
  });

  it("a body scrolled down cannot be dragged closed from the body", () => {
    vi.useFakeTimers();
    const { onClose, dialog } = sheet();
    const body = dialog.querySelector("[data-sheet-scroll]")!;
    body.scrollTop = 50;
    pull(screen.getByText("Body"), 200, 1000);
    act(() => vi.advanceTimersByTime(500));
    expect(onClose).not.toHaveBeenCalled();
    expect(dialog.style.getPropertyValue("--sheet-dy")).toBe("0px");
  });

  it("the scrim closes the sheet", () => {
    const { onClose } = sheet();
    fireEvent.click(screen.getByRole("button", { name: "Close water plants" }));
    expect(onClose).toHaveBeenCalled();
  });
});
