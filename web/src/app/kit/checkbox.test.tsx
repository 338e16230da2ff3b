// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Checkbox, type CheckedState } from "./checkbox";

afterEach(cleanup);

describe("Checkbox", () => {
  it.each<[CheckedState, string, string, boolean]>([
    [false, "false", "unchecked", true],
    [true, "true", "checked", false],
    ["indeterminate", "mixed", "indeterminate", true],
  ])("checked %s reads %s, shows %s and asks for %s on a click", (checked, aria, state, next) => {
    const change = vi.fn();
    render(<Checkbox checked={checked} aria-label="Done" onCheckedChange={change} />);
    const box = screen.getByRole("checkbox", { name: "Done" });
    expect(box.getAttribute("aria-checked")).toBe(aria);
    expect(box.getAttribute("data-state")).toBe(state);
    expect(box.querySelector("[data-slot=checkbox-indicator]") !== null).toBe(checked !== false);
    fireEvent.click(box);
    expect(change).toHaveBeenCalledWith(next);
  });

  it("Enter does not toggle, and a click the caller cancels asks nothing", () => {
    const change = vi.fn();
    render(<Checkbox checked={false} aria-label="Done" onCheckedChange={change} onClick={(e) => e.preventDefault()} />);
    const box = screen.getByRole("checkbox");
    expect(fireEvent.keyDown(box, { key: "Enter" })).toBe(false);
    fireEvent.click(box);
    expect(change).not.toHaveBeenCalled();
  });

  it("a disabled box is marked and takes no click", () => {
    const change = vi.fn();
    render(<Checkbox checked={false} disabled aria-label="Done" onCheckedChange={change} />);
    const box = screen.getByRole("checkbox");
    expect(box.hasAttribute("data-disabled")).toBe(true);
    fireEvent.click(box);
    expect(change).not.toHaveBeenCalled();
  });
});
