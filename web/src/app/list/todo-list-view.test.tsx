// @vitest-environment jsdom
import { act, cleanup, createEvent, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import type { Label, Todo } from "../../lib/todo-list";
import { TodoListView, type TodoListViewProps } from "./todo-list-view";

const rowsOf = (...todos: Todo[]) => todos.map((t) => ({ todo: t, depth: (t.parentId ? 1 : 0) as 0 | 1 }));
const row = (id: string) => document.querySelector(`[data-todo-id="${id}"]`) as HTMLElement;

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  // The drag sensor drops the click after a drag from a listener it removes 50 ms later.
  await new Promise((resolve) => setTimeout(resolve, 60));
  document.documentElement.removeAttribute("data-touch");
});

function handlers() {
  return {
    onToggle: vi.fn(),
    onSelect: vi.fn(),
    onEdit: vi.fn(),
    onDelete: vi.fn(),
    onShowNote: vi.fn(),
    onSetPriority: vi.fn(),
    onSendForReview: vi.fn(),
    onSetStatus: vi.fn(),
    onReorder: vi.fn(),
  };
}

// The Quick Add page passes no note, priority, status or review handlers.
const QUICK_ADD = (h: ReturnType<typeof handlers>) => ({ onToggle: h.onToggle, onSelect: h.onSelect, onEdit: h.onEdit, onDelete: h.onDelete, compact: true });
const MAIN = (h: ReturnType<typeof handlers>) => h;

function show(props: Partial<TodoListViewProps> & Pick<TodoListViewProps, "onToggle">, todos = [todo("a", { title: "Water plants", note: "Twice" })]) {
  return render(<TodoListView rows={rowsOf(...todos)} {...props} />);
}

describe("features follow the handlers", () => {
  it.each([
    ["Quick Add", QUICK_ADD, false, false, false],
    ["main window", MAIN, true, true, true],
  ] as const)("%s: right-click menu %s, note button %s, swipe %s", (_, set, menu, noteButton, swipe) => {
    const h = handlers();
    show(set(h));
    fireEvent.contextMenu(row("a"));
    expect(screen.queryByTestId("row-menu") !== null).toBe(menu);
    expect(screen.queryByRole("button", { name: "Show note for Water plants" }) !== null).toBe(noteButton);
    expect(screen.queryByRole("img", { name: "Has a note" }) !== null).toBe(!noteButton);
    expect(row("a").hasAttribute("data-swipe-row")).toBe(swipe);
  });

  it("a row at rest sets no swipe offset; a swipe moves it with the finger, and it comes back when the tray shuts", () => {
    show(MAIN(handlers()));
    const offset = () => row("a").style.getPropertyValue("--swipe-x");
    expect(offset()).toBe("");
    const body = row("a").querySelector(".row-body")!;
    // The finger's times are given, so a busy machine doesn't slow the flick.
    const touch = (kind: "touchStart" | "touchMove", x: number, t: number) => {
      const event = createEvent[kind](body, { touches: [{ clientX: x, clientY: 20 }] });
      Object.defineProperty(event, "timeStamp", { value: t });
      fireEvent(body, event);
    };
    touch("touchStart", 300, 1000);
    touch("touchMove", 280, 1010);
    touch("touchMove", 260, 1020);
    expect(parseFloat(offset())).toBeLessThan(0);
    // A quick swipe is a flick: the tray stays open until the row is tapped.
    fireEvent.touchEnd(body);
    expect(offset()).toBe("-160px");
    fireEvent.click(row("a"));
    expect(offset()).toBe("");
  });

  it("without a note handler a click on the title selects and a double click edits", () => {
    const h = handlers();
    show(QUICK_ADD(h));
    fireEvent.click(screen.getByText("Water plants"));
    expect(h.onSelect).toHaveBeenCalledWith("a");
    fireEvent.doubleClick(screen.getByText("Water plants"));
    expect(h.onEdit).toHaveBeenCalledWith(expect.objectContaining({ id: "a" }));
  });

  it("with a note handler a click on the row opens the note", () => {
    const h = handlers();
    show(MAIN(h));
    fireEvent.click(screen.getByText("Water plants"));
    expect(h.onShowNote).toHaveBeenCalledWith(expect.objectContaining({ id: "a" }));
    expect(h.onSelect).not.toHaveBeenCalled();
  });

  it("the menu is off in the touch layout, for ghosts, previews and while the order is locked", () => {
    const h = handlers();
    const todos = [todo("a"), todo("g"), todo("p")];
    const { rerender } = show({ ...MAIN(h), ghosts: new Set(["g"]), previewOf: (id) => (id === "p" ? "changed" : null) }, todos);
    for (const [id, opens] of [["a", true], ["g", false], ["p", false]] as const) {
      fireEvent.contextMenu(row(id));
      expect(screen.queryByTestId("row-menu") !== null).toBe(opens);
      fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    }
    rerender(<TodoListView rows={rowsOf(...todos)} {...MAIN(h)} lockOrder />);
    fireEvent.contextMenu(row("a"));
    expect(screen.queryByTestId("row-menu")).toBeNull();
  });

  it("the menu's entries and the Linux delete hint", () => {
    const h = handlers();
    show(MAIN(h), [todo("a", { title: "Ship it", review: { at: "2026-01-02T00:00:00.000Z", url: "https://example.com/pr/1" } })]);
    fireEvent.contextMenu(row("a"));
    const menu = screen.getByTestId("row-menu");
    expect(h.onSelect).toHaveBeenCalledWith("a");
    expect(within(menu).getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "Edit…Enter",
      "Mark doneSpace",
      "PriorityP",
      "StatusS",
      "Open review link",
      "Change link…",
      "DeleteCtrl+Backspace",
    ]);
  });
});

