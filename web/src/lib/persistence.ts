// Where the task list lives and how it gets there: the shell's store file, a data folder the
// user chose, or local storage in a plain browser. Saves are whole documents, debounced; a
// stored copy that cannot be read is kept aside, never written over.
import { inShell } from "./shell/bridge";
import { exists, readTextFile, watch, writeTextFile } from "./shell/fs";
import { purgeTodoList } from "./merge";
import { loadStore, type Store } from "./shell/store";
import { emptyTodoList, normaliseTodoList, type TodoList } from "./todo-list";

export const STORE_FILE = "quorbel.json";
export const DATA_KEY = "data";
export const FOLDER_KEY = "storeDir";
export const LOCAL_KEY = "quorbel:data";
export const DATA_FILE = "quorbel.json";
export const SAVE_DELAY_MS = 300;
export const WATCH_DELAY_MS = 400;

const PHONE = /iPhone|iPad|iPod|Android/;

let flags: { shell: boolean; phone: boolean } | undefined;

function pageFlags() {
  if (!flags) {
    const agent = typeof navigator === "undefined" ? "" : navigator.userAgent;
    flags = { shell: inShell(), phone: PHONE.test(agent) };
  }
  return flags;
}

export function isDesktopShell(): boolean {
  const f = pageFlags();
  return f.shell && !f.phone;
}

// ---- module state, one per page ----
let storePromise: Promise<Store> | undefined;
let folderPromise: Promise<string | null> | undefined;
let pending: TodoList | undefined;
let timer: ReturnType<typeof setTimeout> | undefined;
let lastWritten: string | undefined;
let loaded: Promise<TodoList> | undefined;
// Writes in the shell answer from worker threads; one at a time keeps the last one last.
let writes: Promise<void> = Promise.resolve();
// Places whose stored copy could not be read: what must happen before anything is written there.
const setAsides = new Map<string, () => Promise<void>>();
let unreadableLocal: string | undefined;

function openStore(): Promise<Store> {
  storePromise ??= loadStore(STORE_FILE, { autoSave: false }).catch((error: unknown) => {
    storePromise = undefined;
    throw error;
  });
  return storePromise;
}

