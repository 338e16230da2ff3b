// Drains the queue of what the user did on notifications and toasts and applies it to the list:
// at start, on every "reminder-response" event, on focus and on every visibility change.
import { useEffect, useRef } from "react";
import { inShell, invoke, listen } from "../lib/shell/bridge";
import type { Todo } from "../lib/todo-list";
import { applyReminderResponses, readReminderResponses, type ReminderResponse } from "./reminder-responses";

export interface ReminderActs {
  finish(id: string): void;
  move(id: string, dueAt: string): void;
  open(id: string): void;
}

export function useReminderResponses(enabled: boolean, todos: readonly Todo[], act: ReminderActs): void {
  const latest = useRef({ todos, act });
  // To-dos finished since the list last came in: two drains landing before the next render
  // must not toggle the same to-do back open.
  const finished = useRef(new Set<string>());
  if (latest.current.todos !== todos) finished.current.clear();
  latest.current = { todos, act };

  useEffect(() => {
    if (!enabled || !inShell()) return;
    let alive = true;

    const drain = async () => {
      let responses: ReminderResponse[];
      try {
        responses = readReminderResponses(await invoke("reminder_responses"));
      } catch {
        responses = [];
      }
      if (!alive || responses.length === 0) return;
      const { todos: list, act: acts } = latest.current;
      const changes = applyReminderResponses(responses, list);
      for (const id of changes.finish) {
        if (finished.current.has(id)) continue;
        finished.current.add(id);
        acts.finish(id);
      }
      for (const { id, dueAt } of changes.move) if (!finished.current.has(id)) acts.move(id, dueAt);
      if (changes.open !== null) acts.open(changes.open);
    };

    const start = () => void drain();
    let unlisten: (() => void) | undefined;
    listen("reminder-response", start).then(
      (stop) => {
        if (alive) unlisten = stop;
        else stop();
      },
      (error) => console.error("[quorbel] could not listen for reminder responses", error),
    );
    start();
    window.addEventListener("focus", start);
    document.addEventListener("visibilitychange", start);
    return () => {
      alive = false;
      unlisten?.();
      window.removeEventListener("focus", start);
      document.removeEventListener("visibilitychange", start);
    };
  }, [enabled]);
}