describe("rows", () => {
  const labels: Label[] = ["Home", "Work", "Errands", "Later"].map((name, order) => ({ id: name, name, color: "teal", order }));

  it("folds labels past the second into +n, titled with their names", () => {
    show({ onToggle: vi.fn(), labels }, [todo("a", { labels: ["Later", "Home", "Errands", "Work"] })]);
    expect([...row("a").querySelectorAll(".label-chip")].map((c) => c.textContent)).toEqual(["Home", "Work"]);
    const more = row("a").querySelector(".label-more")!;
    expect(more.textContent).toBe("+2");
    expect(more.getAttribute("title")).toBe("Errands, Later");
  });

  it("shows one label and +n from the second in the touch layout", () => {
    document.documentElement.setAttribute("data-touch", "");
    show({ onToggle: vi.fn(), labels }, [todo("a", { labels: ["Home", "Work"] })]);
    expect(row("a").querySelectorAll(".label-chip")).toHaveLength(1);
    expect(row("a").querySelector(".label-more")?.textContent).toBe("+1");
  });

  it("carries its id, transition name, tone and label; a sub-task is indented", () => {
    show({ onToggle: vi.fn() }, [todo("a", { title: "Pay rent", urgent: true }), todo("b", { parentId: "a" })]);
    expect(row("a").style.viewTransitionName).toBe("todo-a");
    expect(row("a").dataset.tone).toBe("urgent");
    expect(row("a").getAttribute("aria-label")).toBe("Pay rent, urgent");
    expect(row("b").dataset.depth).toBe("1");
  });

  it("keeps each row's place on its element as rows come and go above it", () => {
    const props = { onToggle: vi.fn() };
    const { rerender } = render(<TodoListView rows={rowsOf(todo("a"), todo("b"))} {...props} />);
    const b = row("b");
    rerender(<TodoListView rows={rowsOf(todo("x"), todo("y"), todo("a"), todo("b"))} {...props} />);
    expect(row("b")).toBe(b);
    expect(["x", "y", "a", "b"].map((id) => row(id).dataset.index)).toEqual(["0", "1", "2", "3"]);
    rerender(<TodoListView rows={rowsOf(todo("b"))} {...props} />);
    expect(row("b").dataset.index).toBe("0");
  });

  it("shows the sub-task counter and toggles the expansion", () => {
    const onToggleExpanded = vi.fn();
    show({ onToggle: vi.fn(), progressOf: () => ({ done: 1, total: 2 }), onToggleExpanded }, [todo("a")]);
    const counter = screen.getByRole("button", { name: "1 of 2 sub-tasks done — show them" });
    expect(counter.textContent).toBe("1/2");
    fireEvent.click(counter);
    expect(onToggleExpanded).toHaveBeenCalledWith("a");
  });

  it("while completing, the row ignores the pointer and its box shows ticked", () => {
    const h = handlers();
    show({ ...MAIN(h), completing: new Set(["a"]) });
    expect(row("a").hasAttribute("data-completing")).toBe(true);
    expect(screen.getByRole("checkbox", { name: "Mark not done" }).getAttribute("data-state")).toBe("checked");
    fireEvent.click(screen.getByText("Water plants"));
    expect(h.onShowNote).not.toHaveBeenCalled();
  });

  it("the done box toggles without reaching the row", () => {
    const h = handlers();
    show(MAIN(h));
    fireEvent.click(screen.getByRole("checkbox", { name: "Mark done" }));
    expect(h.onToggle).toHaveBeenCalledWith("a");
    expect(h.onShowNote).not.toHaveBeenCalled();
  });

  it("ghost and preview rows take no input", () => {
    const h = handlers();
    show({ ...MAIN(h), ghosts: new Set(["a"]) });
    fireEvent.click(screen.getByText("Water plants"));
    expect(h.onShowNote).not.toHaveBeenCalled();
    expect(screen.getByRole("checkbox")).toHaveProperty("disabled", true);
  });
});

