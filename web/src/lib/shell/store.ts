// The shell's key-value store files (the app's data folder; "quorbel.json" holds the
// document). One store per file is shared by every window that loads it, and every change of
// a key is reported to all of them, the window that made it included.
//
// Native commands (rid = the handle "load" answers):
//   plugin:store|load      {path, options: {autoSave?: boolean, defaults?: object}}
//                            -> {rid, setAside: string | null}  (setAside names an unreadable
//                               file that was kept aside, the store then starts empty)
//   plugin:store|get       {rid, key}         -> {exists: boolean, value}
//   plugin:store|set       {rid, key, value, tag?} -> null
//   plugin:store|delete    {rid, key}         -> boolean (the key existed)
//   plugin:store|has       {rid, key}         -> boolean
//   plugin:store|keys / values / entries / length {rid}
//   plugin:store|clear / reset / reload / save    {rid} -> null
//   plugin:resources|close {rid}               -> null
// Event "store://change" {path, key, value, exists}; a set's own window hears it as
// {path, key, exists, own: tag} and takes the value from what it set.

import { invoke, listen } from "./bridge";

export const STORE_CHANGE_EVENT = "store://change";

export interface StoreChange {
  path: string;
  key: string;
  value?: unknown;
  exists: boolean;
  own?: number;
}

// What this page set, by tag, until the change comes back. A stored document is megabytes:
// sending it back to the page that wrote it cost that page a long task after every save.
const ownValues = new Map<number, unknown>();
let nextTag = 1;
// Listeners by store file: only a file somebody here listens to ever takes its values back.
const changeListeners = new Map<string, number>();
const countListener = (path: string, by: number) => changeListeners.set(path, (changeListeners.get(path) ?? 0) + by);
// Changes come back in the order they were made, so older entries are never asked for again;
// the bound covers a page that stopped listening with changes in flight.
const OWN_VALUES_KEPT = 8;

function rememberOwn(path: string, value: unknown): number | undefined {
  if (!changeListeners.get(path)) return undefined;
  const tag = nextTag++;
  ownValues.set(tag, value);
  if (ownValues.size > OWN_VALUES_KEPT) ownValues.delete(ownValues.keys().next().value as number);
  return tag;
}

function takeOwn(tag: number): { value: unknown } | undefined {
  if (!ownValues.has(tag)) return undefined;
  const value = ownValues.get(tag);
  for (const older of ownValues.keys()) {
    if (older < tag) ownValues.delete(older);
  }
  // Every listener of this page hears the change in the same turn; then it is done with.
  queueMicrotask(() => ownValues.delete(tag));
  return { value };
}

export interface LoadOptions {
  /** Off unless asked for: each write is then followed by an explicit save(). */
  autoSave?: boolean;
  defaults?: Record<string, unknown>;
}

export class Store {
  private constructor(
    readonly path: string,
    private readonly rid: number,
    /** The name of an unreadable file that was set aside when this store was loaded. */
    readonly setAside: string | null,
  ) {}

  static async load(path: string, options: LoadOptions = {}): Promise<Store> {
    const answer = await invoke<{ rid: number; setAside: string | null }>("plugin:store|load", {
      path,
      options: { autoSave: options.autoSave ?? false, defaults: options.defaults ?? {} },
    });
    if (answer.setAside) console.error(`[quorbel] load failed: ${path} could not be read; kept as ${answer.setAside}`);
    return new Store(path, answer.rid, answer.setAside ?? null);
  }

  async get<T = unknown>(key: string): Promise<T | undefined> {
    const answer = await invoke<{ exists: boolean; value: T }>("plugin:store|get", { rid: this.rid, key });
    return answer.exists ? answer.value : undefined;
  }

  set(key: string, value: unknown): Promise<void> {
    const stored = value === undefined ? null : value;
    const tag = rememberOwn(this.path, stored);
    const args = tag === undefined ? { rid: this.rid, key, value: stored } : { rid: this.rid, key, value: stored, tag };
    return invoke<void>("plugin:store|set", args).catch((error: unknown) => {
      if (tag !== undefined) ownValues.delete(tag);
      throw error;
    });
  }

  delete(key: string): Promise<boolean> {
    return invoke<boolean>("plugin:store|delete", { rid: this.rid, key });
  }

  has(key: string): Promise<boolean> {
    return invoke<boolean>("plugin:store|has", { rid: this.rid, key });
  }

  keys(): Promise<string[]> {
    return invoke<string[]>("plugin:store|keys", { rid: this.rid });
  }

  values<T = unknown>(): Promise<T[]> {
    return invoke<T[]>("plugin:store|values", { rid: this.rid });
  }

  entries<T = unknown>(): Promise<[string, T][]> {
    return invoke<[string, T][]>("plugin:store|entries", { rid: this.rid });
  }

  length(): Promise<number> {
    return invoke<number>("plugin:store|length", { rid: this.rid });
  }

  clear(): Promise<void> {
    return invoke("plugin:store|clear", { rid: this.rid });
  }

  reset(): Promise<void> {
    return invoke("plugin:store|reset", { rid: this.rid });
  }

  reload(): Promise<void> {
    return invoke("plugin:store|reload", { rid: this.rid });
  }

  /** Writes the store file atomically. */
  save(): Promise<void> {
    return invoke("plugin:store|save", { rid: this.rid });
  }

  /** Calls back on every change of any key of this store; resolves to a stop function. */
  async onChange(callback: (key: string, value: unknown, exists: boolean) => void): Promise<() => void> {
    countListener(this.path, 1);
    let stop: () => void;
    try {
      stop = await listen<StoreChange>(STORE_CHANGE_EVENT, ({ payload }) => {
        if (!payload || payload.path !== this.path) return;
        if (typeof payload.own !== "number") {
          callback(payload.key, payload.exists ? payload.value : undefined, payload.exists);
          return;
        }
        const own = takeOwn(payload.own);
        if (own) {
          callback(payload.key, own.value, true);
          return;
        }
        // Already let go of (more changes in flight than are kept): read it back.
        void this.get(payload.key).then(
          (value) => callback(payload.key, value, value !== undefined),
          (error: unknown) => console.error("[quorbel] store read failed", error),
        );
      });
    } catch (error) {
      countListener(this.path, -1);
      throw error;
    }
    let stopped = false;
    return () => {
      if (stopped) return;
      stopped = true;
      countListener(this.path, -1);
      stop();
    };
  }

  /** Calls back with the new value (undefined once deleted) whenever `key` changes. */
  onKeyChange<T = unknown>(key: string, callback: (value: T | undefined) => void): Promise<() => void> {
    return this.onChange((changed, value) => {
      if (changed === key) callback(value as T | undefined);
    });
  }

  close(): Promise<void> {
    return invoke("plugin:resources|close", { rid: this.rid });
  }
}

export function loadStore(path: string, options: LoadOptions = {}): Promise<Store> {
  return Store.load(path, options);
}
