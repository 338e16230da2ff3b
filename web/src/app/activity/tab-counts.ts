// The tab bar's counts: open to-dos of the view in each category.

import type { Todo } from "../../lib/todo-list";
import { isLive } from "../../lib/todo-tree";
import { categoryOf, lookupOf, passesView } from "../list/open-list-builder";

export interface TabCounts {
  open: number;
  backlog: number;
  review: number;
}

export function tabCounts(todos: readonly Todo[], view: string): TabCounts {
  const live = todos.filter((t) => isLive(t));
  const lookup = lookupOf(live);
  const counts: TabCounts = { open: 0, backlog: 0, review: 0 };
  for (const t of live) {
    if (t.done || !passesView(t, view)) continue;
    const category = categoryOf(lookup, t);
    if (category === "backlog") counts.backlog += 1;
    else {
      counts.open += 1;
      if (category === "review") counts.review += 1;
    }
  }
  return counts;
}
