// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { QuickPanel, type QuickPanelProps } from "./quick-panel";

function panel(more: Partial<QuickPanelProps> = {}) {
  const order: string[] = [];
  const props: QuickPanelProps = {
    theme: "light",
    compact: false,
    densityMode: "auto",
    onToggleTheme: vi.fn(),
    onDensity: vi.fn((mode) => order.push(`density ${mode}`)),
    canLoadSample: false,
    onLoadSample: vi.fn(),
    onClearAll: vi.fn(() => order.push("clear")),
    onClose: vi.fn(() => order.push("close")),
    ...more,
  };
  render(<QuickPanel {...props} />);
  return { props, order };
}

afterEach(() => {
  cleanup();
  document.documentElement.removeAttribute("data-touch");
});

describe("QuickPanel", () => {
  it("shows only the entries whose handlers exist", () => {
    panel();
    for (const absent of ["Account", "Connections", "Agents", "Keyboard shortcuts", "All settings…", "Activity layout"]) {
      expect(screen.queryByText(absent)).toBeNull();
    }
    expect(screen.getByText("Clear everything…")).toBeTruthy();
    expect(screen.getByText("Theme made with Velmo UI")).toBeTruthy();
  });

  it("offers Load sample data instead while the list is empty", () => {
    panel({ canLoadSample: true });
    expect(screen.queryByText("Clear everything…")).toBeNull();
    expect(screen.getByText("Load sample data")).toBeTruthy();
  });

  it("closes before running an entry", () => {
    const { order } = panel();
    fireEvent.click(screen.getByText("Clear everything…"));
    expect(order).toEqual(["close", "clear"]);
  });

  it.each<[QuickPanelProps["densityMode"], boolean, string, string[]]>([
    ["auto", false, "Compact", ["close", "density compact"]],
    ["auto", false, "Regular", ["density comfortable"]],
    ["compact", true, "Regular", ["close", "density comfortable"]],
    ["auto", true, "Regular", ["close", "density comfortable"]],
  ])("density from %s (compact %s): %s gives %j", (densityMode, compact, choice, expected) => {
    const { order } = panel({ densityMode, compact });
    fireEvent.click(screen.getByRole("radio", { name: choice }));
    expect(order).toEqual(expected);
  });

  it("toggles the theme from Appearance and moves the choice with the arrow keys", () => {
    const { props } = panel();
    fireEvent.click(screen.getByRole("radio", { name: "Dark" }));
    expect(props.onToggleTheme).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(screen.getByRole("radio", { name: "Auto" }), { key: "ArrowLeft" });
    expect(props.onDensity).toHaveBeenCalledWith("compact");
  });

  it("has no Density control in the touch layout", () => {
    document.documentElement.setAttribute("data-touch", "");
    panel();
    expect(screen.queryByText("Density")).toBeNull();
  });
});

describe("SegmentedControl's indicator", () => {
  it("carries the chosen option's place in the style variables", () => {
    panel();
    const group = screen.getByRole("radiogroup", { name: "Density" });
    for (const name of ["--velmo-indicator-x", "--velmo-indicator-y", "--velmo-indicator-width", "--velmo-indicator-height"]) {
      expect(group.style.getPropertyValue(name)).toMatch(/px$/);
    }
    expect(group.querySelector(".ln-segmented-indicator")).toBeTruthy();
  });
});
