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
          case "plugin:store|set":
            data.set(key, args.value);
            emit("store://change", { path: "quorbel.json", key, value: args.value, exists: true });
            return null;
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
  return { calls, emit };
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
});
