import { describe, expect, it } from "vitest";
import { todo } from "../lib/todo-fixtures";
import type { BuiltInStatus, Todo, TodoList } from "../lib/todo-list";
import { asanaConnector } from "./asana";
import { fakeFetch, type Route } from "./fake-fetch";
import { jiraConnector, jiraKeyText } from "./jira";
import { createTrackerSync, type TrackerSyncDeps } from "./tracker-sync";
import { TrackerError, type Fetch, type TrackerConnector, type TrackerItem, type TrackerState } from "./tracker-types";

const NOW = "2026-06-02T10:00:00.000Z";

function harness(connector: TrackerConnector, options: { fetch?: Fetch; list?: TodoList; key?: string | null; name?: string | null } = {}) {
  let list: TodoList = options.list ?? { version: 1, todos: [], projects: [] };
  const states: TrackerState[] = [];
  const imported: Todo[][] = [];
  const secrets = new Map<string, string>();
  if (options.key) secrets.set(connector.app, options.key);
  let name: string | null = options.name === undefined ? "Me" : options.name;
  let transforms = 0;
  let n = 0;
  const deps: TrackerSyncDeps = {
    connector,
    list: () => list,
    transform: (change) => {
      transforms += 1;
      list = change(list);
    },
    onImported: (todos) => imported.push(todos),
    onState: (s) => states.push(s),
    getSecret: async (app) => secrets.get(app) ?? null,
    setSecret: async (app, value) => void secrets.set(app, value),
    deleteSecret: async (app) => void secrets.delete(app),
    readName: () => name,
    writeName: (value) => (name = value),
    loadFetch: async () => options.fetch ?? fakeFetch(),
    now: () => NOW,
    newId: () => `n${++n}`,
  };
  const sync = createTrackerSync(deps);
  return {
    sync,
    states,
    imported,
    secrets,
    get list() {
      return list;
    },
    set list(value: TodoList) {
      list = value;
    },
    get transforms() {
      return transforms;
    },
    get name() {
      return name;
    },
  };
}

function imported(id: string, remoteId: string, status: BuiltInStatus, known: BuiltInStatus, app: TrackerConnector["app"] = "asana"): Todo {
  const done = status === "done";
  return { ...todo(id, { done, completedAt: done ? NOW : null }), source: { app, id: remoteId, url: "u", status: known } };
}

/** A connector whose items and moves the test gives. */
function scripted(items: TrackerItem[], move: (id: string, status: BuiltInStatus) => Promise<boolean>, app: TrackerConnector["app"] = "asana"): TrackerConnector {
  return {
    ...asanaConnector,
    app,
    name: "Asana",
    assigned: async () => items,
    move: async (_key, _fetch, id, status) => move(id, status),
  };
}

const item = (id: string, status: BuiltInStatus = "todo"): TrackerItem => ({ id, title: id, note: null, url: "u", due: null, status });

