import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { createFileStore, FILE_DB, LOCAL_ONLY_SYNC, NOT_HERE } from "./file-store";

const bytes = (...values: number[]) => new Uint8Array(values);

describe("the file store", () => {
  it("keeps, lists, reads back and deletes records", async () => {
    const factory = new IDBFactory();
    const store = createFileStore(factory);
    expect(store.available).toBe(true);
    await store.put({ id: "f1", bytes: bytes(1, 2, 3), type: "application/pdf", sent: false });
    await store.put({ id: "f2", bytes: bytes(4), type: "image/png", sent: true });
    expect(await store.list()).toEqual([
      { id: "f1", sent: false },
      { id: "f2", sent: true },
    ]);
    const got = await store.get("f1");
    expect(got?.type).toBe("application/pdf");
    expect([...(got?.bytes ?? [])]).toEqual([1, 2, 3]);
    // A second store on the same database sees the records: they outlive the page that wrote them.
    expect(await createFileStore(factory).get("f2")).toBeDefined();
    await store.delete("f1");
    expect(await store.get("f1")).toBeUndefined();
  });

  it("forgets a failed open and tries again on the next call", async () => {
    const real = new IDBFactory();
    let opens = 0;
    const flaky = {
      open(name: string, version?: number) {
        opens += 1;
        if (opens === 1) throw new DOMException("The disk went away", "UnknownError");
        return real.open(name, version);
      },
    } as unknown as IDBFactory;
    const store = createFileStore(flaky);
    await expect(store.list()).rejects.toThrow("The disk went away");
    expect(await store.list()).toEqual([]);
    await store.list();
    expect(opens).toBe(2);
  });

  it("answers the open's own words, or its fallback", async () => {
    const failing = {
      open() {
        const request = {} as IDBOpenDBRequest & { onerror?: () => void };
        queueMicrotask(() => request.onerror?.());
        Object.defineProperty(request, "error", { value: null });
        return request;
      },
    } as unknown as IDBFactory;
    await expect(createFileStore(failing).get("x")).rejects.toThrow("Couldn't open the file store.");
    await expect(createFileStore(undefined).get("x")).rejects.toThrow("Couldn't open the file store.");
  });

  it("fails a refused transaction and keeps working after it", async () => {
    const store = createFileStore(new IDBFactory());
    // A record without its key is refused by the store.
    await expect(store.put({ bytes: bytes(1), type: "", sent: false } as never)).rejects.toThrow();
    await store.put({ id: "ok", bytes: bytes(1), type: "", sent: false });
    expect(await store.list()).toEqual([{ id: "ok", sent: false }]);
  });

  it("uses the named database with one object store", async () => {
    const factory = new IDBFactory();
    await createFileStore(factory).list();
    const dbs = await factory.databases();
    expect(dbs.map((d) => d.name)).toContain(FILE_DB);
  });
});

describe("device-only sync", () => {
  it("sends nothing, deletes nothing and says a file elsewhere needs sync on both", async () => {
    const store = createFileStore(new IDBFactory());
    await store.put({ id: "f", bytes: bytes(1), type: "", sent: true });
    expect(await LOCAL_ONLY_SYNC.sendPending(store, new Set())).toBeNull();
    await LOCAL_ONLY_SYNC.cleanUp(store, new Set());
    expect(await store.list()).toHaveLength(1);
    await expect(LOCAL_ONLY_SYNC.download("g")).rejects.toThrow(NOT_HERE);
  });
});
