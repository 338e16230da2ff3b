// The shell's key-value store files (the app's data folder; "quorbel.json" holds the
// document). One store per file is shared by every window that loads it, and every change of
// a key is reported to all of them, the window that made it included.
//
// Native commands (rid = the handle "load" answers):
//   plugin:store|load      {path, options: {autoSave?: boolean, defaults?: object}}
//                            -> {rid, setAside: string | null}  (setAside names an unreadable
//                               file that was kept aside, the store then starts empty)
//   plugin:store|get       {rid, key}         -> {exists: boolean, value}
//   plugin:store|set       {rid, key, value}  -> null
//   plugin:store|delete    {rid, key}         -> boolean (the key existed)
//   plugin:store|has       {rid, key}         -> boolean
//   plugin:store|keys / values / entries / length {rid}
//   plugin:store|clear / reset / reload / save    {rid} -> null
//   plugin:resources|close {rid}               -> null
// Event "store://change" {path, key, value, exists}.

import { invoke, listen } from "./bridge";

export const STORE_CHANGE_EVENT = "store://change";

export interface StoreChange {
  path: string;
  key: string;
  value: unknown;
  exists: boolean;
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
    return invoke("plugin:store|set", { rid: this.rid, key, value: value === undefined ? null : value });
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
  onChange(callback: (key: string, value: unknown, exists: boolean) => void): Promise<() => void> {
    return listen<StoreChange>(STORE_CHANGE_EVENT, ({ payload }) => {
      if (!payload || payload.path !== this.path) return;
      callback(payload.key, payload.exists ? payload.value : undefined, payload.exists);
    });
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
