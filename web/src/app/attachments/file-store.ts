// The device's file store: the bytes of attached files, kept out of the task list document.

export const FILE_DB = "quorbel-files";
export const FILE_DB_VERSION = 1;
const FILES = "files";

export interface FileRecord {
  id: string;
  bytes: Uint8Array;
  type: string;
  /** The bytes are on the sync server, or came from it. */
  sent: boolean;
}

export interface FileStore {
  available: boolean;
  get(id: string): Promise<FileRecord | undefined>;
  put(record: FileRecord): Promise<void>;
  delete(id: string): Promise<void>;
  list(): Promise<{ id: string; sent: boolean }[]>;
}

function messageOf(error: unknown, fallback: string): Error {
  const message = error instanceof Error || error instanceof DOMException ? error.message : "";
  return new Error(message || fallback);
}

/** A store over one browser database, opened once; a failed open is forgotten and tried again. */
export function createFileStore(factory: IDBFactory | undefined = globalThis.indexedDB): FileStore {
  let opening: Promise<IDBDatabase> | null = null;

  const open = (): Promise<IDBDatabase> => {
    if (!factory) return Promise.reject(new Error("Couldn't open the file store."));
    if (opening) return opening;
    const pending = new Promise<IDBDatabase>((resolve, reject) => {
      let request: IDBOpenDBRequest;
      try {
        request = factory.open(FILE_DB, FILE_DB_VERSION);
      } catch (error) {
        reject(messageOf(error, "Couldn't open the file store."));
        return;
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(FILES)) db.createObjectStore(FILES, { keyPath: "id" });
      };
      request.onsuccess = () => {
        const db = request.result;
        // Another page asking for a newer version: let it, and open afresh next time.
        db.onversionchange = () => {
          db.close();
          if (opening === pending) opening = null;
        };
        resolve(db);
      };
      request.onerror = () => reject(messageOf(request.error, "Couldn't open the file store."));
      request.onblocked = () => reject(new Error("Couldn't open the file store."));
    });
    opening = pending;
    pending.catch(() => {
      if (opening === pending) opening = null;
    });
    return pending;
  };

  async function run<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest | void): Promise<T> {
    const db = await open();
    return new Promise<T>((resolve, reject) => {
      let tx: IDBTransaction;
      try {
        tx = db.transaction(FILES, mode);
      } catch (error) {
        reject(messageOf(error, "The file store refused that."));
        return;
      }
      let result: T;
      let request: IDBRequest | void = undefined;
      tx.oncomplete = () => resolve(result);
      tx.onerror = () => reject(messageOf(tx.error ?? request?.error, "The file store refused that."));
      tx.onabort = () => reject(messageOf(tx.error, "There's no room left on this device for that file."));
      try {
        request = work(tx.objectStore(FILES));
        if (request) request.onsuccess = () => (result = (request as IDBRequest).result as T);
      } catch (error) {
        reject(messageOf(error, "The file store refused that."));
        try {
          tx.abort();
        } catch {
          // already finished
        }
      }
    });
  }

  return {
    available: factory !== undefined,
    get: (id) => run<FileRecord | undefined>("readonly", (s) => s.get(id)),
    put: (record) => run<void>("readwrite", (s) => void s.put(record)),
    delete: (id) => run<void>("readwrite", (s) => void s.delete(id)),
    async list() {
      const all = await run<FileRecord[]>("readonly", (s) => s.getAll());
      return (all ?? []).map((r) => ({ id: r.id, sent: r.sent === true }));
    },
  };
}

// ---- the sync side ----

/** What the file store asks of sync: the device-only form sends nothing and deletes nothing. */
export interface FileSync {
  configured: boolean;
  /** The bytes of a file that is not on this device. */
  download(fileId: string): Promise<Uint8Array>;
  /** Uploads the unsent records still referenced; gives the first failure's message or null. */
  sendPending(store: FileStore, referenced: ReadonlySet<string>): Promise<string | null>;
  /** Deletes what nothing references any more (never an unsent record). */
  cleanUp(store: FileStore, referenced: ReadonlySet<string>): Promise<void>;
}

export const NOT_HERE = "This file is on the device it was attached on. Turn on sync on both to open it here.";

export const LOCAL_ONLY_SYNC: FileSync = {
  configured: false,
  download: () => Promise.reject(new Error(NOT_HERE)),
  sendPending: () => Promise.resolve(null),
  cleanUp: () => Promise.resolve(),
};
