// The main window's list: the rows it is given, with every handler the window offers.

import { SearchX } from "lucide-react";
import { useCallback } from "react";
import { findTodo } from "../../lib/todo-tree";
import type { Todo } from "../../lib/todo-list";
import type { Root } from "../root/use-root";
import { ALL } from "../root/view";
import { emptyWords, type EmptyFacts } from "./list-empty";
import type { ListGroup, ListRow } from "./open-list-builder";
import { TodoListView } from "./todo-list-view";
import { RowLabelPicker } from "../composer/row-label-picker";

export function MainList({
  root,
  rows,
  groups,
  facts,
  isExpanded,
  onToggleExpanded,
  lockOrder,
  ghosts,
}: {
  root: Root;
  rows: readonly ListRow[];
  groups: readonly ListGroup[];
  facts: EmptyFacts;
  isExpanded(id: string): boolean;
  onToggleExpanded(id: string): void;
  lockOrder?: boolean;
  /** Rows the rewind brings back for a moment, drawn as ghosts. */
  ghosts?: ReadonlySet<string>;
}) {
  const { state, ops, todos, completion } = root;
  const words = emptyWords(facts);
  const toggle = useCallback(
    (id: string) => {
      const todo = findTodo(todos, id);
      if (todo) ops.changeStatus(todo, todo.done ? "todo" : "done");
    },
    [todos, ops],
  );
  const open = useCallback((todo: Todo) => ops.openTodo(todo.id), [ops]);
  // One pass over the list, not one per row: a thousand rows asking would be a million steps.
  const progress = progressByParentOf(todos);
  const progressOf = useCallback((id: string) => progress.get(id) ?? NO_SUBTASKS, [progress]);
  return (
    <TodoListView
      rows={rows}
      groups={groups}
      lockOrder={lockOrder}
      ghosts={ghosts}
      onRenameSection={ops.renameSection}
      onDeleteSection={ops.deleteSection}
      progressOf={progressOf}
      isExpanded={isExpanded}
      onToggleExpanded={onToggleExpanded}
      onAddSubtask={(todo) => ops.addSubtaskFrom(todo.id)}
      projects={root.projects}
      showProjectDot={state.view === ALL}
      selectedId={state.selection}
      completing={completion.completing}
      emptyLabel={words.title}
      emptyDescription={words.description}
      emptyIcon={words.action === "clear-search" ? <SearchX /> : undefined}
      emptyAction={
        words.action === "clear-search"
          ? {
              label: "Clear search",
              onClick: () => {
                ops.setSearchOpen(false);
                ops.setQuery("");
              },
            }
          : words.action === "new-todo"
            ? { label: "New to-do", onClick: ops.newTodo, shortcut: "⌘N" }
            : null
      }
      emptySecondary={words.offerSample ? { label: "Or load the sample list", onClick: ops.loadSample } : null}
      onSelect={ops.setSelection}
      onToggle={toggle}
      onEdit={open}
      onDelete={ops.deleteTodo}
      onShowNote={open}
      onSetPriority={ops.changePriority}
      onSendForReview={(todo) => ops.setReviewTodo(todo.id)}
      onSetStatus={ops.changeStatus}
      rowMenu={state.rowPicker}
      onRowMenuClose={() => ops.setRowPicker(null)}
      labels={root.labels}
      onToggleLabel={ops.toggleLabel}
      onPickLabels={ops.pickLabels}
      labelPicker={(todo) => <RowLabelPicker root={root} todo={todo} />}
      onReorder={ops.reorderTodos}
    />
  );
}

const NO_SUBTASKS = { done: 0, total: 0 };

// Kept per list of to-dos, so drawing the list again for another view doesn't count again.
const progressOfList = new WeakMap<readonly Todo[], Map<string, { done: number; total: number }>>();

function progressByParentOf(todos: readonly Todo[]): Map<string, { done: number; total: number }> {
  let progress = progressOfList.get(todos);
  if (!progress) progressOfList.set(todos, (progress = progressByParent(todos)));
  return progress;
}

/** {done, total} of each parent's live sub-tasks, as `subtaskProgress` counts them. */
export function progressByParent(todos: readonly Todo[]): Map<string, { done: number; total: number }> {
  const out = new Map<string, { done: number; total: number }>();
  for (const todo of todos) {
    if (todo.deleted || typeof todo.parentId !== "string" || !todo.parentId) continue;
    const entry = out.get(todo.parentId) ?? { done: 0, total: 0 };
    entry.total += 1;
    if (todo.done) entry.done += 1;
    out.set(todo.parentId, entry);
  }
  return out;
}
