import { afterEach, describe, expect, it, vi } from "vitest";
import { readFile, watch, writeFile } from "./fs";

type Listener = (event: { event: string; payload: unknown }) => void;

function installShell(handlers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const listeners = new Set<Listener>();
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  (globalThis as { window?: unknown }).window = {
    __QUORBEL__: {
      label: "main",
      listen: (_event: string, fn: Listener) => {
        listeners.add(fn);
        return () => listeners.delete(fn);
      },
      invoke: async (command: string, args: Record<string, unknown> = {}) => {
        calls.push({ command, args });
        return handlers[command]?.(args) ?? null;
      },
    },
  };
  const emit = (payload: unknown) => listeners.forEach((fn) => fn({ event: "fs://watch", payload }));
  return { calls, emit, listeners };
}

describe("fs", () => {
  afterEach(() => {
    vi.useRealTimers();
    delete (globalThis as { window?: unknown }).window;
  });

  it("carries bytes as base64 both ways", async () => {
    let stored = "";
    installShell({
      "plugin:fs|write_file": (a) => void (stored = a.data as string),
      "plugin:fs|read_file": () => stored,
    });
    const bytes = new Uint8Array([0, 1, 254, 255, 80, 78, 71]);
    await writeFile("/home/ann/a.bin", bytes);
    expect(stored).toBe("AAH+/1BORw==");
    expect(await readFile("/home/ann/a.bin")).toEqual(bytes);
  });

  it("a watch hears only its own events, once per burst with a delay, until it ends", async () => {
    vi.useFakeTimers();
    const shell = installShell({ "plugin:fs|watch": () => 9 });
    const seen: string[] = [];
    const stop = await watch("/home/ann/Sync/quorbel.json", (e) => seen.push(e.kind), { delayMs: 400 });
    shell.emit({ rid: 9, kind: "create", paths: ["/home/ann/Sync/quorbel.json"] });
    shell.emit({ rid: 8, kind: "modify", paths: ["/elsewhere"] });
    shell.emit({ rid: 9, kind: "modify", paths: ["/home/ann/Sync/quorbel.json"] });
    await vi.advanceTimersByTimeAsync(399);
    expect(seen).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(seen).toEqual(["modify"]);
    stop();
    expect(shell.listeners.size).toBe(0);
    expect(shell.calls.at(-1)).toEqual({ command: "plugin:resources|close", args: { rid: 9 } });
  });

  it("a watch that cannot start stops listening and rejects", async () => {
    const shell = installShell({
      "plugin:fs|watch": () => {
        throw new Error("the path is not allowed");
      },
    });
    await expect(watch("/etc/passwd", () => {})).rejects.toThrow("not allowed");
    expect(shell.listeners.size).toBe(0);
  });
});