describe("sync", () => {
  it("connects with the Jira details' token, imports, announces and pushes a completion once", async () => {
    const moves: string[] = [];
    const routes: Route[] = [
      (r) => (r.url.endsWith("/myself") ? { body: { displayName: "Ann" } } : undefined),
      (r) =>
        r.url.endsWith("/search/jql")
          ? { body: { issues: [{ id: "1", key: "ENG-1", fields: { summary: "One", status: { statusCategory: { key: "new" } } } }], isLast: true } }
          : undefined,
      (r) => (r.url.endsWith("/transitions") && r.method === "GET" ? { body: { transitions: [{ id: "5", to: { statusCategory: { key: "done" } } }] } } : undefined),
      (r) => (r.url.endsWith("/transitions") ? (moves.push(r.url), { status: 204 }) : undefined),
    ];
    const h = harness(jiraConnector, { fetch: fakeFetch(...routes), name: null });
    expect(h.sync.state()).toEqual({ kind: "off" });
    const key = jiraKeyText({ site: "acme", email: "ann@acme.test", token: "tok" });
    expect(await h.sync.connect(key)).toBeNull();
    expect(JSON.parse(h.secrets.get("jira")!)).toEqual({ site: "acme", email: "ann@acme.test", token: "tok" });
    expect(h.name).toBe("Ann");
    await h.sync.sync();
    expect(h.imported.map((list) => list.map((t) => t.source?.key))).toEqual([["ENG-1"]]);
    const [one] = h.list.todos;
    h.list = { ...h.list, todos: [{ ...one, done: true, completedAt: NOW }] };
    await h.sync.sync();
    expect(moves).toEqual(["https://acme.atlassian.net/rest/api/3/issue/1/transitions"]);
    expect(h.list.todos[0].source?.status).toBe("done");
    expect(h.states.at(-1)).toEqual({ kind: "ok", name: "Ann", at: NOW });
  });

  it("a missing key asks for the form again; another error does not", async () => {
    const h = harness(asanaConnector, { key: null });
    await h.sync.sync();
    expect(h.states.at(-1)).toEqual({ kind: "error", name: "Me", message: "The Asana key is missing. Connect again.", key: true });
    const odd = harness({ ...asanaConnector, assigned: async () => Promise.reject(new Error("x")) }, { key: "k" });
    await odd.sync.sync();
    expect(odd.states.at(-1)).toEqual({ kind: "error", name: "Me", message: "Asana couldn't be reached just now.", key: false });
  });

  it("records the pushes that went through before a later one failed", async () => {
    const list: TodoList = { version: 1, todos: [imported("a", "1", "done", "todo"), imported("b", "2", "done", "todo")], projects: [] };
    const connector = scripted([item("1"), item("2")], async (id) => {
      if (id === "2") throw new TrackerError("Couldn't reach Asana. Check your connection.");
      return true;
    });
    const h = harness(connector, { key: "k", list });
    await h.sync.sync();
    expect(h.list.todos.map((t) => t.source?.status)).toEqual(["done", "todo"]);
    expect(h.states.at(-1)).toMatchObject({ kind: "error", message: "Couldn't reach Asana. Check your connection." });
    // The next poll does not reopen the one the tracker took.
    const next = harness(scripted([item("1", "done"), item("2")], async () => true), { key: "k", list: h.list });
    await next.sync.sync();
    expect(next.list.todos.map((t) => t.done)).toEqual([true, true]);
  });

  it("a refused item (a 4xx of its own) stays pending and the others still go; the state shows it", async () => {
    const list: TodoList = {
      version: 1,
      todos: [imported("a", "1", "done", "todo"), imported("b", "2", "done", "todo"), imported("c", "3", "done", "todo")],
      projects: [],
    };
    const tried: string[] = [];
    const connector = scripted([item("1"), item("2"), item("3")], async (id) => {
      tried.push(id);
      if (id === "1") throw new TrackerError("Field 'resolution' is required.", false, 400);
      if (id === "2") return false; // no matching transition
      return true;
    });
    const h = harness(connector, { key: "k", list });
    await h.sync.sync();
    expect(tried).toEqual(["1", "2", "3"]);
    expect(h.list.todos.map((t) => t.source?.status)).toEqual(["todo", "todo", "done"]);
    expect(h.states.at(-1)).toEqual({ kind: "ok", name: "Me", at: NOW, pending: 2 });
  });

  it.each([401, 403, 429])("a %i during the pushes stops them", async (status) => {
    const list: TodoList = { version: 1, todos: [imported("a", "1", "done", "todo"), imported("b", "2", "done", "todo")], projects: [] };
    const tried: string[] = [];
    const connector = scripted([item("1"), item("2")], async (id) => {
      tried.push(id);
      throw new TrackerError("no", status === 429 ? false : true, status);
    });
    const h = harness(connector, { key: "k", list });
    await h.sync.sync();
    expect(tried).toEqual(["1"]);
    expect(h.states.at(-1)?.kind).toBe("error");
  });

  it("a sync that ends after a disconnect or a new connect sets no state and pushes nothing", async () => {
    for (const after of ["disconnect", "connect"] as const) {
      let release!: (items: TrackerItem[]) => void;
      const moves: string[] = [];
      const connector: TrackerConnector = {
        ...asanaConnector,
        viewer: async () => ({ name: "New" }),
        assigned: () => new Promise((resolve) => (release = resolve)),
        move: async (_k, _f, id) => (moves.push(id), true),
      };
      const list: TodoList = { version: 1, todos: [imported("a", "1", "done", "todo")], projects: [] };
      const h = harness(connector, { key: "k", list });
      const running = h.sync.sync();
      await Promise.resolve();
      if (after === "disconnect") await h.sync.disconnect();
      else await h.sync.connect("other");
      const stateAfter = h.sync.state();
      release([item("1"), item("9")]);
      await running;
      expect(h.sync.state(), after).toEqual(stateAfter);
      expect(moves, after).toEqual([]);
      expect(h.list, after).toBe(list);
    }
  });

  it("a second sync asked for during a running one runs exactly once after it", async () => {
    let calls = 0;
    let release!: () => void;
    const connector: TrackerConnector = {
      ...asanaConnector,
      assigned: () => {
        calls += 1;
        return calls === 1 ? new Promise((resolve) => (release = () => resolve([]))) : Promise.resolve([]);
      },
    };
    const h = harness(connector, { key: "k" });
    const first = h.sync.sync();
    await Promise.resolve();
    await Promise.resolve();
    void h.sync.sync();
    void h.sync.sync();
    release();
    await first;
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls).toBe(2);
  });

  it("a failed connect stores nothing and answers the connector's sentence", async () => {
    const h = harness(asanaConnector, { fetch: fakeFetch(() => ({ status: 401 })), name: null });
    expect(await h.sync.connect("bad")).toBe("Asana didn't accept that token.");
    expect(h.secrets.size).toBe(0);
    expect(h.name).toBeNull();
  });

  it("disconnecting keeps the imported to-dos", async () => {
    const list: TodoList = { version: 1, todos: [imported("a", "1", "todo", "todo")], projects: [] };
    const h = harness(asanaConnector, { key: "k", list });
    await h.sync.disconnect();
    expect(h.sync.state()).toEqual({ kind: "off" });
    expect(h.secrets.size).toBe(0);
    expect(h.name).toBeNull();
    expect(h.list).toBe(list);
  });
});
