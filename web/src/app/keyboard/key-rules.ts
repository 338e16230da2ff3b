// The main window's one key handler, as a decision: which action a key press asks for, given
// where it was typed and what the window shows. The hook carries the action out.

import type { Todo } from "../../lib/todo-list";
import { reorderedIds, type TodoRow } from "../../lib/todo-tree";

export interface KeyPress {
  key: string;
  code: string;
  /** Ctrl or the Command key: both count the same. */
  mod: boolean;
  alt: boolean;
  shift: boolean;
  repeat: boolean;
  /** The target is a field, a text area or editable content. */
  typing: boolean;
  /** The target is inside the description editor, which keeps Ctrl+K for its links. */
  inEditor: boolean;
}

export interface KeyContext {
  rows: readonly TodoRow[];
  /** Live to-dos of the displayed list. */
  todos: readonly Todo[];
  selection: string | null;
  /** The task sheet, the composer, the shortcuts or review dialog, another dialog, a menu or a popover is open. */
  covered: boolean;
  sayItAvailable: boolean;
  /** Settings may open: inside the window shell, or asked for by the address. */
  settingsAllowed: boolean;
  /** The list is sorted by something else than the user's order: rows don't move. */
  lockOrder: boolean;
  isExpanded(id: string): boolean;
}

export type KeyAction =
  | { kind: "new-subtask"; id: string | null }
  | { kind: "new-todo" }
  | { kind: "say-it" }
  | { kind: "search" }
  | { kind: "undo" }
  | { kind: "compact" }
  | { kind: "shortcuts" }
  | { kind: "settings" }
  | { kind: "go"; place: number }
  | { kind: "picker"; id: string; picker: "status" | "priority" | "labels" }
  | { kind: "select"; id: string | null }
  | { kind: "reorder"; ids: string[] }
  | { kind: "nothing" }
  | { kind: "expand"; id: string }
  | { kind: "collapse"; id: string }
  | { kind: "complete"; id: string }
  | { kind: "open"; id: string }
  | { kind: "delete"; id: string };

const PICKERS: Record<string, "status" | "priority" | "labels"> = { s: "status", p: "priority", l: "labels" };

function digitOf(press: KeyPress): number | null {
  const m = /^Digit(\d)$/.exec(press.code);
  if (m) return Number(m[1]);
  return /^\d$/.test(press.key) ? Number(press.key) : null;
}

function findLive(todos: readonly Todo[], id: string | null): Todo | undefined {
  return id ? todos.find((t) => t.id === id && !t.deleted) : undefined;
}

/** The to-do a new sub-task goes under: the selected one, or its parent when that is live and top-level. */
export function subtaskParent(todos: readonly Todo[], selection: string | null): string | null {
  const todo = findLive(todos, selection);
  if (!todo) return null;
  if (!todo.parentId) return todo.id;
  const parent = findLive(todos, todo.parentId);
  return parent && !parent.parentId ? parent.id : null;
}

/** The row's new place one step up or down among its siblings; null at either end. */
export function movedAmongSiblings(rows: readonly TodoRow[], id: string, step: 1 | -1): string[] | null {
  const row = rows.find((r) => r.todo.id === id);
  if (!row) return null;
  const siblings = rows.filter((r) =>
    row.depth === 0 ? r.depth === 0 : r.depth === row.depth && r.todo.parentId === row.todo.parentId,
  );
  const at = siblings.indexOf(row);
  const target = siblings[at + step];
  if (!target) return null;
  return reorderedIds(rows as TodoRow[], id, target.todo.id);
}

export function keyAction(press: KeyPress, context: KeyContext): KeyAction | null {
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  const arrow = key === "ArrowUp" || key === "ArrowDown" || key === "ArrowLeft" || key === "ArrowRight";
  // A held key repeats only where repeating means something: walking the list.
  if (press.repeat && !arrow) return null;

  if (press.mod) {
    if (key === "n" && press.shift && !press.alt) return { kind: "new-subtask", id: subtaskParent(context.todos, context.selection) };
    if (key === "n" && !press.shift && !press.alt) return { kind: "new-todo" };
    if (key === "k" && !press.shift && !press.alt) {
      if (press.inEditor || !context.sayItAvailable) return null;
      return { kind: "say-it" };
    }
    if (key === "f" && !press.shift && !press.alt) return { kind: "search" };
    if (key === "z" && !press.shift && !press.alt && !press.typing) return { kind: "undo" };
    if (press.alt && !press.shift && press.code === "KeyC") return { kind: "compact" };
    if (key === "," && context.settingsAllowed) return { kind: "settings" };
    const digit = press.alt ? null : digitOf(press);
    if (digit !== null) return { kind: "go", place: digit };
  }
  if (press.key === "?" && !press.mod && !press.typing) return { kind: "shortcuts" };

  if (press.typing || context.covered) return null;

  const selected = findLive(context.todos, context.selection);
  if (selected && !press.mod && !press.alt && PICKERS[key]) return { kind: "picker", id: selected.id, picker: PICKERS[key] };

  if (key === "ArrowDown" || key === "ArrowUp") {
    if (context.rows.length === 0) return null;
    const step = key === "ArrowDown" ? 1 : -1;
    const at = context.rows.findIndex((r) => r.todo.id === context.selection);
    if (press.alt) {
      if (at < 0) return null;
      const ids = context.lockOrder ? null : movedAmongSiblings(context.rows, context.rows[at].todo.id, step);
      return ids ? { kind: "reorder", ids } : { kind: "nothing" };
    }
    if (at < 0) return { kind: "select", id: context.rows[0].todo.id };
    const next = context.rows[Math.min(context.rows.length - 1, Math.max(0, at + step))];
    return { kind: "select", id: next.todo.id };
  }

  if (!selected) return null;
  if (key === "ArrowLeft" || key === "ArrowRight") {
    if (selected.parentId) {
      if (key === "ArrowLeft" && findLive(context.todos, selected.parentId)) return { kind: "select", id: selected.parentId };
      return { kind: "nothing" };
    }
    const hasChildren = context.todos.some((t) => t.parentId === selected.id && !t.deleted);
    if (!hasChildren) return { kind: "nothing" };
    const open = context.isExpanded(selected.id);
    if (key === "ArrowRight") return open ? { kind: "nothing" } : { kind: "expand", id: selected.id };
    return open ? { kind: "collapse", id: selected.id } : { kind: "nothing" };
  }
  if (key === " " && !press.mod && !press.alt) return { kind: "complete", id: selected.id };
  if (key === "Enter" && !press.mod && !press.alt) return { kind: "open", id: selected.id };
  if (key === "Backspace" && press.mod) return { kind: "delete", id: selected.id };
  if (key === "Escape") return { kind: "select", id: null };
  return null;
}
