import { afterEach, describe, expect, it } from "vitest";
import { Store } from "./store";

type Listener = (event: { event: string; payload: unknown }) => void;

// A bridge over an in-memory store that reports changes the way the shell does.
function installShell() {
  const data = new Map<string, unknown>();
  const listeners = new Set<{ event: string; fn: Listener }>();
  const emit = (event: string, payload: unknown) => {
    for (const l of listeners) if (l.event === event) l.fn({ event, payload });
  };
  const calls: string[] = [];
  const sets: Record<string, unknown>[] = [];
  // Changes this page made are held back until `release`, as if still on their way.
  let held: (() => void)[] | null = null;
  (globalThis as { window?: unknown }).window = {
    __QUORBEL__: {
      label: "main",
      listen: (event: string, fn: Listener) => {
        const entry = { event, fn };
        listeners.add(entry);
        return () => listeners.delete(entry);
      },
      invoke: async (command: string, args: Record<string, unknown> = {}) => {
        calls.push(command);
        const key = args.key as string;
        switch (command) {
          case "plugin:store|load":
            return { rid: 1, setAside: null };
          case "plugin:store|get":
            return { exists: data.has(key), value: data.has(key) ? data.get(key) : null };
          case "plugin:store|set": {
            sets.push(args);
            if (args.value === "refused") throw new Error("refused");
            data.set(key, args.value);
            // The page's own change comes back by its tag, as the shell sends it.
            const payload = "tag" in args ? { path: "quorbel.json", key, exists: true, own: args.tag } : { path: "quorbel.json", key, value: args.value, exists: true };
            if (held) held.push(() => emit("store://change", payload));
            else emit("store://change", payload);
            return null;
          }
          case "plugin:store|delete": {
            const had = data.delete(key);
            if (had) emit("store://change", { path: "quorbel.json", key, value: null, exists: false });
            return had;
          }
          case "plugin:store|save":
            return null;
          default:
            throw new Error(`${command} is not supported`);
        }
      },
    },
  };
  return {
    calls,
    emit,
    sets,
    hold: () => (held = []),
    release: (count = Infinity) => {
      const now = held!.splice(0, count);
      for (const run of now) run();
    },
  };
}

describe("Store", () => {
  afterEach(() => {
    delete (globalThis as { window?: unknown }).window;
  });

  it("loads with automatic saving off and tells a missing key from a stored null", async () => {
    const shell = installShell();
    const store = await Store.load("quorbel.json");
    expect(await store.get("storeDir")).toBeUndefined();
    await store.set("storeDir", null);
    expect(await store.get("storeDir")).toBeNull();
    await store.save();
    expect(shell.calls).toEqual(["plugin:store|load", "plugin:store|get", "plugin:store|set", "plugin:store|get", "plugin:store|save"]);
  });

  it("reports changes of one key of this store only, deletions as undefined", async () => {
    const shell = installShell();
    const store = await Store.load("quorbel.json");
    const seen: unknown[] = [];
    const stop = await store.onKeyChange("data", (value) => seen.push(value));
    await store.set("data", { version: 1 });
    await store.set("storeDir", "/x");
    shell.emit("store://change", { path: "other.json", key: "data", value: 2, exists: true });
    await store.delete("data");
    stop();
    await store.set("data", { version: 2 });
    expect(seen).toEqual([{ version: 1 }, undefined]);
  });

  it("hears its own changes back as the very values it set, in order, without the shell sending them", async () => {
    const shell = installShell();
    const store = await Store.load("quorbel.json");
    // Nobody listens to this file (only to another one): nothing would take the value back.
    const other = await Store.load("other.json");
    const stopOther = await other.onChange(() => {});
    await store.set("before", 1);
    expect(shell.sets[0]).not.toHaveProperty("tag");
    stopOther();

    const seen: [string, unknown][] = [];
    const stop = await store.onChange((key, value) => seen.push([key, value]));
    const docs = [{ n: 1 }, { n: 2 }, { n: 3 }];
    shell.hold();
    for (const doc of docs) await store.set("data", doc);
    shell.release(2);
    await null;
    shell.release();
    expect(seen.map(([, value]) => value)).toEqual(docs);
    seen.forEach(([, value], i) => expect(value).toBe(docs[i]));

    // Too many in flight: the oldest are let go of, and read back (the latest value) when they arrive.
    seen.length = 0;
    shell.hold();
    for (let n = 0; n < 10; n++) await store.set("many", n);
    shell.release();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(seen).toHaveLength(10);
    expect(seen.slice(0, 8)).toEqual([2, 3, 4, 5, 6, 7, 8, 9].map((n) => ["many", n]));
    expect(seen.slice(8)).toEqual([["many", 9], ["many", 9]]);

    // A refused set is forgotten; after the last listener stops, no tags are sent.
    await expect(store.set("data", "refused")).rejects.toThrow("refused");
    stop();
    await store.set("after", 1);
    expect(shell.sets.at(-1)).not.toHaveProperty("tag");
  });
});
