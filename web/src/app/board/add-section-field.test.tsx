// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AddSectionField } from "./add-section-field";

afterEach(cleanup);

function opened(answer: boolean) {
  const onAdd = vi.fn(() => answer);
  render(<AddSectionField onAdd={onAdd} />);
  fireEvent.click(screen.getByRole("button", { name: "Add section" }));
  const field = screen.getByRole("textbox", { name: "Section name" }) as HTMLInputElement;
  return { onAdd, field };
}

describe("AddSectionField", () => {
  it("opens focused and adds on Enter, closing when added", () => {
    const { onAdd, field } = opened(true);
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "Later" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onAdd).toHaveBeenCalledWith("Later");
    expect(screen.getByRole("button", { name: "Add section" })).toBeTruthy();
  });

  it("stays open with its text when refused", () => {
    const { field } = opened(false);
    fireEvent.change(field, { target: { value: "Dup" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect((screen.getByRole("textbox", { name: "Section name" }) as HTMLInputElement).value).toBe("Dup");
  });

  it.each([
    ["Enter on a blank field", (f: HTMLElement) => fireEvent.keyDown(f, { key: "Enter" }), ""],
    ["Escape", (f: HTMLElement) => fireEvent.keyDown(f, { key: "Escape" }), "Half"],
  ])("%s closes without adding", (_name, act, typed) => {
    const { onAdd, field } = opened(true);
    if (typed) fireEvent.change(field, { target: { value: typed } });
    act(field);
    expect(onAdd).not.toHaveBeenCalled();
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("leaving with a duplicate name closes without adding anything", () => {
    const { onAdd, field } = opened(false);
    fireEvent.change(field, { target: { value: "Dup" } });
    fireEvent.blur(field);
    expect(onAdd).toHaveBeenCalledWith("Dup");
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("keeps its keys from the window", () => {
    const heard = vi.fn();
    window.addEventListener("keydown", heard);
    const { field } = opened(true);
    fireEvent.keyDown(field, { key: "s" });
    window.removeEventListener("keydown", heard);
    expect(heard).not.toHaveBeenCalled();
  });
});
