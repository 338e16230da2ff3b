// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { emptyDraft, draftFromTodo, type TodoDraft } from "../form/todo-draft";
import { todo as makeTodo } from "../../lib/todo-fixtures";
import type { Todo } from "../../lib/todo-list";
import { sheetUpdate, sheetWrite, withoutOwnEcho } from "./sheet-save";
import { TaskSheet, type TaskSheetProps } from "./task-sheet";

beforeAll(() => {
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  document.documentElement.removeAttribute("data-touch");
});

const NOW = "2026-03-02T10:00:00.000Z";
const stored = makeTodo("t1", { title: "Write report", note: "old", priority: null, dueAt: null });
const draftOf = (fields: Partial<TodoDraft>): TodoDraft => ({ ...emptyDraft(null), ...draftFromTodo(stored), ...fields });

describe("what the sheet saves", () => {
  it.each([
    ["nothing changed", {}, {}],
    ["a new title, trimmed", { title: "  Write the report " }, { title: "Write the report" }],
    ["a blank title alone", { title: "   " }, {}],
    ["a blank title with a new note and priority", { title: "", note: "new text", priority: "high" }, { note: "new text", priority: "high" }],
    ["a blank title with a reminder", { title: "", dueAt: NOW }, { dueAt: NOW }],
    ["an emptied note", { note: "  " }, { note: null }],
    ["a review link that is not a link yet", { inReview: true, reviewUrl: "not a" }, {}],
    ["a review link", { inReview: true, reviewUrl: "example.com/pr/1" }, { review: { at: NOW, url: "https://example.com/pr/1" } }],
    ["a project while a new one is being named", { projectId: "p9", creatingProject: true }, {}],
  ] as Array<[string, Partial<TodoDraft>, Partial<Todo>]>)("%s", (_, fields, expected) => {
    expect(sheetUpdate(draftOf(fields), stored, NOW)).toEqual(expected);
  });

  it("tells the echo of its own write from a change made elsewhere, a review by both its fields", () => {
    const write = sheetWrite(stored, { note: "new", review: { at: NOW, url: "https://example.com/pr/1" } });
    const outside = { note: "new", inReview: true, reviewUrl: "https://example.com/pr/1", priority: "high" as const };
    expect(withoutOwnEcho(outside, write, "t1")).toEqual({ priority: "high" });
    expect(withoutOwnEcho({ note: "other" }, write, "t1")).toEqual({ note: "other" });
    expect(withoutOwnEcho(outside, write, "t2")).toEqual(outside);
  });

  it("takes the review away when the draft leaves review", () => {
    const inReview = { ...stored, review: { at: NOW, url: null } };
    expect(sheetUpdate({ ...emptyDraft(null), ...draftFromTodo(inReview), inReview: false }, inReview, NOW)).toEqual({ review: null });
  });
});

function Harness(props: Partial<TaskSheetProps> & { start: Todo[]; openId: string; updates: Array<[string, Partial<Todo>]> }) {
  const [todos, setTodos] = useState(props.start);
  const [openId, setOpenId] = useState<string | null>(props.openId);
  const open = todos.find((t) => t.id === openId) ?? null;
  const parent = open?.parentId ? (todos.find((t) => t.id === open.parentId) ?? null) : null;
  return (
    <TaskSheet
      todo={open}
      parent={parent}
      subtasks={todos.filter((t) => t.parentId === openId)}
      projects={[]}
      labels={[]}
      labelPicker={() => null}
      entries={[]}
      onComment={() => {}}
      onDeleteComment={() => {}}
      files={null}
      onOpenFile={async () => {}}
      focusSubtask={0}
      focusNote={0}
      onClose={() => setOpenId(null)}
      onOpen={setOpenId}
      onUpdate={(id, fields) => {
        props.updates.push([id, fields]);
        setTodos((list) => list.map((t) => (t.id === id ? { ...t, ...fields } : t)));
      }}
      onToggle={() => {}}
      onSetStatus={() => {}}
      onDelete={() => {}}
      onAddSubtask={(parentId, title) => setTodos((list) => [...list, makeTodo("s" + list.length, { title, parentId })])}
      onCreateProject={() => "p"}
      {...props}
    />
  );
}