describe("drag", () => {
  it("a click that ends a drag opens nothing", async () => {
    const h = handlers();
    show(MAIN(h), [todo("a", { title: "First" }), todo("b", { title: "Second" })]);
    const el = row("a");
    fireEvent.mouseDown(el, { button: 0, clientX: 50, clientY: 10 });
    fireEvent.mouseMove(document, { clientX: 50, clientY: 30 });
    fireEvent.mouseUp(document, { clientX: 50, clientY: 30 });
    fireEvent.click(within(el).getByText("First"));
    expect(h.onShowNote).not.toHaveBeenCalled();
    await act(() => new Promise((resolve) => setTimeout(resolve, 60)));
    // The next click is a click again.
    fireEvent.mouseDown(el, { button: 0, clientX: 50, clientY: 10 });
    fireEvent.mouseUp(el, { button: 0, clientX: 50, clientY: 10 });
    fireEvent.click(within(el).getByText("First"));
    expect(h.onShowNote).toHaveBeenCalledTimes(1);
  });

  it("a sorted list (order locked) does not drag, so its order never lands on the user's own", () => {
    const h = handlers();
    show({ ...MAIN(h), lockOrder: true }, [todo("a", { title: "First" }), todo("b", { title: "Second" })]);
    fireEvent.mouseDown(row("a"), { button: 0, clientX: 50, clientY: 10 });
    fireEvent.mouseMove(document, { clientX: 50, clientY: 40 });
    expect(document.documentElement.hasAttribute("data-dragging")).toBe(false);
    fireEvent.mouseUp(document, { clientX: 50, clientY: 40 });
    expect(h.onReorder).not.toHaveBeenCalled();
  });

  it("rows take up their drag only when pressed, and a press held past the arming delay still drags", () => {
    vi.useFakeTimers();
    const h = handlers();
    show(MAIN(h), [todo("a", { title: "First" }), todo("b", { title: "Second" })]);
    fireEvent.mouseDown(row("a"), { button: 0, clientX: 50, clientY: 10 });
    act(() => void vi.advanceTimersByTime(5000));
    fireEvent.mouseMove(document, { clientX: 50, clientY: 30 });
    expect(document.documentElement.hasAttribute("data-dragging")).toBe(true);
    fireEvent.mouseUp(document, { clientX: 50, clientY: 30 });
    act(() => void vi.advanceTimersByTime(5000));
    expect(document.documentElement.hasAttribute("data-dragging")).toBe(false);
    // Disarmed again, a press still starts a drag.
    fireEvent.mouseDown(row("b"), { button: 0, clientX: 50, clientY: 40 });
    fireEvent.mouseMove(document, { clientX: 50, clientY: 10 });
    expect(document.documentElement.hasAttribute("data-dragging")).toBe(true);
    fireEvent.mouseUp(document, { clientX: 50, clientY: 10 });
    // The sensor's clean-up after the drop runs on these clocks too.
    act(() => void vi.advanceTimersByTime(5000));
  });

  it("a mouse move under 4 px is no drag", () => {
    const h = handlers();
    show(MAIN(h), [todo("a", { title: "First" })]);
    fireEvent.mouseDown(row("a"), { button: 0, clientX: 50, clientY: 10 });
    fireEvent.mouseMove(document, { clientX: 52, clientY: 12 });
    expect(document.documentElement.hasAttribute("data-dragging")).toBe(false);
    fireEvent.mouseUp(document, { clientX: 52, clientY: 12 });
    fireEvent.click(screen.getByText("First"));
    expect(h.onShowNote).toHaveBeenCalledTimes(1);
  });
});

