import { describe, expect, it } from "vitest";
import {
  PURGE_DAYS,
  listFingerprint,
  markAllDeleted,
  mergeRecords,
  mergeTodoLists,
  purgeTodoList,
  sameFingerprint,
  recordCollections,
  updatedAtMs,
} from "./merge";
import type { RecordBase, TodoList } from "./todo-list";
import { deepFreeze } from "./todo-fixtures";

type R = RecordBase & { v?: string };
const T0 = "2026-01-01T00:00:00.000Z";
const T1 = "2026-01-01T00:00:00.001Z";
const rec = (id: string, updatedAt?: string, v = id, extra: object = {}): R =>
  updatedAt === undefined ? { id, v, ...extra } : { id, updatedAt, v, ...extra };
const doc = (fields: Record<string, unknown>) => deepFreeze({ version: 1, todos: [], projects: [], ...fields }) as TodoList;

describe("recordCollections", () => {
  it.each<[string, unknown, string[]]>([
    ["an empty array counts", { todos: [], projects: [], zz: [] }, ["projects", "todos", "zz"]],
    ["numbers do not", { todos: [], projects: [], labels: [1, 2] }, ["projects", "todos"]],
    ["objects without a text id do not", { todos: [{ id: 3 }], projects: [{ name: "x" }] }, []],
    ["one bad element spoils the array", { todos: [{ id: "a" }, null] }, []],
    ["plain values do not", { version: 1, todos: "x", extra: { id: "y" } }, []],
    ["unknown keys holding records do", { extra: [{ id: "x" }], todos: [] }, ["extra", "todos"]],
    ["a document that is not an object has none", null, []],
  ])("%s", (_, value, keys) => {
    expect(recordCollections(value)).toEqual(keys);
  });

  it("takes the union over several documents, sorted", () => {
    expect(recordCollections({ b: [], a: 1 }, { a: [{ id: "x" }], c: [] })).toEqual(["a", "b", "c"]);
  });
});

describe("updatedAtMs", () => {
  it.each<[unknown, number]>([
    [undefined, 0],
    ["", 0],
    [null, 0],
    [T1, Date.parse(T1)],
    ["not a date", NaN],
    [12, NaN],
  ])("%j gives %d", (at, ms) => {
    expect(updatedAtMs({ updatedAt: at })).toBe(ms);
  });
});

