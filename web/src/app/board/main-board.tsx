// The main window's board: the view's to-dos by status, with the window's own handlers.

import { useCallback, useMemo } from "react";
import type { Todo } from "../../lib/todo-list";
import { progressByParent } from "../list/main-list";
import type { SortKey } from "../list/open-list-builder";
import type { Root } from "../root/use-root";
import { ALL } from "../root/view";
import { boardInput } from "./board-columns";
import { BoardView } from "./board-view";

const NO_SUBTASKS = { done: 0, total: 0 };

export function MainBoard({ root, sort }: { root: Root; sort: SortKey }) {
  const { state, ops, todos } = root;
  const locale = typeof navigator === "undefined" ? undefined : navigator.language;
  const cards = useMemo(() => boardInput(todos, state.view, sort, locale), [todos, state.view, sort, locale]);
  const progress = useMemo(() => progressByParent(todos), [todos]);
  const progressOf = useCallback((id: string) => progress.get(id) ?? NO_SUBTASKS, [progress]);
  const onOpen = useCallback((todo: Todo) => ops.openTodo(todo.id), [ops]);
  return (
    <BoardView
      todos={cards}
      projects={root.projects}
      labels={root.labels}
      showProject={state.view === ALL}
      progressOf={progressOf}
      onOpen={onOpen}
      onMove={ops.changeStatus}
    />
  );
}
