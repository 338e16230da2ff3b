// @vitest-environment jsdom
// The three places of the list, against a fake shell whose invoke answers the store and file
// commands the way the native side does, and against jsdom's local storage.
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from "vitest";
import { todo } from "./todo-fixtures";
import type { TodoList } from "./todo-list";

type Persistence = typeof import("./persistence");
type Handler = (event: { event: string; payload: unknown }) => void;

const clone = <T>(value: T): T => (value === undefined ? value : JSON.parse(JSON.stringify(value)));
const utf8 = (text: string) => Buffer.from(text, "utf8").toString("base64");

/** The native side as the page sees it: a store file, files on disk, events. */
class FakeShell {
  store: Record<string, unknown> = {};
  /** The store file as last saved. */
  saved: Record<string, unknown> | undefined;
  files = new Map<string, string>();
  calls: Array<[string, Record<string, unknown>]> = [];
  failing = new Set<string>();
  private listeners = new Map<string, Set<Handler>>();
  private watches = new Map<number, string[]>();
  private nextRid = 1;

  constructor(readonly label = "main") {}

  bridge() {
    return {
      label: this.label,
      invoke: (command: string, args: Record<string, unknown> = {}) => this.invoke(command, args),
      listen: (event: string, handler: Handler) => {
        let set = this.listeners.get(event);
        if (!set) this.listeners.set(event, (set = new Set()));
        set.add(handler);
        return () => set.delete(handler);
      },
    };
  }

  emit(event: string, payload: unknown) {
    // The native side posts events; they arrive after the command that caused them answered.
    setTimeout(() => {
      for (const handler of [...(this.listeners.get(event) ?? [])]) handler({ event, payload: clone(payload) });
    }, 0);
  }

  /** Someone else writes a file (another machine through a synced folder, say). */
  writeFromOutside(path: string, text: string | undefined) {
    if (text === undefined) this.files.delete(path);
    else this.files.set(path, text);
    this.notifyWatches(path, text === undefined ? "remove" : "modify");
  }

  private notifyWatches(path: string, kind: string) {
    for (const [rid, paths] of this.watches) {
      if (paths.includes(path)) this.emit("fs://watch", { rid, kind, paths: [path] });
    }
  }

  written(command: string) {
    return this.calls.filter(([c]) => c === command);
  }

  async invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push([command, clone(args)]);
    if (this.failing.has(command)) throw new Error(`${command} failed`);
    const path = args.path as string;
    switch (command) {
      case "plugin:store|load":
        return { rid: 100, setAside: null };
      case "plugin:store|get":
        return { exists: Object.hasOwn(this.store, args.key as string), value: clone(this.store[args.key as string]) ?? null };
      case "plugin:store|set":
        this.store[args.key as string] = clone(args.value);
        // A page's own set comes back to it by its tag, as the shell sends it.
        this.emit(
          "store://change",
          "tag" in args
            ? { path: "quorbel.json", key: args.key, exists: true, own: args.tag }
            : { path: "quorbel.json", key: args.key, value: args.value, exists: true },
        );
        return null;
      case "plugin:store|delete": {
        const had = Object.hasOwn(this.store, args.key as string);
        delete this.store[args.key as string];
        if (had) this.emit("store://change", { path: "quorbel.json", key: args.key, value: null, exists: false });
        return had;
      }
      case "plugin:store|save":
        this.saved = clone(this.store);
        return null;
      case "plugin:fs|exists":
        return this.files.has(path);
      case "plugin:fs|read_text_file":
      case "plugin:fs|read_file": {
        const text = this.files.get(path);
        if (text === undefined) throw new Error(`couldn't read ${path}: No such file or directory`);
        return command.endsWith("read_file") ? utf8(text) : text;
      }
      case "plugin:fs|write_text_file":
      case "plugin:fs|write_file": {
        const text = command.endsWith("write_file")
          ? Buffer.from(args.data as string, "base64").toString("utf8")
          : (args.contents as string);
        this.files.set(path, text);
        this.notifyWatches(path, "modify");
        return null;
      }
      case "plugin:fs|watch": {
        const rid = this.nextRid++;
        this.watches.set(rid, args.paths as string[]);
        return rid;
      }
      case "plugin:resources|close":
        this.watches.delete(args.rid as number);
        return null;
      default:
        throw new Error(`unknown command ${command}`);
    }
  }
}

