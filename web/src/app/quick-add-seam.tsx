// Temporary stand-in for the Quick Add page: the page's own store, the theme hook, the open
// to-dos outside the backlog and an add field.
import { useMemo } from "react";
import { isBacklog } from "../lib/todo-status";
import { useTodoList } from "../lib/use-todo-list";
import { useTheme } from "../lib/look/useTheme";
import { liveTodos, openTodos, SeamView } from "./main-seam";

export function QuickAddSeam() {
  const store = useTodoList();
  useTheme();
  const open = useMemo(() => openTodos(liveTodos(store.data), (todo) => !isBacklog(todo)), [store.data]);
  return <SeamView page="popover" store={store} todos={open} />;
}
