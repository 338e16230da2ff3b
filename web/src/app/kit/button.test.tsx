// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Button } from "./button";

afterEach(cleanup);

describe("Button", () => {
  it.each([
    ["loading", { loading: true }, "true"],
    ["disabled", { disabled: true }, null],
  ])("a %s button swallows clicks", (_, state, busy) => {
    const onClick = vi.fn();
    const onSubmit = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <Button type="submit" onClick={onClick} {...state}>
          Save
        </Button>
      </form>,
    );
    const button = screen.getByRole("button", { name: "Save" });
    fireEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(onSubmit).not.toHaveBeenCalled();
    expect(button.getAttribute("aria-busy")).toBe(busy);
  });

  it("a busy button stays focusable and shows its loading label", () => {
    render(
      <Button loading loadingLabel="Saving…">
        Save
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Saving…" });
    expect(button.hasAttribute("disabled")).toBe(false);
    expect(button.getAttribute("aria-disabled")).toBe("true");
    button.focus();
    expect(document.activeElement).toBe(button);
  });

  it("clicks once it is no longer busy", () => {
    const onClick = vi.fn();
    const { rerender } = render(<Button loading onClick={onClick}>Save</Button>);
    rerender(<Button onClick={onClick}>Save</Button>);
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it("shows its shortcut as this desktop writes it", () => {
    render(<Button shortcut="⇧⌘D">Duplicate</Button>);
    const button = screen.getByRole("button");
    expect(button.textContent).toBe("DuplicateCtrl+Shift+D");
    expect(button.getAttribute("aria-keyshortcuts")).toBe("Control+Shift+D");
  });
});
