// One tracker connection in the main window: its state, a poll every 5 minutes and whenever
// the page shows again, and a sync 2 s after a local status change on one of its to-dos.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { loadNativeFetch } from "../lib/shell/native-fetch";
import { readLocal, writeLocal } from "../lib/local-storage";
import { inShell } from "../lib/shell/bridge";
import { newId, nowIso, type Todo, type TodoList } from "../lib/todo-list";
import { pendingPushCount } from "./reconcile";
import { deleteSecret, getSecret, setSecret } from "./secrets";
import { createTrackerSync, trackerNameKey, type TrackerSync } from "./tracker-sync";
import type { Fetch, TrackerApp, TrackerConnector, TrackerState } from "./tracker-types";

export const TRACKER_POLL_MS = 300_000;
export const TRACKER_PUSH_MS = 2_000;

export interface TrackerConnection {
  app: TrackerApp;
  name: string;
  state: TrackerState;
  connect(key: string): Promise<string | null>;
  disconnect(): Promise<void>;
  syncNow(): void;
}

export function useTrackers(
  connector: TrackerConnector,
  list: TodoList | null,
  transform: (change: (doc: TodoList) => TodoList) => void,
  onImported: (todos: Todo[]) => void,
): TrackerConnection {
  const listRef = useRef(list);
  listRef.current = list;
  const transformRef = useRef(transform);
  transformRef.current = transform;
  const importedRef = useRef(onImported);
  importedRef.current = onImported;
  // The stored name marks a connection from the first render on.
  const [state, setState] = useState<TrackerState>(() => {
    const name = readLocal(trackerNameKey(connector.app));
    return name ? { kind: "ok", name, at: null } : { kind: "off" };
  });

  const sync = useMemo<TrackerSync>(() => {
    const made = createTrackerSync({
      connector,
      list: () => listRef.current,
      transform: (change) => transformRef.current(change),
      onImported: (todos) => importedRef.current(todos),
      onState: setState,
      getSecret,
      setSecret,
      deleteSecret,
      readName: () => readLocal(trackerNameKey(connector.app)),
      writeName: (name) => writeLocal(trackerNameKey(connector.app), name),
      loadFetch: loadNativeFetch,
      now: nowIso,
      newId,
    });
    return made;
  }, [connector]);
  // A new connector starts from its own stored name.
  const first = useRef(true);
  useEffect(() => {
    if (first.current) first.current = false;
    else setState(sync.state());
  }, [sync]);

  const loaded = list !== null;
  const on = state.kind !== "off";

  useEffect(() => {
    if (!loaded || !on) return;
    void sync.sync();
    const timer = setInterval(() => void sync.sync(), TRACKER_POLL_MS);
    const onVisible = () => {
      if (document.visibilityState === "visible") void sync.sync();
    };
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      clearInterval(timer);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [loaded, on, sync]);

  const pending = list && on ? pendingPushCount(connector.app, connector.norm, list, sync.site()) : 0;
  useEffect(() => {
    if (!loaded || !on || pending === 0) return;
    const timer = setTimeout(() => void sync.sync(), TRACKER_PUSH_MS);
    return () => clearTimeout(timer);
  }, [loaded, on, pending, sync]);

  const syncNow = useCallback(() => void sync.sync(), [sync]);
  return useMemo(
    () => ({ app: connector.app, name: connector.name, state, connect: sync.connect, disconnect: sync.disconnect, syncNow }),
    [connector, state, sync, syncNow],
  );
}
