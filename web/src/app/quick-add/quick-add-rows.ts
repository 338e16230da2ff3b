// What the Quick Add list shows: open top-level to-dos outside the backlog, in list order.

import type { Project, TodoList } from "../../lib/todo-list";
import { isBacklog } from "../../lib/todo-status";
import { byOrder, isLive } from "../../lib/todo-tree";
import type { ListRow } from "../list/open-list-builder";

export function quickAddRows(doc: TodoList | null): ListRow[] {
  if (!doc) return [];
  return doc.todos
    .filter((todo) => isLive(todo) && !todo.done && !todo.parentId && !isBacklog(todo))
    .sort(byOrder)
    .map((todo) => ({ todo, depth: 0 }));
}

export function quickAddProjects(doc: TodoList | null): Project[] {
  return doc ? doc.projects.filter((project) => isLive(project)).sort(byOrder) : [];
}
