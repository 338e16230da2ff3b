// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Label } from "../../lib/todo-list";
import { LabelPicker, renameTo } from "./label-picker";

const labels = [
  { id: "l1", name: "errand", color: "lime", order: 0 },
  { id: "l2", name: "phone", color: "sky", order: 1 },
  { id: "l3", name: "Deep work", color: "red", order: 2 },
] as Label[];

function setup(list: readonly Label[] = labels, on: string[] = ["l2"]) {
  const handlers = {
    onToggle: vi.fn(),
    onCreate: vi.fn(),
    onRename: vi.fn(),
    onRecolor: vi.fn(),
    onDelete: vi.fn(),
  };
  render(<LabelPicker labels={list} on={on} {...handlers} />);
  const search = screen.getByRole("textbox", { name: "Find or add a label" }) as HTMLInputElement;
  return { ...handlers, search };
}

afterEach(cleanup);

describe("LabelPicker", () => {
  it("filters by the query, ticks the to-do's labels and offers to create a new name", () => {
    const { search, onCreate, onToggle } = setup();
    expect(document.activeElement).toBe(search);
    expect(screen.getByRole("option", { name: /phone/ }).getAttribute("aria-selected")).toBe("true");
    fireEvent.change(search, { target: { value: "WORK" } });
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["Deep work"]);
    expect(screen.getByRole("button", { name: "Create “WORK”" })).toBeTruthy();
    // Enter with an exact match toggles it; without one it creates; the query empties.
    fireEvent.change(search, { target: { value: " Phone " } });
    expect(screen.queryByRole("button", { name: /Create/ })).toBeNull();
    fireEvent.keyDown(search, { key: "Enter" });
    expect(onToggle).toHaveBeenCalledWith("l2");
    expect(search.value).toBe("");
    fireEvent.change(search, { target: { value: "  garden " } });
    fireEvent.keyDown(search, { key: "Enter" });
    expect(onCreate).toHaveBeenCalledWith("garden");
  });

  it("says how to start when there are no labels", () => {
    const { search } = setup([], []);
    expect(search.placeholder).toBe("Name a label");
    expect(screen.getByText("No labels yet. Type a name and press Return.")).toBeTruthy();
  });

  it("edits a label: rename on Enter going back, recolour at once, delete", () => {
    const { onRename, onRecolor, onDelete } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Edit errand" }));
    const name = screen.getByRole("textbox", { name: "Label name" });
    fireEvent.change(name, { target: { value: "errands" } });
    fireEvent.click(screen.getByRole("button", { name: "Red" }));
    expect(onRecolor).toHaveBeenCalledWith("l1", "red");
    fireEvent.keyDown(name, { key: "Enter" });
    expect(onRename).toHaveBeenCalledWith("l1", "errands");
    expect(screen.getByRole("textbox", { name: "Find or add a label" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Edit phone" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete label" }));
    expect(onDelete).toHaveBeenCalledWith("l2");
  });

  it.each([
    ["errands", "errands"],
    ["  errands  ", "errands"],
    ["errand", null],
    ["   ", null],
    ["PHONE", null],
    ["Errand", "Errand"],
  ])("renaming errand to %j gives %j", (typed, want) => {
    expect(renameTo(labels, labels[0], typed)).toBe(want);
  });
});
