import { describe, expect, it } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import type { TodoRow } from "../../lib/todo-tree";
import { keyAction, type KeyContext, type KeyPress } from "./key-rules";

const todos = [
  todo("a", { order: 0 }),
  todo("b", { order: 1 }),
  todo("s1", { parentId: "b", order: 0 }),
  todo("s2", { parentId: "b", order: 1 }),
  todo("c", { order: 2 }),
];
const rows: TodoRow[] = [
  { todo: todos[0], depth: 0 },
  { todo: todos[1], depth: 0 },
  { todo: todos[2], depth: 1 },
  { todo: todos[3], depth: 1 },
  { todo: todos[4], depth: 0 },
];

function press(key: string, more: Partial<KeyPress> = {}): KeyPress {
  const code = /^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : /^\d$/.test(key) ? `Digit${key}` : key;
  return { key, code, mod: false, alt: false, shift: false, repeat: false, typing: false, inEditor: false, ...more };
}

function ctx(more: Partial<KeyContext> = {}): KeyContext {
  return {
    rows,
    todos,
    selection: null,
    covered: false,
    sayItAvailable: false,
    settingsAllowed: false,
    lockOrder: false,
    isExpanded: (id) => id === "b",
    ...more,
  };
}

const mod = { mod: true };

describe("the key handler", () => {
  it.each<[string, KeyPress, Partial<KeyContext>, ReturnType<typeof keyAction>]>([
    // Inside a field or not
    ["Ctrl+N while typing in the search field", press("n", { ...mod, typing: true }), {}, { kind: "new-todo" }],
    ["Ctrl+F while typing", press("f", { ...mod, typing: true }), {}, { kind: "search" }],
    ["Ctrl+Z while typing is the field's", press("z", { ...mod, typing: true }), {}, null],
    ["Ctrl+Z outside a field", press("z", mod), {}, { kind: "undo" }],
    ["? while typing is a question mark", press("?", { shift: true, typing: true }), {}, null],
    ["? outside a field", press("?", { shift: true }), {}, { kind: "shortcuts" }],
    ["S while typing is a letter", press("s", { typing: true }), { selection: "a" }, null],
    ["Ctrl+1 while typing", press("1", { ...mod, typing: true }), {}, { kind: "go", place: 1 }],
    // Alt and Shift held
    ["Ctrl+Shift+N on a sub-task goes under its parent", press("n", { ...mod, shift: true }), { selection: "s1" }, { kind: "new-subtask", id: "b" }],
    ["Ctrl+Shift+N with nothing selected", press("N", { ...mod, shift: true }), {}, { kind: "new-subtask", id: null }],
    ["Ctrl+Shift+Z is not undo", press("z", { ...mod, shift: true }), {}, null],
    ["Ctrl+Alt+C by the physical key", press("ç", { ...mod, alt: true, code: "KeyC" }), {}, { kind: "compact" }],
    ["Ctrl+Alt+Shift+C is not compact", press("C", { ...mod, alt: true, shift: true }), {}, null],
    ["Alt+S opens no picker", press("s", { alt: true }), { selection: "a" }, null],
    ["Shift+S still opens the status picker", press("S", { shift: true }), { selection: "a" }, { kind: "picker", id: "a", picker: "status" }],
    ["Alt+Down on the last top-level row does nothing", press("ArrowDown", { alt: true }), { selection: "c" }, { kind: "nothing" }],
    ["Alt+Up on the first sub-task does nothing", press("ArrowUp", { alt: true }), { selection: "s1" }, { kind: "nothing" }],
    ["Alt+Down on a sub-task moves it among its siblings", press("ArrowDown", { alt: true }), { selection: "s1" }, { kind: "reorder", ids: ["s2", "s1"] }],
    ["Alt+Up moves a top-level row over the previous one", press("ArrowUp", { alt: true }), { selection: "c" }, { kind: "reorder", ids: ["a", "c", "b"] }],
    ["Alt+Down in a sorted list moves nothing", press("ArrowDown", { alt: true }), { selection: "a", lockOrder: true }, { kind: "nothing" }],
    // Repeats
    ["a held Down keeps walking", press("ArrowDown", { repeat: true }), { selection: "a" }, { kind: "select", id: "b" }],
    ["a held Ctrl+N opens once", press("n", { ...mod, repeat: true }), {}, null],
    ["a held Space completes once", press(" ", { repeat: true }), { selection: "a" }, null],
    // A dialog, menu or sheet open
    ["S with a menu open does nothing", press("s"), { selection: "a", covered: true }, null],
    ["Down under a dialog does nothing", press("ArrowDown"), { covered: true }, null],
    ["Ctrl+N under a dialog still acts", press("n", mod), { covered: true }, { kind: "new-todo" }],
    // Selection
    ["Down with no selection selects the first row", press("ArrowDown"), {}, { kind: "select", id: "a" }],
    ["Up with no selection selects the first row too", press("ArrowUp"), {}, { kind: "select", id: "a" }],
    ["Down stops at the end", press("ArrowDown"), { selection: "c" }, { kind: "select", id: "c" }],
    ["Down with no rows does nothing", press("ArrowDown"), { rows: [] }, null],
    ["Left on a sub-task selects its parent", press("ArrowLeft"), { selection: "s2" }, { kind: "select", id: "b" }],
    ["Right on an open parent does nothing more", press("ArrowRight"), { selection: "b" }, { kind: "nothing" }],
    ["Left collapses an open parent", press("ArrowLeft"), { selection: "b" }, { kind: "collapse", id: "b" }],
    ["Right expands a closed parent", press("ArrowRight"), { selection: "b", isExpanded: () => false }, { kind: "expand", id: "b" }],
    ["Right on a row without sub-tasks", press("ArrowRight"), { selection: "a" }, { kind: "nothing" }],
    ["Space completes", press(" "), { selection: "a" }, { kind: "complete", id: "a" }],
    ["Enter opens", press("Enter"), { selection: "a" }, { kind: "open", id: "a" }],
    ["Ctrl+Backspace deletes", press("Backspace", mod), { selection: "a" }, { kind: "delete", id: "a" }],
    ["Escape clears the selection", press("Escape"), { selection: "a" }, { kind: "select", id: null }],
    ["Escape without a selection is left alone", press("Escape"), {}, null],
    // Elsewhere
    ["Ctrl+5 goes to place five", press("5", mod), {}, { kind: "go", place: 5 }],
    ["Ctrl+0 goes to all tasks", press("0", mod), {}, { kind: "go", place: 0 }],
    ["Ctrl+, outside the shell", press(",", mod), {}, null],
    ["Ctrl+, in the shell", press(",", mod), { settingsAllowed: true }, { kind: "settings" }],
    ["Ctrl+K without Say it does nothing", press("k", mod), {}, null],
    ["Ctrl+K with Say it", press("k", mod), { sayItAvailable: true }, { kind: "say-it" }],
    ["Ctrl+K in the description editor is the editor's", press("k", { ...mod, typing: true, inEditor: true }), { sayItAvailable: true }, null],
  ])("%s", (_name, p, c, want) => {
    expect(keyAction(p, ctx(c))).toEqual(want);
  });
});