const list = (title: string, extra: Partial<TodoList> = {}): TodoList => ({
  version: 1,
  todos: [todo(`id-${title}`, { title })],
  projects: [],
  ...extra,
});
const EMPTY = { version: 1, todos: [], projects: [] };

let shell: FakeShell | undefined;
let errors: MockInstance<(...args: unknown[]) => void>;

async function fresh(options: { shell?: FakeShell; agent?: string } = {}): Promise<Persistence> {
  vi.resetModules();
  shell = options.shell;
  if (shell) window.__QUORBEL__ = shell.bridge();
  else delete window.__QUORBEL__;
  if (options.agent) vi.spyOn(navigator, "userAgent", "get").mockReturnValue(options.agent);
  return import("./persistence");
}

const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-05-04T10:00:00.000Z"));
  localStorage.clear();
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.__QUORBEL__;
});

function loggedLoadFailed() {
  return errors.mock.calls.some((c) => String(c[0]).startsWith("[quorbel] load failed"));
}

describe("the debounced save", () => {
  it("writes once, 300 ms after the last of a burst, the last state (local storage)", async () => {
    const p = await fresh();
    const writes = vi.spyOn(Storage.prototype, "setItem");
    p.scheduleSave(list("one"));
    await vi.advanceTimersByTimeAsync(100);
    p.scheduleSave(list("two"));
    await vi.advanceTimersByTimeAsync(100);
    p.scheduleSave(list("three"));
    await vi.advanceTimersByTimeAsync(299);
    expect(writes).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(writes).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem("quorbel:data")).toBe(JSON.stringify(list("three")));
  });

  it("in the shell sets the store key and then saves the store file", async () => {
    const s = new FakeShell();
    const p = await fresh({ shell: s });
    p.scheduleSave(list("one"));
    await vi.advanceTimersByTimeAsync(200);
    p.scheduleSave(list("two"));
    await vi.advanceTimersByTimeAsync(300);
    expect(s.written("plugin:store|set")).toHaveLength(1);
    expect(s.saved?.data).toEqual(list("two"));
    expect(s.calls.find(([c]) => c === "plugin:store|load")?.[1]).toEqual({
      path: "quorbel.json",
      options: { autoSave: false, defaults: {} },
    });
  });

  it("in the shell, a flush while a write is under way waits for that write (a quit must not cut it off)", async () => {
    const s = new FakeShell();
    const p = await fresh({ shell: s });
    let open!: () => void;
    const gate = new Promise<void>((resolve) => (open = resolve));
    const invoke = s.invoke.bind(s);
    s.invoke = async (command, args) => {
      if (command === "plugin:store|save") await gate;
      return invoke(command, args);
    };
    p.scheduleSave(list("one"));
    await vi.advanceTimersByTimeAsync(300);
    let flushed = false;
    void p.flushSave().then(() => (flushed = true));
    await vi.advanceTimersByTimeAsync(50);
    expect(flushed).toBe(false);
    open();
    await vi.advanceTimersByTimeAsync(10);
    expect(flushed).toBe(true);
    expect(s.saved?.data).toEqual(list("one"));
  });

  it("a save at once inside the window writes the latest state and cancels the timer", async () => {
    const p = await fresh();
    p.scheduleSave(list("draft"));
    await vi.advanceTimersByTimeAsync(100);
    p.scheduleSave(list("latest"));
    await p.saveTodoListNow(list("latest"));
    expect(localStorage.getItem("quorbel:data")).toBe(JSON.stringify(list("latest")));
    const writes = vi.spyOn(Storage.prototype, "setItem");
    await vi.advanceTimersByTimeAsync(1000);
    expect(writes).not.toHaveBeenCalled();
    await p.flushSave();
    expect(writes).not.toHaveBeenCalled();
  });

  it("logs a failed save and keeps going", async () => {
    const s = new FakeShell();
    const p = await fresh({ shell: s });
    s.failing.add("plugin:store|save");
    await p.saveTodoListNow(list("a"));
    expect(errors.mock.calls.some((c) => c[0] === "[quorbel] save failed")).toBe(true);
    s.failing.clear();
    await p.saveTodoListNow(list("b"));
    expect(s.saved?.data).toEqual(list("b"));
  });
});

