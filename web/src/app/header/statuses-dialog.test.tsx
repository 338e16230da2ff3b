// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CustomStatus } from "../../lib/todo-list";
import { newCustomStatus } from "../../lib/todo-status";
import { renamedStatus, StatusesDialog, type StatusesDialogProps } from "./statuses-dialog";

const waiting: CustomStatus = { id: "w", name: "Waiting", like: "todo", order: 0 };
const blocked: CustomStatus = { id: "b", name: "Blocked", like: "in_progress", order: 1 };

function dialog(more: Partial<StatusesDialogProps> = {}) {
  const statuses = more.statuses ?? [waiting];
  const props: StatusesDialogProps = {
    open: true,
    onOpenChange: vi.fn(),
    statuses,
    onAdd: vi.fn((name: string, like) => newCustomStatus(statuses, name, like, "n", "") !== null),
    onUpdate: vi.fn(),
    onDelete: vi.fn(),
    ...more,
  };
  render(<StatusesDialog {...props} />);
  return props;
}

afterEach(cleanup);

describe("renamedStatus", () => {
  it.each([
    ["  On   hold ", "On hold"],
    ["", null],
    ["Waiting", null],
    ["blocked", null],
    ["DONE", null],
    ["x".repeat(40), "x".repeat(32)],
  ])("%j gives %j", (typed, expected) => {
    expect(renamedStatus([waiting, blocked], waiting, typed)).toBe(expected);
  });
});

describe("StatusesDialog", () => {
  it("says so when there are no statuses of one's own", () => {
    dialog({ statuses: [] });
    expect(screen.getByText("No statuses of your own yet.")).toBeTruthy();
  });

  it("saves a changed name on leaving the field and puts a refused one back", () => {
    const props = dialog();
    const field = screen.getByRole("textbox", { name: "Name of Waiting" }) as HTMLInputElement;
    fireEvent.change(field, { target: { value: " On hold " } });
    fireEvent.blur(field);
    expect(props.onUpdate).toHaveBeenCalledWith("w", { name: "On hold" });
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.blur(field);
    expect(field.value).toBe("Waiting");
    expect(props.onUpdate).toHaveBeenCalledTimes(1);
  });

  it("deletes with its label and title", () => {
    const props = dialog();
    const button = screen.getByRole("button", { name: "Delete Waiting" });
    expect(button.getAttribute("title")).toBe("Delete: its tasks go back to the status it behaves like");
    fireEvent.click(button);
    expect(props.onDelete).toHaveBeenCalledWith("w");
  });

  it("adds a new status like In progress by default, refuses a taken name until the user types again", () => {
    const props = dialog();
    const field = screen.getByRole("textbox", { name: "New status name" }) as HTMLInputElement;
    const add = screen.getByRole("button", { name: "Add status" }) as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    fireEvent.change(field, { target: { value: "done" } });
    fireEvent.click(add);
    expect(props.onAdd).toHaveBeenCalledWith("done", "in_progress");
    expect(screen.getByRole("alert").textContent).toBe("There's already a status with that name.");
    fireEvent.change(field, { target: { value: "Blocked" } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.keyDown(field, { key: "Enter" });
    expect(props.onAdd).toHaveBeenLastCalledWith("Blocked", "in_progress");
    expect(field.value).toBe("");
  });
});