function folderOf(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

export function dataFilePath(folder: string): string {
  return folder.replace(/\/+$/, "") + "/" + DATA_FILE;
}

/** The chosen data folder, read once per page; always null outside the desktop shell. */
export function readDataFolder(): Promise<string | null> {
  if (!isDesktopShell()) return Promise.resolve(null);
  folderPromise ??= openStore()
    .then((store) => store.get<unknown>(FOLDER_KEY))
    .then(folderOf)
    .catch((error: unknown) => {
      // Not cached: guessing "no folder" would read and write the wrong place.
      folderPromise = undefined;
      throw error;
    });
  return folderPromise;
}

type Place = { kind: "folder"; path: string } | { kind: "store" } | { kind: "local" };

async function currentPlace(): Promise<Place> {
  if (!pageFlags().shell) return { kind: "local" };
  const folder = await readDataFolder();
  return folder ? { kind: "folder", path: dataFilePath(folder) } : { kind: "store" };
}

function placeKey(place: Place): string {
  return place.kind === "folder" ? "folder:" + place.path : place.kind;
}

function timeTag(): string {
  return new Date().toISOString().replace(/[-:]/g, "").replace(/\.\d+/, "");
}

/** A name beside `base` that nothing uses yet, e.g. "quorbel.json.unreadable-20260101T120000Z". */
async function freeName(base: string, taken: (name: string) => Promise<boolean> | boolean): Promise<string> {
  const first = `${base}-${timeTag()}`;
  let name = first;
  for (let n = 2; await taken(name); n++) name = `${first}-${n}`;
  return name;
}

/** Copies the file to a new name beside it; the original stays where it is. */
async function copyFileAside(path: string, why: string): Promise<string> {
  // Pages may read files as text only. Text that is not UTF-8 comes back with U+FFFD in it,
  // and a copy of that would not be the file: refuse, so the original is never written over.
  const text = await readTextFile(path);
  if (text.includes("\uFFFD")) throw new Error(`${path} is not UTF-8 text, so it can't be copied as it is`);
  // A name already holding this very text is reused: the other window got there first.
  const taken = async (name: string) => (await exists(name)) && (await readTextFile(name)) !== text;
  const aside = await freeName(`${path}.${why}`, taken);
  await writeTextFile(aside, text);
  return aside;
}

function setAsideLocal(raw: string): string {
  const aside = `${LOCAL_KEY}.unreadable-${timeTag()}`;
  let name = aside;
  for (let n = 2; localStorage.getItem(name) !== null; n++) name = `${aside}-${n}`;
  localStorage.setItem(name, raw);
  return name;
}

/** Keeps what could not be read, now and (until that works) before every write to the place. */
async function keepUnreadable(place: Place, raw: unknown): Promise<void> {
  const key = placeKey(place);
  if (place.kind === "local") unreadableLocal = String(raw);
  const run = async () => {
    let aside: string;
    if (place.kind === "folder") aside = await copyFileAside(place.path, "unreadable");
    else if (place.kind === "local") aside = setAsideLocal(unreadableLocal ?? "");
    else {
      const store = await openStore();
      aside = await freeName(`${DATA_KEY}.unreadable`, async (name) => (await store.get(name)) !== undefined);
      await store.set(aside, raw);
      await store.save();
    }
    console.warn(`[quorbel] the unreadable task list was kept as ${aside}`);
    setAsides.delete(key);
  };
  setAsides.set(key, run);
  try {
    await run();
  } catch (error) {
    console.error("[quorbel] couldn't keep the unreadable task list aside; it will not be written over", error);
  }
}

type Stored =
  | { state: "none" }
  | { state: "doc"; doc: TodoList }
  | { state: "failed"; error: unknown };

class UnreadableList extends Error {}

function storedDocument(value: unknown): TodoList {
  const doc = normaliseTodoList(value);
  if (!doc) throw new UnreadableList("the stored value is not a task list");
  return doc;
}

function parseStored(text: string): TodoList {
  return storedDocument(JSON.parse(text));
}

async function readStored(): Promise<Stored> {
  let place: Place;
  try {
    place = await currentPlace();
  } catch (error) {
    return { state: "failed", error };
  }
  // Set once we know something is stored, so that a failure after it keeps that something.
  let present = false;
  let raw: unknown;
  try {
    if (place.kind === "folder") {
      if (!(await exists(place.path))) return { state: "none" };
      present = true;
      raw = await readTextFile(place.path);
      return { state: "doc", doc: parseStored(raw as string) };
    }
    if (place.kind === "local") {
      raw = localStorage.getItem(LOCAL_KEY);
      if (raw === null) return { state: "none" };
      present = true;
      return { state: "doc", doc: parseStored(raw as string) };
    }
    raw = await (await openStore()).get<unknown>(DATA_KEY);
    if (raw === undefined) return { state: "none" };
    present = true;
    return { state: "doc", doc: storedDocument(raw) };
  } catch (error) {
    if (present) await keepUnreadable(place, raw);
    return { state: "failed", error };
  }
}

/** The stored list, or undefined when there is none or it can't be read (logged). */
export async function loadTodoList(): Promise<TodoList | undefined> {
  const stored = await readStored();
  if (stored.state === "doc") return stored.doc;
  if (stored.state === "failed") console.error("[quorbel] load failed", stored.error);
  return undefined;
}

/** The list this page starts from; every caller in the page shares one load. */
export function loadTodoListOnce(): Promise<TodoList> {
  loaded ??= (async () => {
    const stored = await readStored();
    if (stored.state === "doc") return purgeTodoList(stored.doc);
    const empty = emptyTodoList();
    // Only a place with nothing stored gets the empty list written; an unreadable one is left be.
    if (stored.state === "none") await saveTodoListNow(empty);
    else console.error("[quorbel] load failed", stored.error);
    return empty;
  })();
  return loaded;
}

/** After the whole list was replaced (sample, clear-all), later stores in the page start from it. */
export function replaceLoadedTodoList(list: TodoList): void {
  loaded = Promise.resolve(list);
}

export function scheduleSave(list: TodoList): void {
  pending = list;
  if (timer !== undefined) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = undefined;
    void flushSave();
  }, SAVE_DELAY_MS);
}

export function saveTodoListNow(list: TodoList): Promise<void> {
  pending = list;
  return flushSave();
}

async function beforeWriting(place: Place): Promise<void> {
  const setAside = setAsides.get(placeKey(place));
  if (setAside) await setAside();
}

async function writeInShell(doc: TodoList): Promise<void> {
  const place = await currentPlace();
  await beforeWriting(place);
  if (place.kind === "folder") {
    const text = JSON.stringify(doc);
    lastWritten = text;
    await writeTextFile(place.path, text);
    return;
  }
  const store = await openStore();
  ownSaves.add(doc);
  await store.set(DATA_KEY, doc);
  await store.save();
}

