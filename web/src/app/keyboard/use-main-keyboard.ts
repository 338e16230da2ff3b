// The main window's key handler wired to the root: what each action does there.

import { withViewTransition } from "../../lib/look/view-transition";
import { inShell } from "../../lib/shell/bridge";
import type { TodoRow } from "../../lib/todo-tree";
import { newestEvent, timelineEvents } from "../activity/timeline";
import type { CompactWindowApi } from "../density/use-compact-window";
import type { Root } from "../root/use-root";
import { ALL } from "../root/view";
import type { KeyAction } from "./key-rules";
import { somethingCovers, useKeyboard } from "./use-keyboard";

export interface MainKeyboardInput {
  root: Root;
  compact: CompactWindowApi;
  rows: readonly TodoRow[];
  lockOrder: boolean;
  isExpanded(id: string): boolean;
  toggleExpanded(id: string): void;
  search?: string;
}

function settingsAllowed(search: string): boolean {
  if (inShell()) return true;
  try {
    return new URLSearchParams(search).has("onboarding");
  } catch {
    return false;
  }
}

/** The sidebar's search field when it shows, else the header's search opens. */
function focusSearch(root: Root) {
  const field = document.querySelector<HTMLInputElement>("[data-slot='sidebar-search'] input");
  if (field && field.getClientRects().length > 0) field.focus();
  else root.ops.setSearchOpen(true);
}

export function useMainKeyboard(input: MainKeyboardInput): void {
  useKeyboard({
    context() {
      const { root } = input;
      const { state } = root;
      return {
        rows: input.rows,
        todos: root.todos,
        selection: state.selection,
        covered:
          state.sheetTodo !== null ||
          state.composerOpen ||
          state.dialogs.shortcuts ||
          state.reviewTodo !== null ||
          somethingCovers(),
        sayItAvailable: root.sayIt.available,
        settingsAllowed: settingsAllowed(input.search ?? (typeof location === "undefined" ? "" : location.search)),
        lockOrder: input.lockOrder,
        isExpanded: input.isExpanded,
      };
    },
    run(action: KeyAction) {
      const { root } = input;
      const { ops } = root;
      switch (action.kind) {
        case "new-subtask":
          if (action.id) ops.addSubtaskFrom(action.id);
          return;
        case "new-todo":
          return ops.newTodo();
        case "say-it":
          // Only offered once Say it exists; it opens or closes there.
          return;
        case "search":
          return focusSearch(root);
        case "undo": {
          // Until Say it keeps batches, the newest line of the whole history is the one undone.
          const newest = newestEvent(root.stored ? timelineEvents(root.stored.todos) : []);
          if (newest) ops.restore([newest.todo.id]);
          return;
        }
        case "compact":
          return void input.compact.toggleCompact();
        case "shortcuts":
          return ops.openDialog("shortcuts", true);
        case "settings":
          return ops.openDialog("settings", true);
        case "go": {
          const project = action.place === 0 ? undefined : root.projects[action.place - 1];
          return ops.chooseView(project ? project.id : ALL);
        }
        case "picker":
          return ops.setRowPicker({ id: action.id, kind: action.picker });
        case "select":
          return ops.setSelection(action.id);
        case "reorder":
          return ops.reorderTodos(action.ids);
        case "expand":
        case "collapse":
          return withViewTransition(() => input.toggleExpanded(action.id));
        case "complete":
          root.completion.toggle(action.id);
          return ops.setSelection(null);
        case "open":
          return ops.openTodo(action.id);
        case "delete":
          ops.deleteTodo(action.id);
          return ops.setSelection(null);
        case "nothing":
          return;
      }
    },
  });
}
