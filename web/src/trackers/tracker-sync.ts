// One connection's life: connect, disconnect and the sync, in plain TypeScript so it runs the
// same under the hook and in tests. Syncs never overlap; one asked for meanwhile runs once
// right after. Every connect and disconnect starts a new generation, and a sync that finds
// its generation gone (it outlived the connection it began under) sets no state and pushes
// nothing.

import type { Todo, TodoList } from "../lib/todo-list";
import { importTrackerItems, markPushed, pendingPushCount } from "./reconcile";
import { isItemRefusal } from "./request";
import type { SecretName } from "./secrets";
import { TrackerError, type Fetch, type PushEntry, type TrackerConnector, type TrackerState } from "./tracker-types";

export interface TrackerSyncDeps {
  connector: TrackerConnector;
  /** The list as the hook last saw it (null while loading). */
  list(): TodoList | null;
  transform(change: (doc: TodoList) => TodoList): void;
  onImported(todos: Todo[]): void;
  onState(state: TrackerState): void;
  getSecret(name: SecretName): Promise<string | null>;
  setSecret(name: SecretName, value: string): Promise<void>;
  deleteSecret(name: SecretName): Promise<void>;
  readName(): string | null;
  writeName(name: string | null): void;
  loadFetch(): Promise<Fetch>;
  now(): string;
  newId(): string;
}

export interface TrackerSync {
  state(): TrackerState;
  sync(): Promise<void>;
  connect(key: string): Promise<string | null>;
  disconnect(): Promise<void>;
  /** The Jira site of the stored key, once a sync has read it. */
  site(): string | undefined;
}

/** The local storage item whose presence marks a connector as connected. */
export function trackerNameKey(app: string): string {
  return `quorbel:${app}:name`;
}

export function createTrackerSync(deps: TrackerSyncDeps): TrackerSync {
  const { connector } = deps;
  const initialName = deps.readName();
  let state: TrackerState = initialName ? { kind: "ok", name: initialName, at: null } : { kind: "off" };
  let running = false;
  let again = false;
  let generation = 0;
  let site: string | undefined;

  const set = (next: TrackerState) => {
    state = next;
    deps.onState(next);
  };

  const run = async () => {
    const name = deps.readName();
    if (!name || !deps.list()) return;
    if (running) {
      again = true;
      return;
    }
    running = true;
    const mine = generation;
    const stale = () => mine !== generation;
    set({ kind: "syncing", name });
    const done: PushEntry[] = [];
    let recorded = false;
    const record = () => {
      if (recorded || done.length === 0 || stale()) return;
      recorded = true;
      deps.transform((doc) => markPushed(doc, done, deps.now()));
    };
    try {
      const key = await deps.getSecret(connector.app);
      if (key === null) throw new TrackerError(`The ${connector.name} key is missing. Connect again.`, true);
      site = connector.siteOf?.(key);
      const fetch = await deps.loadFetch();
      const items = await connector.assigned(key, fetch);
      if (stale()) return;

      const now = deps.now();
      const seen = deps.list();
      if (seen) {
        const before = new Set(seen.todos.map((t) => t.id));
        const preview = importTrackerItems(connector.app, connector.norm, seen, items, now, deps.newId);
        const added = preview.data === seen ? [] : preview.data.todos.filter((t) => !before.has(t.id));
        if (added.length > 0) deps.onImported(added);
      }
      let pushes: PushEntry[] = [];
      deps.transform((doc) => {
        const result = importTrackerItems(connector.app, connector.norm, doc, items, now, deps.newId);
        pushes = result.push;
        return result.data;
      });

      for (const entry of pushes) {
        if (stale()) return;
        let took: boolean;
        try {
          took = await connector.move(key, fetch, entry.remoteId, entry.to);
        } catch (error) {
          // One item the tracker refuses (a transition that needs a field, an issue gone) stays
          // pending; the others go on.
          if (error instanceof TrackerError && isItemRefusal(error.status)) continue;
          throw error;
        }
        if (took) done.push(entry);
      }
      record();
      if (stale()) return;
      const latest = deps.list();
      const pending = latest ? pendingPushCount(connector.app, connector.norm, latest, site) : 0;
      set(pending > 0 ? { kind: "ok", name, at: deps.now(), pending } : { kind: "ok", name, at: deps.now() });
    } catch (error) {
      // The pushes that did go through are kept, whatever failed after them.
      record();
      if (stale()) return;
      if (error instanceof TrackerError) set({ kind: "error", name, message: error.message, key: error.key });
      else set({ kind: "error", name, message: `${connector.name} couldn't be reached just now.`, key: false });
    } finally {
      running = false;
      if (again) {
        again = false;
        void run();
      }
    }
  };

  return {
    state: () => state,
    site: () => site,
    sync: run,
    async connect(key) {
      try {
        const fetch = await deps.loadFetch();
        const viewer = await connector.viewer(key, fetch);
        await deps.setSecret(connector.app, key.trim());
        generation += 1;
        site = connector.siteOf?.(key.trim());
        deps.writeName(viewer.name);
        set({ kind: "ok", name: viewer.name, at: null });
        return null;
      } catch (error) {
        if (error instanceof TrackerError) return error.message;
        return "The key couldn't be saved.";
      }
    },
    async disconnect() {
      generation += 1;
      try {
        await deps.deleteSecret(connector.app);
      } catch {
        // the name below is what marks the connection
      }
      deps.writeName(null);
      site = undefined;
      set({ kind: "off" });
    },
  };
}