describe("mergeRecords", () => {
  it.each<[string, R, R, "local" | "incoming"]>([
    ["equal times: incoming wins", rec("a", T0, "local"), rec("a", T0, "incoming"), "incoming"],
    ["local one millisecond later stays", rec("a", T1, "local"), rec("a", T0, "incoming"), "local"],
    ["incoming later wins", rec("a", T0, "local"), rec("a", T1, "incoming"), "incoming"],
    ["unstamped loses to stamped (local unstamped)", rec("a", undefined, "local"), rec("a", T0, "incoming"), "incoming"],
    ["unstamped loses to stamped (incoming unstamped)", rec("a", T0, "local"), rec("a", undefined, "incoming"), "local"],
    ["two unstamped: the incoming one", rec("a", undefined, "local"), rec("a", undefined, "incoming"), "incoming"],
    ["empty text counts as unstamped", rec("a", "", "local"), rec("a", undefined, "incoming"), "incoming"],
    ["an unreadable incoming time never wins", rec("a", T0, "local"), rec("a", "garbage", "incoming"), "local"],
    ["an unreadable local time is never beaten", rec("a", "garbage", "local"), rec("a", T1, "incoming"), "local"],
    ["the same unreadable text on both sides: local stays", rec("a", "garbage", "local"), rec("a", "garbage", "incoming"), "local"],
    ["times in another spelling compare by value", rec("a", "2026-01-01T01:00:00+01:00", "local"), rec("a", T0, "incoming"), "incoming"],
  ])("%s", (_, local, incoming, winner) => {
    const [merged] = mergeRecords(deepFreeze([local]), deepFreeze([incoming]));
    expect(merged).toBe(winner === "local" ? local : incoming);
  });

  it("keeps the local record on a tie with the same record, whatever its key order or undefined keys", () => {
    const local = { id: "a", updatedAt: T0, title: "x", tags: ["p", { q: 1 }], note: undefined } as unknown as R;
    const same = { tags: ["p", { q: 1 }], title: "x", updatedAt: T0, id: "a" } as unknown as R;
    const locals = deepFreeze([local]);
    expect(mergeRecords(locals, deepFreeze([same]))).toBe(locals);
    for (const other of [{ ...same, tags: ["p", { q: 2 }] }, { ...same, note: "n" }, { ...same, tags: ["p"] }, { ...same, title: null }]) {
      expect(mergeRecords(locals, [other as unknown as R])[0]).toBe(other);
    }
  });

  it("keeps local order, replaces in place and appends new incoming records", () => {
    const a = rec("a", T0, "a");
    const a2 = rec("a", T1, "a'");
    const b = rec("b", T0);
    const c = rec("c", T0);
    expect(mergeRecords(deepFreeze([a, b]), deepFreeze([c, a2]))).toEqual([a2, b, c]);
  });

  it("lets a later duplicate of the local side replace the earlier one in its place", () => {
    const first = rec("a", T0, "first");
    const second = rec("a", T0, "second");
    expect(mergeRecords(deepFreeze([first, rec("b", T0), second]), [])).toEqual([second, rec("b", T0)]);
  });

  it("hands back an input itself when the result is that input", () => {
    const local = deepFreeze([rec("a", T1), rec("b", T1)]);
    const older = deepFreeze([rec("a", T0), rec("b", T0)]);
    const newer = deepFreeze([rec("a", T1, "x"), rec("b", T1, "y")]);
    expect(mergeRecords(local, older)).toBe(local);
    expect(mergeRecords(local, [])).toBe(local);
    expect(mergeRecords(local, local)).toBe(local);
    expect(mergeRecords(local, newer)).toBe(newer);
  });

  it("passes over elements that are not records", () => {
    const a = rec("a", T0);
    expect(mergeRecords([a, null, 5] as unknown as R[], [{ v: "no id" }] as unknown as R[])).toEqual([a]);
    expect(mergeRecords("x" as unknown as R[], [a])).toEqual([a]);
  });
});

