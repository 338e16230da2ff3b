// Per-row state that changes often (the completion animation, the selection, the keyboard
// picker, the open swipe tray, the row under the mouse) kept outside the list's props: each row subscribes to its own
// part, so a tick re-renders the ticked row and nothing else.

import { useSyncExternalStore } from "react";
import type { RowPickerKind } from "./row-picker";

export interface RowStates {
  completing: ReadonlySet<string>;
  selectedId: string | null;
  rowMenu: { id: string; kind: RowPickerKind } | null;
  trayFor: string | null;
  /** The row under a mouse pointer, which draws its hover actions. */
  hoverId?: string | null;
}

export interface RowStateStore {
  get(): RowStates;
  set(patch: Partial<RowStates>): void;
  subscribe(listener: () => void): () => void;
}

export function createRowStates(initial: RowStates): RowStateStore {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(patch) {
      const next = { ...state, ...patch };
      if ((Object.keys(patch) as (keyof RowStates)[]).every((key) => next[key] === state[key])) return;
      state = next;
      for (const listener of listeners) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export function useRowState(store: RowStateStore, id: string) {
  const completing = useSyncExternalStore(store.subscribe, () => store.get().completing.has(id));
  const selected = useSyncExternalStore(store.subscribe, () => store.get().selectedId === id);
  const trayOpen = useSyncExternalStore(store.subscribe, () => store.get().trayFor === id);
  const hovered = useSyncExternalStore(store.subscribe, () => store.get().hoverId === id);
  const picker = useSyncExternalStore(store.subscribe, () => {
    const menu = store.get().rowMenu;
    return menu?.id === id ? menu.kind : null;
  });
  return { completing, selected, trayOpen, picker, hovered };
}

export function useTrayFor(store: RowStateStore): string | null {
  return useSyncExternalStore(store.subscribe, () => store.get().trayFor);
}