describe("the task sheet", () => {
  it("saves each change as it is typed, and never a blank title", async () => {
    const updates: Array<[string, Partial<Todo>]> = [];
    render(<Harness start={[stored]} openId="t1" updates={updates} />);
    const title = screen.getByRole("textbox", { name: "Title" });
    fireEvent.change(title, { target: { value: "" } });
    expect(updates).toEqual([]);
    fireEvent.change(title, { target: { value: "Write the\nreport" } });
    expect((title as HTMLTextAreaElement).value).toBe("Write the report");
    await waitFor(() => expect(updates).toEqual([["t1", { title: "Write the report" }]]));
    expect(screen.getByRole("status").textContent).toContain("Saved");
  });

  it("keeps what was typed while its last save was coming back, and takes a change from elsewhere", async () => {
    // The store's copy is handed in by the test, so a write comes back only when the test says.
    const written: Array<Partial<Todo>> = [];
    const props = { start: [stored], openId: "t1", updates: [], onUpdate: (_: string, fields: Partial<Todo>) => void written.push(fields) };
    const { rerender } = render(<Harness {...props} todo={stored} />);
    const title = screen.getByRole("textbox", { name: "Title" }) as HTMLTextAreaElement;
    fireEvent.change(title, { target: { value: "Write the" } });
    await waitFor(() => expect(written).toEqual([{ title: "Write the" }]));
    fireEvent.change(title, { target: { value: "Write the report" } });
    const echoed = { ...stored, title: "Write the" };
    rerender(<Harness {...props} todo={echoed} />);
    expect(title.value).toBe("Write the report");
    await waitFor(() => expect(written.at(-1)).toEqual({ title: "Write the report" }));
    rerender(<Harness {...props} todo={{ ...echoed, title: "Renamed elsewhere" }} />);
    expect(title.value).toBe("Renamed elsewhere");
  });

  it("writes what was typed when the sheet closes before typing pauses", () => {
    const updates: Array<[string, Partial<Todo>]> = [];
    render(<Harness start={[stored]} openId="t1" updates={updates} />);
    fireEvent.change(screen.getByRole("textbox", { name: "Title" }), { target: { value: "Write it" } });
    expect(updates).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Close task" }));
    expect(updates).toEqual([["t1", { title: "Write it" }]]);
  });

  it("writes nothing for a title left blank when the sheet closes", () => {
    const updates: Array<[string, Partial<Todo>]> = [];
    render(<Harness start={[stored]} openId="t1" updates={updates} />);
    fireEvent.change(screen.getByRole("textbox", { name: "Title" }), { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "Close task" }));
    expect(updates).toEqual([]);
  });

  it("adds a sub-task on Enter and keeps the field for the next", () => {
    const updates: Array<[string, Partial<Todo>]> = [];
    render(<Harness start={[stored]} openId="t1" updates={updates} />);
    const field = screen.getByRole("textbox", { name: "Add a sub-task" });
    fireEvent.change(field, { target: { value: "  First step " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect((field as HTMLInputElement).value).toBe("");
    expect(screen.getByRole("button", { name: "First step" })).toBeTruthy();
    expect(screen.getByText("0 of 1 done")).toBeTruthy();
  });

  it("takes a sub-task back to its parent by the back button and by a swipe from the left edge", () => {
    const updates: Array<[string, Partial<Todo>]> = [];
    const sub = makeTodo("s1", { title: "Step", parentId: "t1" });
    render(<Harness start={[stored, sub]} openId="s1" updates={updates} />);
    expect(screen.queryByRole("region", { name: "Sub-tasks" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Write report" }));
    expect((screen.getByRole("textbox", { name: "Title" }) as HTMLTextAreaElement).value).toBe("Write report");

    fireEvent.click(screen.getByRole("button", { name: "Step" }));
    expect((screen.getByRole("textbox", { name: "Title" }) as HTMLTextAreaElement).value).toBe("Step");
    document.documentElement.setAttribute("data-touch", "");
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    const drawer = document.querySelector<HTMLElement>('[data-slot="sheet-content"]')!;
    drawer.getBoundingClientRect = () => ({ width: 400 }) as DOMRect;
    act(() => {
      const at = (x: number) => ({ touches: [{ clientX: x, clientY: 300 }], changedTouches: [{ clientX: x, clientY: 300 }] });
      fireEvent.touchStart(drawer, at(5));
      for (let x = 25, t = 40; x <= 205; x += 20, t += 40) {
        clock = t;
        fireEvent.touchMove(drawer, at(x));
      }
      fireEvent.touchEnd(drawer, { touches: [], changedTouches: [{ clientX: 205, clientY: 300 }] });
    });
    expect((screen.getByRole("textbox", { name: "Title" }) as HTMLTextAreaElement).value).toBe("Write report");
  });
});