describe("the load at page start", () => {
  it("with nothing stored, writes the empty list before it resolves", async () => {
    const s = new FakeShell();
    const p = await fresh({ shell: s });
    const result = await p.loadTodoListOnce();
    expect(result).toEqual(EMPTY);
    expect(s.saved?.data).toEqual(EMPTY);
    expect(await p.loadTodoListOnce()).toBe(result);
  });

  it("purges what is stored without writing it back", async () => {
    const s = new FakeShell();
    const old = { ...list("x").todos[0], id: "gone", deleted: true, updatedAt: "2025-01-01T00:00:00.000Z" };
    s.store.data = { ...list("kept"), todos: [...list("kept").todos, old] };
    const p = await fresh({ shell: s });
    const result = await p.loadTodoListOnce();
    expect(result.todos.map((t) => t.id)).toEqual(["id-kept"]);
    expect(s.written("plugin:store|set")).toHaveLength(0);
  });

  it("can be replaced by a whole-list change for stores mounted later", async () => {
    const p = await fresh();
    await p.loadTodoListOnce();
    p.replaceLoadedTodoList(list("sample"));
    expect(await p.loadTodoListOnce()).toEqual(list("sample"));
  });

  it("on a phone build in the shell never reads the data folder", async () => {
    const s = new FakeShell();
    s.store.storeDir = "/home/u/Sync";
    s.store.data = list("phone");
    const p = await fresh({ shell: s, agent: "Mozilla/5.0 (iPhone; CPU iPhone OS 18_0 like Mac OS X)" });
    expect(await p.readDataFolder()).toBeNull();
    expect(await p.loadTodoList()).toEqual(list("phone"));
    expect(s.calls.filter(([c, a]) => c === "plugin:store|get" && a.key === "storeDir")).toHaveLength(0);
    expect(s.calls.some(([c]) => c.startsWith("plugin:fs|"))).toBe(false);
  });
});

