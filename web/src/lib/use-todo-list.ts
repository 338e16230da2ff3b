// Connects a page's task-list store to React; the store itself is in todo-store.ts.
import { useEffect, useMemo, useState } from "react";
import { createTodoStore, type TodoListApi } from "./todo-store";

export type { TodoListApi, TodoOperations, TodoStore, TodoStoreDeps } from "./todo-store";
export { createTodoStore, REMOTE } from "./todo-store";

/**
 * The page's task list and its operations; one store per mounted instance.
 *
 * The list is held as state, not read through an external-store subscription: a change made
 * inside `startTransition` then draws as a transition, in slices the page can breathe between,
 * where a subscription would draw every change of a megabyte list in one blocking pass. This
 * hook is the list's only reader, so no two parts of the page can show different copies.
 */
export function useTodoList(): TodoListApi {
  const [store] = useState(createTodoStore);
  const [data, setData] = useState(store.getSnapshot);
  useEffect(() => {
    const read = () => setData(store.getSnapshot());
    const stop = store.subscribe(read);
    // A change between the first render and this subscription.
    read();
    void store.start();
    return () => {
      stop();
      store.stop();
    };
  }, [store]);
  return useMemo(() => ({ ...store.operations, data }), [store, data]);
}
