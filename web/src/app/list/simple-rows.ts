// The rows the main window shows until the full open-list builder takes over: the view's open
// top-level to-dos in their order, each followed by its open sub-tasks while expanded.

import { flattenWithSubtasks, type TodoRow } from "../../lib/todo-tree";
import type { Todo } from "../../lib/todo-list";
import { UNFILED, isProjectView, type ViewId } from "../root/view";

export function simpleRows(todos: readonly Todo[], view: ViewId, isExpanded: (id: string) => boolean): TodoRow[] {
  const inView = (todo: Todo) =>
    isProjectView(view) ? todo.projectId === view : view === UNFILED ? !todo.projectId : true;
  const open = todos.filter((todo) => !todo.deleted && !todo.done);
  const tops = open.filter((todo) => !todo.parentId && inView(todo)).sort((a, b) => a.order - b.order);
  const topIds = new Set(tops.map((todo) => todo.id));
  const subs = open.filter((todo) => todo.parentId && topIds.has(todo.parentId));
  return flattenWithSubtasks([...tops, ...subs], true, isExpanded);
}