describe("empty list", () => {
  it("shows the words and the actions, the solid one with its shortcut", () => {
    const onClick = vi.fn();
    const other = vi.fn();
    render(
      <TodoListView
        rows={[]}
        onToggle={vi.fn()}
        emptyLabel="No to-dos yet"
        emptyDescription="Write one down."
        emptyAction={{ label: "New to-do", onClick, shortcut: "⌘N" }}
        emptySecondary={{ label: "Or load the sample list", onClick: other }}
      />,
    );
    const empty = screen.getByTestId("list-empty");
    expect(empty.textContent).toContain("No to-dos yet");
    const action = within(empty).getByRole("button", { name: /New to-do/ });
    expect(action.textContent).toBe("New to-doCtrl+N");
    expect(action.dataset.variant).toBe("default");
    fireEvent.click(within(empty).getByRole("button", { name: "Or load the sample list" }));
    expect(other).toHaveBeenCalled();
  });

  it("groups alone are not empty: an empty group keeps its heading", () => {
    render(<TodoListView rows={[]} groups={[{ index: 0, label: "Later", count: 0 }]} onToggle={vi.fn()} />);
    expect(screen.queryByTestId("list-empty")).toBeNull();
    expect(screen.getByText("Later")).toBeTruthy();
  });
});

describe("group headings", () => {
  const groups = [
    { index: 0, label: "Today", count: 1, sectionId: "s1" },
    { index: 1, label: "Later", count: 1, sectionId: "s2" },
  ];

  it("renames a section on leaving the field; Escape stops without renaming", () => {
    const onRenameSection = vi.fn();
    render(<TodoListView rows={rowsOf(todo("a"), todo("b"))} groups={groups} onToggle={vi.fn()} onRenameSection={onRenameSection} />);
    fireEvent.click(screen.getByRole("button", { name: "Today" }));
    const field = screen.getByRole("textbox", { name: "Section name" }) as HTMLInputElement;
    const outside = vi.fn();
    window.addEventListener("keydown", outside);
    fireEvent.change(field, { target: { value: "This week" } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    expect(onRenameSection).toHaveBeenCalledWith("s1", "This week");
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    const again = screen.getByRole("textbox", { name: "Section name" });
    fireEvent.keyDown(again, { key: "Escape" });
    fireEvent.blur(again);
    expect(onRenameSection).toHaveBeenCalledTimes(1);
    expect(outside).not.toHaveBeenCalled();
    window.removeEventListener("keydown", outside);
  });

  it("deletes a section from its heading", () => {
    const onDeleteSection = vi.fn();
    render(<TodoListView rows={rowsOf(todo("a"), todo("b"))} groups={groups} onToggle={vi.fn()} onDeleteSection={onDeleteSection} />);
    const button = screen.getByRole("button", { name: "Delete section Later" });
    expect(button.getAttribute("title")).toBe("Delete section. Its to-dos stay.");
    fireEvent.click(button);
    expect(onDeleteSection).toHaveBeenCalledWith("s2");
  });
});

describe("action sheet", () => {
  it("a long press opens it; Delete closes the sheet first and deletes 200 ms later", () => {
    vi.useFakeTimers();
    document.documentElement.setAttribute("data-touch", "");
    const h = handlers();
    show(MAIN(h), [todo("a", { title: "Water plants" })]);
    const el = row("a");
    fireEvent.touchStart(el, { touches: [{ clientX: 100, clientY: 10 }] });
    act(() => vi.advanceTimersByTime(260));
    fireEvent.touchEnd(el, { changedTouches: [{ clientX: 100, clientY: 10 }] });
    const sheet = screen.getByRole("dialog", { name: "Water plants" });
    expect(h.onReorder).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(50));
    fireEvent.click(within(sheet).getByRole("button", { name: "Delete" }));
    expect(screen.getByRole("dialog", { name: "Water plants" }).dataset.state).toBe("closed");
    expect(h.onDelete).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(200));
    expect(h.onDelete).toHaveBeenCalledWith("a");
  });
});

