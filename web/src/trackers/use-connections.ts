// The main window's three tracker connections, started in the order Linear, Asana, Jira, with
// the notice of what each brings in.

import { useCallback, useMemo } from "react";
import { announceImport } from "../app/root/texts";
import { inShell } from "../lib/shell/bridge";
import { todoStatus } from "../lib/todo-rules";
import type { Todo, TodoList } from "../lib/todo-list";
import { asanaConnector } from "./asana";
import { jiraConnector } from "./jira";
import { linearConnector } from "./linear";
import type { TrackerApp } from "./tracker-types";
import { useTrackers, type TrackerConnection } from "./use-trackers";

export interface Connections {
  /** The Connections entries exist only inside the app's window. */
  available: boolean;
  list: readonly TrackerConnection[];
}

/** The count a card shows: live, open to-dos of the displayed list that came from the app. */
export function openImportedCount(todos: readonly Todo[], app: TrackerApp): number {
  let n = 0;
  for (const todo of todos) if (!todo.deleted && !todo.done && todo.source?.app === app) n += 1;
  return n;
}

export function useConnections(
  list: TodoList | null,
  transform: (change: (doc: TodoList) => TodoList) => void,
  announce: (text: string) => void,
): Connections {
  const imported = useCallback(
    (app: TrackerApp, todos: Todo[]) => {
      const text = announceImport(
        app,
        todos.map((t) => ({ key: t.source?.key ?? null, status: todoStatus(t) })),
      );
      if (text) announce(text);
    },
    [announce],
  );
  const linear = useTrackers(linearConnector, list, transform, useCallback((t: Todo[]) => imported("linear", t), [imported]));
  const asana = useTrackers(asanaConnector, list, transform, useCallback((t: Todo[]) => imported("asana", t), [imported]));
  const jira = useTrackers(jiraConnector, list, transform, useCallback((t: Todo[]) => imported("jira", t), [imported]));
  const all = useMemo(() => [linear, asana, jira], [linear, asana, jira]);
  return { available: inShell(), list: all };
}