describe("a stored list that cannot be read", () => {
  it("in local storage is kept aside, logged, and not written over by the start", async () => {
    localStorage.setItem("quorbel:data", "{not json");
    const p = await fresh();
    expect(await p.loadTodoListOnce()).toEqual(EMPTY);
    expect(loggedLoadFailed()).toBe(true);
    expect(localStorage.getItem("quorbel:data")).toBe("{not json");
    expect(localStorage.getItem("quorbel:data.unreadable-20260504T100000Z")).toBe("{not json");
    p.scheduleSave(list("new"));
    await vi.advanceTimersByTimeAsync(300);
    expect(localStorage.getItem("quorbel:data")).toBe(JSON.stringify(list("new")));
    expect(localStorage.getItem("quorbel:data.unreadable-20260504T100000Z")).toBe("{not json");
  });

  it("when it cannot be kept aside, is never written over", async () => {
    localStorage.setItem("quorbel:data", "[1, 2]");
    const real = Storage.prototype.setItem;
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key, value) {
      if (key.includes("unreadable")) throw new DOMException("full", "QuotaExceededError");
      real.call(this, key, value);
    });
    const p = await fresh();
    await p.loadTodoListOnce();
    await p.saveTodoListNow(list("new"));
    expect(localStorage.getItem("quorbel:data")).toBe("[1, 2]");
    expect(errors.mock.calls.some((c) => c[0] === "[quorbel] save failed")).toBe(true);
    setItem.mockRestore();
    await p.saveTodoListNow(list("new"));
    expect(localStorage.getItem("quorbel:data")).toBe(JSON.stringify(list("new")));
    expect(localStorage.getItem("quorbel:data.unreadable-20260504T100000Z")).toBe("[1, 2]");
  });

  it("in the data folder is copied aside beside the file before the first write", async () => {
    const s = new FakeShell();
    s.store.storeDir = "/home/u/Sync/";
    s.files.set("/home/u/Sync/quorbel.json", '{"todos": [half');
    s.files.set("/home/u/Sync/quorbel.json.unreadable-20260504T100000Z", "an older one");
    const p = await fresh({ shell: s });
    expect(await p.loadTodoListOnce()).toEqual(EMPTY);
    expect(loggedLoadFailed()).toBe(true);
    expect(s.files.get("/home/u/Sync/quorbel.json")).toBe('{"todos": [half');
    expect(s.files.get("/home/u/Sync/quorbel.json.unreadable-20260504T100000Z-2")).toBe('{"todos": [half');
    expect(s.files.get("/home/u/Sync/quorbel.json.unreadable-20260504T100000Z")).toBe("an older one");
  });

  it("in the data folder stays untouched while the copy fails", async () => {
    const s = new FakeShell();
    s.store.storeDir = "/home/u/Sync";
    s.files.set("/home/u/Sync/quorbel.json", "garbage");
    s.failing.add("plugin:fs|write_text_file");
    const p = await fresh({ shell: s });
    await p.loadTodoListOnce();
    await p.saveTodoListNow(list("new"));
    expect(s.files.get("/home/u/Sync/quorbel.json")).toBe("garbage");
    s.failing.clear();
    await p.saveTodoListNow(list("new"));
    expect(s.files.get("/home/u/Sync/quorbel.json")).toBe(JSON.stringify(list("new")));
    expect([...s.files.values()]).toContain("garbage");
  });

  it("in the data folder is copied once when both windows find it", async () => {
    const s = new FakeShell();
    s.store.storeDir = "/home/u/Sync";
    s.files.set("/home/u/Sync/quorbel.json", "{half");
    s.files.set("/home/u/Sync/quorbel.json.unreadable-20260504T100000Z", "{half");
    const p = await fresh({ shell: s });
    await p.loadTodoListOnce();
    expect([...s.files.keys()].filter((k) => k.includes("unreadable"))).toHaveLength(1);
  });

  it("in the data folder is never written over when it is not UTF-8 text", async () => {
    const s = new FakeShell();
    s.store.storeDir = "/home/u/Sync";
    // What the native side answers for bytes that are not UTF-8.
    s.files.set("/home/u/Sync/quorbel.json", '{"todos": [\uFFFD');
    const p = await fresh({ shell: s });
    await p.loadTodoListOnce();
    await p.saveTodoListNow(list("new"));
    expect(s.files.get("/home/u/Sync/quorbel.json")).toBe('{"todos": [\uFFFD');
    expect([...s.files.keys()]).toEqual(["/home/u/Sync/quorbel.json"]);
    expect(s.written("plugin:fs|read_file")).toEqual([]);
  });

  it("in the store key is kept under its own key", async () => {
    const s = new FakeShell();
    s.store.data = { todos: "not a list" };
    const p = await fresh({ shell: s });
    expect(await p.loadTodoList()).toBeUndefined();
    expect(loggedLoadFailed()).toBe(true);
    expect(s.saved?.["data.unreadable-20260504T100000Z"]).toEqual({ todos: "not a list" });
    expect(s.saved?.data).toEqual({ todos: "not a list" });
  });
});

describe("the data folder", () => {
  it("is written at once when chosen, with or without trailing slashes, keeping a file already there", async () => {
    const s = new FakeShell();
    s.files.set("/home/u/Sync/quorbel.json", JSON.stringify(list("theirs")));
    const p = await fresh({ shell: s });
    await p.setDataFolder("/home/u/Sync///", list("mine"));
    expect(s.saved?.storeDir).toBe("/home/u/Sync///");
    expect(await p.readDataFolder()).toBe("/home/u/Sync///");
    expect(s.files.get("/home/u/Sync/quorbel.json")).toBe(JSON.stringify(list("mine")));
    expect(s.files.get("/home/u/Sync/quorbel.json.replaced-20260504T100000Z")).toBe(JSON.stringify(list("theirs")));

    await p.setDataFolder("/home/u/Sync", list("mine"));
    expect([...s.files.keys()].filter((k) => k.includes("replaced"))).toHaveLength(1);
    expect(await p.loadTodoList()).toEqual(list("mine"));

    await p.setDataFolder(null, list("back"));
    expect(s.saved).toMatchObject({ storeDir: null, data: list("back") });
  });

  it("is read once and then cached", async () => {
    const s = new FakeShell();
    s.store.storeDir = "/home/u/Sync";
    const p = await fresh({ shell: s });
    await Promise.all([p.readDataFolder(), p.readDataFolder()]);
    await p.readDataFolder();
    expect(s.calls.filter(([c, a]) => c === "plugin:store|get" && a.key === "storeDir")).toHaveLength(1);
  });

  it("does nothing outside the desktop shell", async () => {
    const p = await fresh();
    await p.setDataFolder("/tmp", list("x"));
    expect(await p.readDataFolder()).toBeNull();
    expect(localStorage.length).toBe(0);
  });
});

