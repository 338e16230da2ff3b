import { afterEach, describe, expect, it, vi } from "vitest";
import {
  emptyTodoList,
  newId,
  normaliseTodoList,
  nowIso,
  projectColour,
  projectPalette,
  repeatChoiceOf,
  repeatChoices,
  repeatLabel,
  stampRecord,
  type Repeat,
} from "./todo-list";
import { deepFreeze, todo } from "./todo-fixtures";

const UUID4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("emptyTodoList", () => {
  it("is exactly version, todos and projects, new each call", () => {
    const a = emptyTodoList();
    expect(a).toStrictEqual({ version: 1, todos: [], projects: [] });
    expect(Object.keys(a)).toEqual(["version", "todos", "projects"]);
    expect(emptyTodoList()).not.toBe(a);
    expect(emptyTodoList().todos).not.toBe(a.todos);
  });
});

describe("normaliseTodoList", () => {
  it.each([
    ["a document with another version and an extra key", { todos: [], projects: [], version: 7, extra: 1 }, { todos: [], projects: [], version: 1, extra: 1 }],
    ["a document without version", { todos: [], projects: [] }, { todos: [], projects: [], version: 1 }],
    ["no projects", { todos: [] }, null],
    ["todos not an array", { todos: {}, projects: [] }, null],
    ["an array", [], null],
    ["null", null, null],
    ["a text", '{"todos":[],"projects":[]}', null],
    ["a number", 3, null],
  ])("%s", (_, stored, expected) => {
    const input = deepFreeze(stored);
    expect(normaliseTodoList(input)).toStrictEqual(expected);
  });

  it("copies rather than changing what was read", () => {
    const stored = deepFreeze({ todos: [], projects: [], version: 3 });
    const doc = normaliseTodoList(stored);
    expect(doc).not.toBe(stored);
    expect(doc?.todos).toBe(stored.todos);
  });
});

describe("newId", () => {
  it("uses the platform generator where there is one", () => {
    const ids = new Set(Array.from({ length: 50 }, newId));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(UUID4);
  });

  it.each([
    ["random bytes but no UUID generator", { getRandomValues: (b: Uint8Array) => b.fill(0xff) }],
    ["random bytes of zero", { getRandomValues: (b: Uint8Array) => b.fill(0) }],
    ["no crypto at all", undefined],
  ])("builds a version-4 UUID from 16 bytes with %s", (_, crypto) => {
    vi.stubGlobal("crypto", crypto);
    for (let i = 0; i < 20; i++) expect(newId()).toMatch(UUID4);
  });

  it("sets the version and variant bits exactly", () => {
    vi.stubGlobal("crypto", { getRandomValues: (b: Uint8Array) => b.fill(0xff) });
    expect(newId()).toBe("ffffffff-ffff-4fff-bfff-ffffffffffff");
    vi.stubGlobal("crypto", { getRandomValues: (b: Uint8Array) => b.fill(0) });
    expect(newId()).toBe("00000000-0000-4000-8000-000000000000");
  });
});

describe("stampRecord", () => {
  it("copies, applies the fields, then stamps the time; the original stays", () => {
    vi.useFakeTimers({ now: new Date("2026-03-04T05:06:07.089Z") });
    const before = deepFreeze(todo("a", { updatedAt: "2020-01-01T00:00:00.000Z" }));
    const after = stampRecord(before, { title: "b", updatedAt: "ignored" });
    expect(after).not.toBe(before);
    expect(after).toStrictEqual({ ...before, title: "b", updatedAt: "2026-03-04T05:06:07.089Z" });
    expect(before.title).toBe("a");
    expect(nowIso()).toBe("2026-03-04T05:06:07.089Z");
  });
});

describe("palette", () => {
  it("has the 16 keys in order and a style variable per key", () => {
    expect(projectPalette.map((p) => p.key).join(" ")).toBe(
      "red orange peach yellow lime emerald teal cyan sky blue indigo violet purple fuchsia pink slate",
    );
    expect(projectPalette[11]).toEqual({ key: "violet", name: "Violet" });
    expect(projectColour("teal")).toBe("var(--project-teal)");
  });
});

describe("repeat choices", () => {
  it("are listed in display order", () => {
    expect(repeatChoices.map((c) => c.label)).toEqual(["Never", "Daily", "Weekly", "Every 2 weeks", "Monthly", "Yearly"]);
  });

  it.each<[Repeat | null | undefined, string, string]>([
    [null, "never", "Never"],
    [undefined, "never", "Never"],
    [{ every: 1, unit: "day" }, "daily", "Daily"],
    [{ every: 2, unit: "week" }, "fortnightly", "Every 2 weeks"],
    [{ every: 1, unit: "year" }, "yearly", "Yearly"],
    [{ every: 3, unit: "day" }, "never", "Never"],
    [{ every: 2, unit: "month" }, "never", "Never"],
  ])("%j is %s", (repeat, value, label) => {
    expect(repeatChoiceOf(repeat)).toBe(value);
    expect(repeatLabel(repeat)).toBe(label);
  });
});
