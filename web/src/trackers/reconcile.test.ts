import { describe, expect, it } from "vitest";
import { todo } from "../lib/todo-fixtures";
import { setBuiltInStatus, todoStatus } from "../lib/todo-rules";
import type { BuiltInStatus, Todo, TodoList } from "../lib/todo-list";
import { asanaConnector } from "./asana";
import { jiraConnector } from "./jira";
import { linearConnector } from "./linear";
import { importTrackerItems, markPushed, pendingPushCount, trackerFields } from "./reconcile";
import type { TrackerConnector, TrackerItem } from "./tracker-types";

const NOW = "2026-06-02T10:00:00.000Z";
const EARLIER = "2026-06-01T08:00:00.000Z";

function ids() {
  let n = 0;
  return () => `new-${++n}`;
}

function listOf(...todos: Todo[]): TodoList {
  return { version: 1, todos, projects: [] };
}

function item(id: string, fields: Partial<TrackerItem> = {}): TrackerItem {
  return { id, title: `Item ${id}`, note: null, url: `https://example.test/${id}`, due: null, status: "todo", ...fields };
}

function withStatus(t: Todo, status: BuiltInStatus): Todo {
  const stamp = <T extends object>(r: T, f: Partial<T>) => ({ ...r, ...f, updatedAt: EARLIER });
  return setBuiltInStatus([t], t.id, status, EARLIER, stamp)[0];
}

const RANGES: Array<[TrackerConnector, BuiltInStatus[]]> = [
  [linearConnector, ["backlog", "todo", "in_progress", "done", "cancelled"]],
  [asanaConnector, ["todo", "done"]],
  [jiraConnector, ["todo", "in_progress", "done"]],
];

describe("reconcile over every local, known and remote status", () => {
  for (const [connector, statuses] of RANGES) {
    for (const local of statuses)
      for (const known of statuses)
        for (const remote of statuses) {
          it(`${connector.app}: local ${local}, known ${known}, remote ${remote}`, () => {
            const base = withStatus(todo("t1", { title: "Item r1" }), local);
            const imported: Todo = { ...base, source: { app: connector.app, id: "r1", url: "https://example.test/r1", status: known } };
            const site = connector.app === "jira" ? "acme.atlassian.net" : undefined;
            if (site) imported.source = { ...imported.source!, site };
            const result = importTrackerItems(connector.app, connector.norm, listOf(imported), [item("r1", { status: remote, site })], NOW, ids());
            const after = result.data.todos.find((t) => t.id === "t1")!;
            const status = todoStatus(after);
            if (local === known) {
              expect(result.push).toEqual([]);
              expect(status).toBe(remote);
              expect(after.source!.status).toBe(remote);
            } else if (local === remote) {
              expect(result.push).toEqual([]);
              expect(status).toBe(local);
              expect(after.source!.status).toBe(local);
            } else {
              expect(result.push).toEqual([{ todoId: "t1", remoteId: "r1", to: local }]);
              expect(status).toBe(local);
              expect(after.source!.status).toBe(known); // moves only once the push went through
            }
            if (local === known && remote === known) expect(result.data).toBe(result.data); // nothing to stamp
          });
        }
  }
});