describe("outside changes", () => {
  it("through the data folder: debounced, skipping the page's own write and a missing file", async () => {
    const s = new FakeShell();
    s.store.storeDir = "/home/u/Sync";
    const path = "/home/u/Sync/quorbel.json";
    const p = await fresh({ shell: s });
    const heard: TodoList[] = [];
    const stop = p.watchTodoList((doc) => heard.push(doc));
    await settle();
    expect(s.calls.find(([c]) => c === "plugin:fs|watch")?.[1]).toEqual({ paths: [path], options: { recursive: false } });

    await p.saveTodoListNow(list("own"));
    await vi.advanceTimersByTimeAsync(1000);
    expect(heard).toEqual([]);

    s.writeFromOutside(path, undefined);
    await vi.advanceTimersByTimeAsync(1000);
    expect(heard).toEqual([]);

    s.writeFromOutside(path, '{"todos": [');
    await vi.advanceTimersByTimeAsync(100);
    s.writeFromOutside(path, JSON.stringify(list("theirs")));
    await vi.advanceTimersByTimeAsync(399);
    expect(heard).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(heard).toEqual([list("theirs")]);
    const reads = s.written("plugin:fs|read_text_file").length;
    expect(reads).toBeGreaterThan(0);

    stop();
    expect(s.calls.at(-1)?.[0]).toBe("plugin:resources|close");
    s.writeFromOutside(path, JSON.stringify(list("later")));
    await vi.advanceTimersByTimeAsync(1000);
    expect(heard).toHaveLength(1);
  });

  it("through the store file: every other page's save; the page's own and a removed key pass nothing", async () => {
    const s = new FakeShell();
    const p = await fresh({ shell: s });
    const heard: unknown[] = [];
    p.watchTodoList((doc) => heard.push(doc));
    await settle();
    await p.saveTodoListNow(list("own"));
    await settle();
    await s.invoke("plugin:store|set", { rid: 100, key: "data", value: { ...list("other"), version: 4 } });
    await s.invoke("plugin:store|set", { rid: 100, key: "other", value: list("nope") });
    await s.invoke("plugin:store|delete", { rid: 100, key: "data" });
    await settle();
    expect(heard).toEqual([list("other")]);
    // The page's own save was still told to it, by its tag, without the document.
    const tag = s.written("plugin:store|set").find(([, args]) => args.key === "data" && "tag" in args)?.[1].tag;
    expect(tag).toEqual(expect.any(Number));
  });

  it("through local storage: only events for the list's key with a new value", async () => {
    const p = await fresh();
    const heard: unknown[] = [];
    const stop = p.watchTodoList((doc) => heard.push(doc));
    const send = (key: string | null, newValue: string | null) =>
      window.dispatchEvent(new StorageEvent("storage", { key, newValue }));
    send("quorbel:theme", JSON.stringify(list("x")));
    send("quorbel:data", null);
    send("quorbel:data", "{broken");
    send("quorbel:data", JSON.stringify(list("other tab")));
    expect(heard).toEqual([list("other tab")]);
    stop();
    send("quorbel:data", JSON.stringify(list("after")));
    expect(heard).toHaveLength(1);
  });

  it("a watch ended before it was set up is ended once it is", async () => {
    const s = new FakeShell();
    s.store.storeDir = "/home/u/Sync";
    const p = await fresh({ shell: s });
    const stop = p.watchTodoList(() => {});
    stop();
    await settle();
    expect(s.calls.at(-1)?.[0]).toBe("plugin:resources|close");
  });
});