describe("mergeTodoLists", () => {
  it("merges every collection, named or not, and lets incoming plain values win", () => {
    const local = doc({ version: 1, extra: [rec("x", T0, "old")], setting: "local", only: 1, todos: [rec("t", T0)] });
    const incoming = doc({ version: 2, extra: [rec("x", T1, "new")], setting: "incoming", labels: [rec("l", T0)] });
    const merged = mergeTodoLists(local, incoming);
    expect(merged).toEqual({
      version: 2,
      todos: [rec("t", T0)],
      projects: [],
      extra: [rec("x", T1, "new")],
      setting: "incoming",
      only: 1,
      labels: [rec("l", T0)],
    });
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>, unknown]>([
    ["no labels key with labels gives the labels", {}, { labels: [rec("l", T0)] }, [rec("l", T0)]],
    ["[] with [] keeps an empty array", { labels: [] }, { labels: [] }, []],
    ["a key that is not a record array counts as empty", { labels: [rec("l", T0)] }, { labels: "broken" }, [rec("l", T0)]],
    ["a broken local array takes the incoming records", { labels: [1, 2] }, { labels: [rec("l", T0)] }, [rec("l", T0)]],
    ["a broken value on both sides is a plain value", { labels: [1] }, { labels: { a: 1 } }, { a: 1 }],
  ])("%s", (_, l, r, labels) => {
    expect(mergeTodoLists(doc(l), doc(r)).labels).toEqual(labels);
  });

  it.each<[unknown, unknown, number]>([
    [1, 7, 7],
    [7, 1, 7],
    [undefined, 3, 3],
    ["9", 2, 2],
    [undefined, null, 1],
  ])("version %j and %j gives %d", (a, b, version) => {
    expect(mergeTodoLists(doc({ version: a }), doc({ version: b })).version).toBe(version);
  });

  it("hands back the local document when nothing new came in", () => {
    const local = doc({ todos: [rec("t", T1)], labels: [] });
    const same = mergeTodoLists(local, doc({ todos: [rec("t", T0)] }));
    expect(same).toBe(local);
    const differs = mergeTodoLists(local, doc({ todos: [rec("t", T0)], theme: "dark" }));
    expect(differs).not.toBe(local);
    expect(differs.todos).toBe(local.todos);
  });

  it("gives back the list itself for a copy of its own save, read back as JSON", () => {
    const local = doc({ version: 1, todos: [rec("t", T1, "x"), { ...rec("u", T0), parentId: undefined }], labels: [rec("l", T0)] });
    expect(mergeTodoLists(local, JSON.parse(JSON.stringify(local)))).toBe(local);
  });

  it("does not throw on documents that are not objects", () => {
    expect(mergeTodoLists(null as unknown as TodoList, doc({ todos: [rec("t", T0)] })).todos).toEqual([rec("t", T0)]);
  });
});

describe("sameFingerprint", () => {
  const a = rec("a", T0);
  const b = rec("b", T1);
  it.each<[string, Record<string, unknown>, Record<string, unknown>, boolean]>([
    ["the same records in the same order", { todos: [a, b] }, { todos: [{ ...a }, { ...b }] }, true],
    ["the same records in another order", { todos: [a, b] }, { todos: [b, a] }, true],
    ["a newer stamp", { todos: [a, b] }, { todos: [a, rec("b", T0)] }, false],
    ["a deleted mark", { todos: [a] }, { todos: [{ ...a, deleted: true }] }, false],
    ["false and no deleted mark alike", { todos: [{ ...a, deleted: false }] }, { todos: [a] }, true],
    ["a record more", { todos: [a] }, { todos: [a, b] }, false],
    ["an empty collection and none", { todos: [a], labels: [] }, { todos: [a] }, true],
    ["a record in another collection", { todos: [a] }, { todos: [], labels: [a] }, false],
  ])("%s", (_, l, r, same) => {
    const [x, y] = [doc(l), doc(r)];
    expect(sameFingerprint(x, y)).toBe(same);
    expect(listFingerprint(x) === listFingerprint(y)).toBe(same);
  });
});

describe("listFingerprint", () => {
  it("writes one sorted line per record and ignores other values and order", () => {
    const a = doc({
      projects: [{ id: "p", updatedAt: "2026-01-01T00:00:00.000Z", deleted: true }],
      extra: [{ id: "x" }],
      todos: [rec("b", T1), rec("a", T0)],
      theme: "dark",
    });
    expect(listFingerprint(a)).toBe(
      ["extra/x@", "projects/p@2026-01-01T00:00:00.000Z!", `todos/a@${T0}`, `todos/b@${T1}`].join("\n"),
    );
    const b = doc({ todos: [rec("a", T0, "other text"), rec("b", T1)], extra: [{ id: "x" }], projects: [{ id: "p", updatedAt: T0, deleted: true }] });
    expect(listFingerprint(b)).toBe(listFingerprint(a));
  });

  it.each<[string, Record<string, unknown>]>([
    ["a later stamp", { todos: [rec("a", T1)] }],
    ["a deletion", { todos: [{ ...rec("a", T0), deleted: true }] }],
    ["another record", { todos: [rec("a", T0), rec("b", T0)] }],
  ])("changes with %s", (_, other) => {
    expect(listFingerprint(doc(other))).not.toBe(listFingerprint(doc({ todos: [rec("a", T0)] })));
  });

  it("sorts by code unit, not by collection", () => {
    const d = doc({ todos: [], projects: [], "a-b": [{ id: "1" }], a: [{ id: "1" }], B: [{ id: "1" }] });
    expect(listFingerprint(d)).toBe("B/1@\na-b/1@\na/1@");
  });

  it("leaves out values that are not record arrays", () => {
    expect(listFingerprint(doc({ todos: [{ id: "a" }, 3], projects: "x" }))).toBe("");
  });
});

describe("purgeTodoList", () => {
  const now = Date.parse("2026-06-01T12:00:00.000Z");
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const DAY = 86_400_000;

  it.each<[string, Partial<R> & { deleted?: boolean }, boolean]>([
    ["deleted exactly 90 days ago is dropped", { deleted: true, updatedAt: ago(90 * DAY) }, false],
    ["deleted 89 days 23 hours ago stays", { deleted: true, updatedAt: ago(89 * DAY + 23 * 3_600_000) }, true],
    ["deleted one millisecond short of 90 days stays", { deleted: true, updatedAt: ago(90 * DAY - 1) }, true],
    ["a live record stays however old", { updatedAt: ago(4000 * DAY) }, true],
    ["a live record without a stamp stays", {}, true],
    ["a deleted record without a stamp is dropped", { deleted: true }, false],
    ["a deleted record with an unreadable stamp is dropped", { deleted: true, updatedAt: "garbage" }, false],
  ])("%s", (_, fields, kept) => {
    const d = doc({ labels: [{ id: "x", ...fields }] });
    expect(purgeTodoList(d, now).labels).toHaveLength(kept ? 1 : 0);
  });

  it("uses 90 days", () => {
    expect(PURGE_DAYS).toBe(90);
  });

  it("takes the entries of purged to-dos along, and only those", () => {
    const d = doc({
      todos: [{ id: "gone", deleted: true, updatedAt: ago(100 * DAY) }, { id: "dead", deleted: true, updatedAt: ago(DAY) }, { id: "live" }],
      entries: [
        { id: "e1", todoId: "gone" },
        { id: "e2", todoId: "dead" },
        { id: "e3", todoId: "live" },
        { id: "e4", todoId: "never-existed" },
        { id: "e5" },
        { id: "e6", todoId: 42 },
      ],
    });
    const purged = purgeTodoList(d, now);
    expect(purged.todos.map((t) => t.id)).toEqual(["dead", "live"]);
    expect(purged.entries?.map((e) => e.id)).toEqual(["e2", "e3", "e5", "e6"]);
  });

  it("keeps untouched collections and the document itself when nothing is old enough", () => {
    const d = doc({ todos: [{ id: "a", deleted: true, updatedAt: ago(DAY) }], labels: [{ id: "l", deleted: true }], theme: "x" });
    const purged = purgeTodoList(d, now);
    expect(purged.todos).toBe(d.todos);
    expect(purged.labels).toEqual([]);
    expect(purged.theme).toBe("x");
    const nothing = doc({ todos: [{ id: "a" }] });
    expect(purgeTodoList(nothing, now)).toBe(nothing);
  });

  it.each<[string, unknown]>([
    ["a number", now],
    ["an ISO text", new Date(now).toISOString()],
    ["a date", new Date(now)],
  ])("accepts now as %s", (_, at) => {
    const d = doc({ todos: [{ id: "a", deleted: true, updatedAt: ago(90 * DAY) }] });
    expect(purgeTodoList(d, at as number).todos).toEqual([]);
  });

  it("drops nothing when now cannot be read", () => {
    const d = doc({ todos: [{ id: "a", deleted: true, updatedAt: ago(400 * DAY) }] });
    expect(purgeTodoList(d, "not a time")).toBe(d);
  });

  it("defaults to the current time", () => {
    const d = doc({ todos: [{ id: "a", deleted: true, updatedAt: "2000-01-01T00:00:00.000Z" }, { id: "b", deleted: true, updatedAt: new Date().toISOString() }] });
    expect(purgeTodoList(d).todos.map((t) => t.id)).toEqual(["b"]);
  });
});

describe("markAllDeleted", () => {
  it("deletes live records of every collection and leaves deleted ones and other values alone", () => {
    const deadLabel = { id: "l2", deleted: true, updatedAt: T0 };
    const d = doc({
      todos: [{ id: "t", updatedAt: T0 }],
      labels: [{ id: "l1", name: "x", updatedAt: T0 }, deadLabel],
      sections: [deadLabel],
      extra: [{ id: "x" }],
      theme: "dark",
    });
    const at = "2026-05-05T05:05:05.005Z";
    const out = markAllDeleted(d, at);
    expect(out.todos).toEqual([{ id: "t", updatedAt: at, deleted: true }]);
    expect(out.todos[0]).not.toHaveProperty("deletedAt");
    expect(out.labels).toEqual([{ id: "l1", name: "x", updatedAt: at, deleted: true }, deadLabel]);
    expect(out.labels?.[1]).toBe(deadLabel);
    expect(out.sections).toBe(d.sections);
    expect(out.extra).toEqual([{ id: "x", deleted: true, updatedAt: at }]);
    expect(out.theme).toBe("dark");
  });
});
