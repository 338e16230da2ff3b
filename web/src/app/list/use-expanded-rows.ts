import { useCallback, useSyncExternalStore } from "react";

// Which parents show their sub-tasks, kept in local storage as an array of to-do ids.
export const EXPANDED_KEY = "quorbel:expanded";

let current: ReadonlySet<string> | null = null;
const listeners = new Set<() => void>();

function read(): ReadonlySet<string> {
  if (current) return current;
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(EXPANDED_KEY) ?? "[]");
    current = new Set(Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === "string") : []);
  } catch {
    current = new Set();
  }
  return current;
}

/** Expands or folds a parent; a change that alters the set writes it back whole. */
export function setExpanded(id: string, on: boolean): void {
  const set = read();
  if (set.has(id) === on) return;
  const next = new Set(set);
  if (on) next.add(id);
  else next.delete(id);
  current = next;
  try {
    localStorage.setItem(EXPANDED_KEY, JSON.stringify([...next]));
  } catch {
    // Storage full or off: the list still folds for this run.
  }
  for (const listener of listeners) listener();
}

/** Forgets what was read, so the next read takes local storage afresh (tests). */
export function forgetExpanded(): void {
  current = null;
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useExpandedRows() {
  const expanded = useSyncExternalStore(subscribe, read, read);
  const isExpanded = useCallback((id: string) => expanded.has(id), [expanded]);
  const toggle = useCallback((id: string) => setExpanded(id, !read().has(id)), []);
  return { isExpanded, toggle, setExpanded };
}

/** The same setting by the name the task sheet uses. */
export function useExpandedTodos() {
  const { isExpanded, setExpanded: set } = useExpandedRows();
  return { isExpanded, setExpanded: set };
}
