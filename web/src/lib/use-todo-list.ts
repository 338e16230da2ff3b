// Connects a page's task-list store to React; the store itself is in todo-store.ts.
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { createTodoStore, type TodoListApi } from "./todo-store";

export type { TodoListApi, TodoOperations, TodoStore, TodoStoreDeps } from "./todo-store";
export { createTodoStore, REMOTE } from "./todo-store";

/** The page's task list and its operations; one store per mounted instance. */
export function useTodoList(): TodoListApi {
  const [store] = useState(createTodoStore);
  useEffect(() => {
    void store.start();
    return () => store.stop();
  }, [store]);
  const data = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
  return useMemo(() => ({ ...store.operations, data }), [store, data]);
}