describe("long lists", () => {
  const many = Array.from({ length: 200 }, (_, n) => todo(`t${n}`, { order: n }));

  it("draws every row when nothing around the list scrolls, rows as tall as in a real page", () => {
    // jsdom lays nothing out; rows of 0 px would all fit any view.
    const height = vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(44);
    try {
      show({ onToggle: vi.fn() }, many);
      expect(document.querySelectorAll("[data-todo-id]")).toHaveLength(200);
      expect(row("t199").dataset.index).toBe("199");
    } finally {
      height.mockRestore();
    }
  });

  it("plays a row's animation from the tap, before the window's completing set has it", async () => {
    const { completionSignals } = await import("./use-completion-delay");
    show({ onToggle: vi.fn() }, many.slice(0, 3));
    act(() => completionSignals.tell("t1", true));
    expect(row("t1").hasAttribute("data-completing")).toBe(true);
    expect(row("t0").hasAttribute("data-completing")).toBe(false);
    act(() => completionSignals.tell("t1", false));
    expect(row("t1").hasAttribute("data-completing")).toBe(false);
  });
});

describe("hover actions", () => {
  const actionsOf = (id: string) => [...row(id).querySelectorAll(".row-action")].map((b) => b.getAttribute("aria-label"));

  it("are drawn on the row under the mouse and on the selected row only", () => {
    const h = handlers();
    show({ ...MAIN(h), selectedId: "c" }, [todo("a"), todo("b"), todo("c")]);
    expect(["a", "b", "c"].map(actionsOf)).toEqual([[], [], ["Edit", "Delete"]]);
    fireEvent.mouseOver(row("a").querySelector(".row-title")!);
    expect(["a", "b", "c"].map(actionsOf)).toEqual([["Edit", "Delete"], [], ["Edit", "Delete"]]);
    fireEvent.mouseOver(row("b"));
    expect(actionsOf("a")).toEqual([]);
    fireEvent.click(within(row("b")).getByRole("button", { name: "Delete" }));
    expect(h.onDelete).toHaveBeenCalledWith("b");
    fireEvent.mouseLeave(document.querySelector("[data-testid=todo-titles]")!);
    expect(actionsOf("b")).toEqual([]);
  });
});