/** Writes the pending list, if any, to the place in use now. */
export function flushSave(): Promise<void> {
  if (timer !== undefined) {
    clearTimeout(timer);
    timer = undefined;
  }
  const doc = pending;
  pending = undefined;
  // Nothing new to write, but a write may be under way: a quit must wait for it too.
  if (doc === undefined) return pageFlags().shell ? writes : Promise.resolve();

  if (!pageFlags().shell) {
    // Synchronous on purpose: it has to be done before a closing tab is gone.
    try {
      const text = JSON.stringify(doc);
      if (setAsides.has("local")) {
        setAsideLocal(unreadableLocal ?? "");
        setAsides.delete("local");
      }
      localStorage.setItem(LOCAL_KEY, text);
    } catch (error) {
      console.error("[quorbel] save failed", error);
    }
    return Promise.resolve();
  }
  const write = writes.then(() => writeInShell(doc)).catch((error: unknown) => {
    console.error("[quorbel] save failed", error);
  });
  writes = write;
  return write;
}

/**
 * Chooses where the list lives from now on (null: the store file again) and writes the list
 * there at once. A list file already in that folder is kept aside first, under a new name.
 */
export async function setDataFolder(folder: string | null, list: TodoList): Promise<void> {
  if (!isDesktopShell()) return;
  const value = folderOf(folder);
  if (value) {
    const path = dataFilePath(value);
    if ((await exists(path)) && (await readTextFile(path)) !== JSON.stringify(list)) {
      const aside = await copyFileAside(path, "replaced");
      console.warn(`[quorbel] the task list already in ${value} was kept as ${aside}`);
    }
  }
  const store = await openStore();
  await store.set(FOLDER_KEY, value);
  await store.save();
  folderPromise = Promise.resolve(value);
  await saveTodoListNow(list);
}

function parseOutside(text: unknown): TodoList | null {
  if (typeof text !== "string") return null;
  try {
    return normaliseTodoList(JSON.parse(text));
  } catch {
    return null;
  }
}

function watchLocal(onChange: (doc: TodoList) => void): () => void {
  if (typeof window === "undefined") return () => {};
  const handler = (event: StorageEvent) => {
    if (event.key !== LOCAL_KEY || event.newValue == null) return;
    const doc = parseOutside(event.newValue);
    if (doc) onChange(doc);
  };
  window.addEventListener("storage", handler);
  return () => window.removeEventListener("storage", handler);
}

async function watchFolderFile(path: string, onChange: (doc: TodoList) => void, live: () => boolean) {
  let debounce: ReturnType<typeof setTimeout> | undefined;
  const check = async () => {
    try {
      // A file that is gone or half written is skipped until the next notification.
      if (!(await exists(path))) return;
      const text = await readTextFile(path);
      if (text === lastWritten) return;
      const doc = parseOutside(text);
      if (doc && live()) onChange(doc);
    } catch {
      // ignored: see above
    }
  };
  const unwatch = await watch(path, () => {
    if (debounce !== undefined) clearTimeout(debounce);
    debounce = setTimeout(() => {
      debounce = undefined;
      void check();
    }, WATCH_DELAY_MS);
  });
  return () => {
    if (debounce !== undefined) clearTimeout(debounce);
    unwatch();
  };
}

// Documents this page wrote to the store. The store tells a page of its own saves with the
// very document it wrote; merging that into the page's list would change nothing.
const ownSaves = new WeakSet<object>();

async function watchStore(onChange: (doc: TodoList) => void, live: () => boolean) {
  const store = await openStore();
  return store.onKeyChange<unknown>(DATA_KEY, (value) => {
    if (typeof value === "object" && value !== null && ownSaves.has(value)) return;
    const doc = value === undefined ? null : normaliseTodoList(value);
    if (doc && live()) onChange(doc);
  });
}

/** Hears lists written by someone else into the place in use now; gives back the way to stop. */
export function watchTodoList(onChange: (doc: TodoList) => void): () => void {
  if (!pageFlags().shell) return watchLocal(onChange);
  let stopped = false;
  let stop: (() => void) | undefined;
  const live = () => !stopped;
  (async () => {
    const folder = await readDataFolder();
    return folder ? watchFolderFile(dataFilePath(folder), onChange, live) : watchStore(onChange, live);
  })().then(
    (end) => {
      if (stopped) end();
      else stop = end;
    },
    () => {
      // A watch that can't be set up leaves the page without outside changes, nothing worse.
    },
  );
  return () => {
    stopped = true;
    stop?.();
    stop = undefined;
  };
}
