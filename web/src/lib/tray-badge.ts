// The number next to the menu-bar icon: open urgent to-dos that are not parked in the
// backlog. An empty title clears it; the badge never reads "0".
//
// Native command: plugin:tray|set_title {id: "quorbel", title: string} -> null.

import { useEffect, useMemo } from "react";
import { inShell, invoke } from "./shell/bridge";
import type { Todo } from "./todo-list";
import { todoStatus } from "./todo-status";

export const TRAY_ID = "quorbel";

export function urgentCount(todos: readonly Todo[]): number {
  let count = 0;
  for (const todo of todos) if (!todo.done && todo.urgent === true && todoStatus(todo) !== "backlog") count += 1;
  return count;
}

export function badgeTitle(count: number): string {
  return count > 0 ? String(count) : "";
}

// Runs go one at a time; a run whose count was overtaken while it waited sets nothing.
let latest = 0;
let queue: Promise<void> = Promise.resolve();

export function setTrayBadge(count: number): Promise<void> {
  const mine = ++latest;
  queue = queue.then(async () => {
    if (mine !== latest) return;
    try {
      await invoke("plugin:tray|set_title", { id: TRAY_ID, title: badgeTitle(count) });
    } catch (error) {
      console.error("[quorbel] tray badge failed", error);
    }
  });
  return queue;
}

/** Hook of the main window's root: keeps the tray title on the count of the live to-dos given. */
export function updateTrayBadge(todos: readonly Todo[]): void {
  const count = useMemo(() => urgentCount(todos), [todos]);
  useEffect(() => {
    if (inShell()) void setTrayBadge(count);
  }, [count]);
}
