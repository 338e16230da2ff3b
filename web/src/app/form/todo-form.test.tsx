// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useEffect, useState } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { presetDate } from "../../lib/relative-dates";
import type { CustomStatus, Project } from "../../lib/todo-list";
import { StatusesContext } from "../root/contexts";
import { useTodoDraft, type TodoDraft, type TodoDraftApi } from "./todo-draft";
import { NOT_A_LINK_HINT, TodoForm, estimateOptions, startOfDayIso, type TodoFormProps } from "./todo-form";

const projects: Project[] = [
  { id: "p1", name: "Home", color: "emerald", order: 0 },
  { id: "p2", name: "Work", color: "sky", order: 1 },
];

// Radix pickers ask for pointer capture and scrolling, which jsdom lacks.
beforeAll(() => {
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
});
beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2026, 2, 2, 10, 40), toFake: ["Date"] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

let api: TodoDraftApi;
function Harness({ start, ...props }: Partial<TodoFormProps> & { start?: Partial<TodoDraft> }) {
  const draft = useTodoDraft();
  api = draft;
  const [ready, setReady] = useState(!start);
  useEffect(() => {
    if (start) {
      draft.patch(start);
      setReady(true);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return ready ? <TodoForm draft={draft} projects={projects} onSubmit={props.onSubmit ?? (() => {})} {...props} /> : null;
}

function choose(trigger: string, option: string) {
  const button = screen.getByRole("combobox", { name: trigger });
  fireEvent.keyDown(button, { key: "Enter" });
  const list = screen.getByRole("listbox");
  const item = within(list).getByRole("option", { name: option });
  fireEvent.keyDown(item, { key: "Enter" });
}

function options(trigger: string): string[] {
  fireEvent.keyDown(screen.getByRole("combobox", { name: trigger }), { key: "Enter" });
  const names = within(screen.getByRole("listbox")).getAllByRole("option").map((o) => o.textContent ?? "");
  fireEvent.keyDown(screen.getByRole("listbox"), { key: "Escape" });
  return names;
}

describe("TodoForm", () => {
  it("keeps a chosen priority under Urgent, and Low clears urgent", () => {
    render(<Harness />);
    choose("Priority", "High");
    expect(api.d).toMatchObject({ urgent: false, priority: "high" });
    choose("Priority", "Urgent");
    expect(api.d).toMatchObject({ urgent: true, priority: "high" });
    expect(screen.getByText("Priority").getAttribute("data-tone")).toBe("urgent");
    choose("Priority", "Low");
    expect(api.d).toMatchObject({ urgent: false, priority: "low" });
    choose("Priority", "No priority");
    expect(api.d).toMatchObject({ urgent: false, priority: null });
  });

  it("sets tomorrow 09:00 with a repeat, and keeps the repeat when the reminder goes off", () => {
    render(<Harness />);
    expect(screen.queryByRole("textbox", { name: "When" })).toBeNull();
    choose("Repeats", "Weekly");
    expect(api.d.repeat).toEqual({ every: 1, unit: "week" });
    expect(api.d.dueAt).toBe(presetDate("tomorrow"));
    expect(screen.getByRole("textbox", { name: "When" })).toBeTruthy();
    fireEvent.click(screen.getByRole("switch", { name: "Reminder" }));
    expect(api.d.dueAt).toBeNull();
    expect(api.d.repeat).toEqual({ every: 1, unit: "week" });
    fireEvent.click(screen.getByRole("switch", { name: "Reminder" }));
    expect(api.d.dueAt).toBe(presetDate("tomorrow"));
  });

  it("takes a typed reminder from the when field", () => {
    render(<Harness start={{ dueAt: presetDate("tomorrow") }} />);
    const when = screen.getByRole("textbox", { name: "When" });
    fireEvent.change(when, { target: { value: "friday at 4pm" } });
    expect(api.d.dueAt).toBe(new Date(2026, 2, 6, 16, 0).toISOString());
  });

  it("lists an estimate off the presets in its place", () => {
    expect(estimateOptions(45)).toEqual([15, 30, 45, 60, 120, 240, 480, 960, 1440, 2400, 4800]);
    render(<Harness start={{ estimate: 45 }} />);
    expect(options("Estimate")).toEqual(["None", "15m", "30m", "45m", "1h", "2h", "4h", "1d", "2d", "3d", "1w", "2w"]);
    choose("Estimate", "2h");
    expect(api.d.estimate).toBe(120);
    choose("Estimate", "None");
    expect(api.d.estimate).toBeNull();
  });

  it("stores a start day as its local midnight, and clears it", () => {
    expect(startOfDayIso(new Date(2026, 2, 3, 15, 20))).toBe(new Date(2026, 2, 3, 0, 0).toISOString());
    render(<Harness />);
    act(() => {
      fireEvent.click(screen.getByRole("button", { name: "Starts" }));
    });
    fireEvent.click(screen.getByRole("button", { name: /March 3rd/ }));
    expect(api.d.startAt).toBe(new Date(2026, 2, 3, 0, 0).toISOString());
    fireEvent.click(screen.getByRole("button", { name: "Clear the start date" }));
    expect(api.d.startAt).toBeNull();
  });

  it("goes into new-project mode and back out", () => {
    const onSubmit = vi.fn();
    render(<Harness onSubmit={onSubmit} start={{ projectId: "p2" }} />);
    expect(options("Project")).toEqual(["No project", "Home", "Work", "New project…"]);
    choose("Project", "New project…");
    const name = screen.getByRole("textbox", { name: "New project name" });
    expect(document.activeElement).toBe(name);
    fireEvent.change(name, { target: { value: "Garden" } });
    fireEvent.click(screen.getByRole("button", { name: "Sky" }));
    expect(api.d).toMatchObject({ creatingProject: true, newName: "Garden", newColor: "sky" });
    fireEvent.keyDown(name, { key: "Enter" });
    expect(onSubmit).toHaveBeenCalledTimes(1);
    const outer = vi.fn();
    document.addEventListener("keydown", outer);
    fireEvent.keyDown(name, { key: "Escape" });
    document.removeEventListener("keydown", outer);
    expect(outer).not.toHaveBeenCalled();
    expect(api.d).toMatchObject({ creatingProject: false, newName: "", projectId: "p2" });
    choose("Project", "No project");
    expect(api.d.projectId).toBeNull();
  });

  it("offers a section only when there are some, and hands a change on at once", () => {
    const onChange = vi.fn();
    const { rerender } = render(<Harness section={{ value: null, options: [], onChange }} />);
    expect(screen.queryByRole("combobox", { name: "Section" })).toBeNull();
    rerender(<Harness section={{ value: null, options: [{ id: "s1", name: "Later" }], onChange }} />);
    choose("Section", "Later");
    expect(onChange).toHaveBeenCalledWith("s1");
  });

  it("shows the status with custom ones under their kind, and Edit statuses runs its action", () => {
    const customs: CustomStatus[] = [{ id: "w", name: "Waiting", like: "todo", order: 0 }];
    const onEdit = vi.fn();
    const onStatus = vi.fn();
    render(
      <StatusesContext.Provider value={{ customs, onEdit }}>
        <Harness review status="todo" onStatus={onStatus} />
      </StatusesContext.Provider>,
    );
    expect(options("Status")).toEqual(["Backlog", "To do", "Waiting", "In progress", "In review", "Done", "Cancelled", "Edit statuses…"]);
    choose("Status", "Waiting");
    expect(onStatus).toHaveBeenCalledWith("step:w");
    choose("Status", "Edit statuses…");
    expect(onEdit).toHaveBeenCalledTimes(1);
    expect(onStatus).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("switch", { name: "In review" })).toBeNull();
  });

  it("fills the review link from the note and hints while it is not a link", () => {
    const onSubmit = vi.fn();
    render(<Harness review onSubmit={onSubmit} start={{ note: "draft at www.example.com/doc, see" }} />);
    fireEvent.click(screen.getByRole("switch", { name: "In review" }));
    const link = screen.getByRole("textbox", { name: "Review link" }) as HTMLInputElement;
    expect(link.value).toBe("https://www.example.com/doc");
    expect(screen.queryByText(NOT_A_LINK_HINT)).toBeNull();
    fireEvent.change(link, { target: { value: "two words" } });
    expect(screen.getByText(NOT_A_LINK_HINT)).toBeTruthy();
    fireEvent.change(link, { target: { value: "figma.com/file/x" } });
    expect(screen.queryByText(NOT_A_LINK_HINT)).toBeNull();
    fireEvent.keyDown(link, { key: "Enter" });
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });

  it("writes the plain note and focuses it at the end through its handle", () => {
    const noteRef = { current: null as { focus(): void } | null };
    render(<Harness noteRef={noteRef} start={{ note: "hello" }} />);
    const area = screen.getByRole("textbox", { name: "Note or link" }) as HTMLTextAreaElement;
    expect(area.placeholder).toBe("Note, or paste a link…");
    fireEvent.change(area, { target: { value: "hello there" } });
    expect(api.d.note).toBe("hello there");
    act(() => noteRef.current?.focus());
    expect(document.activeElement).toBe(area);
    expect(area.selectionStart).toBe("hello there".length);
  });

  it("focuses the note at its end when asked to", () => {
    render(<Harness autoFocusNote start={{ note: "pick up the keys" }} />);
    const area = screen.getByRole("textbox", { name: "Note or link" }) as HTMLTextAreaElement;
    expect(document.activeElement).toBe(area);
    expect(area.selectionStart).toBe("pick up the keys".length);
  });

  it("never draws a native date or select control", () => {
    render(<Harness review start={{ dueAt: presetDate("tomorrow"), startAt: presetDate("today") }} />);
    expect(document.querySelector('input[type="date"], input[type="time"], input[type="datetime-local"], select:not([aria-hidden="true"])')).toBeNull();
  });
});