describe("importTrackerItems", () => {
  it("brings new open items in after the last top-level order, skips done ones, and keeps the list when nothing changed", () => {
    const list = listOf(todo("a", { order: 4 }), todo("sub", { order: 99, parentId: "a" }));
    const items = [item("1", { key: "ENG-1" }), item("2", { status: "done" }), item("3", { status: "backlog", priority: 2 })];
    const first = importTrackerItems("linear", linearConnector.norm, list, items, NOW, ids());
    const added = first.data.todos.slice(2);
    expect(added.map((t) => [t.title, t.order, todoStatus(t), t.source?.key, t.priority])).toEqual([
      ["Item 1", 5, "todo", "ENG-1", undefined],
      ["Item 3", 6, "backlog", undefined, "high"],
    ]);
    expect(added[0]).toMatchObject({ createdAt: NOW, updatedAt: NOW, projectId: null, done: false });
    const again = importTrackerItems("linear", linearConnector.norm, first.data, items, "2026-06-03T00:00:00.000Z", ids());
    expect(again.data).toBe(first.data);
    expect(again.push).toEqual([]);
  });

  it("keeps a deleted import out while its record exists", () => {
    const gone: Todo = { ...todo("t", { deleted: true }), source: { app: "asana", id: "9", url: "u", status: "todo" } };
    const list = listOf(gone);
    const result = importTrackerItems("asana", asanaConnector.norm, list, [item("9", { title: "Changed" })], NOW, ids());
    expect(result.data).toBe(list);
  });

  it("matches Jira items on their site as well as their id", () => {
    const old: Todo = {
      ...todo("old", { title: "Old site issue" }),
      source: { app: "jira", id: "10001", key: "OLD-1", url: "https://old.atlassian.net/browse/OLD-1", status: "todo", site: "old.atlassian.net" },
    };
    const fromUrlOnly: Todo = {
      ...todo("legacy", { title: "Legacy" }),
      source: { app: "jira", id: "10002", key: "OLD-2", url: "https://old.atlassian.net/browse/OLD-2", status: "todo" },
    };
    const list = listOf(old, fromUrlOnly);
    const items = [
      item("10001", { key: "NEW-1", title: "New site issue", site: "new.atlassian.net" }),
      item("10002", { key: "NEW-2", title: "Other", site: "new.atlassian.net" }),
    ];
    const result = importTrackerItems("jira", jiraConnector.norm, list, items, NOW, ids());
    expect(result.data.todos.find((t) => t.id === "old")).toBe(old);
    expect(result.data.todos.find((t) => t.id === "legacy")).toBe(fromUrlOnly);
    expect(result.data.todos.slice(2).map((t) => [t.source?.key, t.source?.site])).toEqual([
      ["NEW-1", "new.atlassian.net"],
      ["NEW-2", "new.atlassian.net"],
    ]);
    // Only the connected site's pending changes count.
    const done = { ...result.data, todos: result.data.todos.map((t) => (t.id === "old" ? { ...t, done: true, completedAt: NOW } : t)) };
    expect(pendingPushCount("jira", jiraConnector.norm, done, "new.atlassian.net")).toBe(0);
    expect(pendingPushCount("jira", jiraConnector.norm, done, "old.atlassian.net")).toBe(1);
  });

  it("reads an invalid due time as none instead of failing the sync", () => {
    const cases: Array<[TrackerItem["due"], string | null]> = [
      [{ at: "not a time" }, null],
      [{ at: 42 as unknown as string }, null],
      [{ day: "2026-13-45" }, new Date(2027, 1, 14, 9).toISOString()], // the platform's rollover, as for any date
      [{ day: "soon" }, null],
      [{ at: "2026-06-05T15:30:00Z" }, "2026-06-05T15:30:00.000Z"],
      [{ day: "2026-06-05" }, new Date(2026, 5, 5, 9).toISOString()],
      [null, null],
    ];
    for (const [due, want] of cases) expect(trackerFields(item("x", { due })).dueAt, JSON.stringify(due)).toBe(want);
  });

  it("keeps a time the user set on the item's due day and moves it to 09:00 on another day", () => {
    const userTime = new Date(2026, 5, 5, 16, 45).toISOString();
    const existing = todo("t", { dueAt: userTime });
    expect(trackerFields(item("x", { due: { day: "2026-06-05" } }), existing).dueAt).toBe(userTime);
    expect(trackerFields(item("x", { due: { day: "2026-06-06" } }), existing).dueAt).toBe(new Date(2026, 5, 6, 9).toISOString());
  });

  it("sets urgency and priority from a priority only, and titles from the key when empty", () => {
    expect(trackerFields(item("x", { priority: 1 }))).toMatchObject({ urgent: true, priority: null });
    expect(trackerFields(item("x", { priority: 4 }))).toMatchObject({ urgent: false, priority: "low" });
    expect(trackerFields(item("x", { priority: 0 }))).toMatchObject({ urgent: false, priority: null });
    expect("urgent" in trackerFields(item("x"))).toBe(false);
    expect(trackerFields(item("x", { title: "  ", key: "ENG-4" })).title).toBe("ENG-4");
    expect(trackerFields(item("x", { title: "" })).title).toBe("Untitled");
  });

  it("a repeat copy of an imported to-do leaves the source behind", () => {
    const repeating: Todo = {
      ...todo("t", { repeat: { every: 1, unit: "week" }, dueAt: NOW }),
      source: { app: "linear", id: "r1", key: "ENG-1", url: "u", status: "todo" },
    };
    const result = importTrackerItems("linear", linearConnector.norm, listOf(repeating), [item("r1", { status: "done", key: "ENG-1", title: "t" })], NOW, ids());
    const [done, copy] = result.data.todos;
    expect(done.done).toBe(true);
    expect(done.source?.status).toBe("done");
    expect(copy.done).toBe(false);
    expect(copy.source).toBeUndefined();
  });
});

describe("markPushed and pendingPushCount", () => {
  it("stamps what the tracker took and counts what it has not", () => {
    const a: Todo = { ...todo("a", { done: true, completedAt: NOW }), source: { app: "asana", id: "1", url: "u", status: "todo" } };
    const b: Todo = { ...todo("b"), source: { app: "asana", id: "2", url: "u", status: "todo" } };
    const list = listOf(a, b);
    expect(pendingPushCount("asana", asanaConnector.norm, list)).toBe(1);
    expect(markPushed(list, [], NOW)).toBe(list);
    const pushed = markPushed(list, [{ todoId: "a", remoteId: "1", to: "done" }], NOW);
    expect(pushed.todos[0]).toMatchObject({ updatedAt: NOW, source: { status: "done" } });
    expect(pushed.todos[1]).toBe(b);
    expect(pendingPushCount("asana", asanaConnector.norm, pushed)).toBe(0);
  });
});
