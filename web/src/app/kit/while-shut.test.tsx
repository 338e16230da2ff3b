// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { whileShut } from "./while-shut";

afterEach(cleanup);

describe("whileShut", () => {
  it("skips the owner's changes while shut, and draws as it opens, while open and as it shuts", () => {
    const drawn: string[] = [];
    const Dialog = ({ open, label }: { open: boolean; label: string }) => {
      drawn.push(`${open ? "open" : "shut"} ${label}`);
      return open ? <p>{label}</p> : null;
    };
    const Kept = whileShut(Dialog, (p) => !p.open);
    const { rerender, container } = render(<Kept open={false} label="a" />);
    rerender(<Kept open={false} label="b" />);
    rerender(<Kept open={false} label="c" />);
    rerender(<Kept open label="d" />);
    expect(container.textContent).toBe("d");
    rerender(<Kept open label="e" />);
    rerender(<Kept open={false} label="f" />);
    rerender(<Kept open={false} label="g" />);
    expect(drawn).toEqual(["shut a", "open d", "open e", "shut f"]);
    expect(container.textContent).toBe("");
  });
});
