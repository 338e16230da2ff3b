import { describe, expect, it, vi } from "vitest";
import { deepFreeze, todo } from "../../lib/todo-fixtures";
import type { CustomStatus, Label, Project, Section, Todo } from "../../lib/todo-list";
import {
  buildOpenList,
  categoryOf,
  groupKeyOf,
  lookupOf,
  sortKeyOf,
  sortTodos,
  searchText,
  viewCounts,
  warmSearchTexts,
  type OpenListInput,
  type SortKey,
} from "./open-list-builder";

const project = (id: string, order: number, color = "red"): Project => ({ id, name: `P ${id}`, color, order });
const AT = (n: number) => `2026-03-0${n}T09:00:00.000Z`;
const ids = (list: readonly { id: string }[]) => list.map((t) => t.id);

function input(todos: Todo[], more: Partial<OpenListInput> = {}): OpenListInput {
  return deepFreeze({
    todos,
    projects: [],
    labels: [],
    sections: [],
    statuses: [],
    view: "__all",
    tab: "todo",
    query: "",
    sort: "manual",
    group: "none",
    isExpanded: () => true,
    ...more,
  } as OpenListInput);
}

const rowIds = (i: OpenListInput) => buildOpenList(i).rows.map((r) => `${r.todo.id}${r.depth ? "^" : ""}`);

describe("sortTodos", () => {
  const a = todo("a", { order: 0, dueAt: AT(3), priority: "low", startAt: null, estimate: 60, createdAt: AT(1), title: "item 10" });
  const b = todo("b", { order: 1, dueAt: null, priority: null, startAt: AT(2), estimate: null, createdAt: AT(3), title: "Item 9" });
  const c = todo("c", { order: 2, dueAt: AT(1), urgent: true, priority: "low", startAt: AT(1), estimate: 15, createdAt: AT(2), title: "émile" });
  const d = todo("d", { order: 3, dueAt: AT(3), priority: "high", startAt: null, estimate: 60, createdAt: AT(3), title: "Emile" });
  const e = todo("e", { order: 4, dueAt: null, priority: "medium", startAt: AT(2), estimate: 240, createdAt: AT(1), title: "apple" });
  const list = deepFreeze([a, b, c, d, e]);

  it.each<[SortKey, string[]]>([
    ["manual", ["a", "b", "c", "d", "e"]],
    // ties keep the incoming order; missing values last, in their order
    ["due", ["c", "a", "d", "b", "e"]],
    ["priority", ["c", "d", "e", "a", "b"]],
    ["start", ["c", "b", "e", "a", "d"]],
    ["estimate", ["c", "a", "d", "e", "b"]],
    ["created", ["b", "d", "c", "a", "e"]],
    // accents and case ignored, digit runs as numbers
    ["title", ["e", "c", "d", "b", "a"]],
  ])("by %s", (key, expected) => {
    expect(ids(sortTodos(list, key, "en-US"))).toEqual(expected);
  });

  it("puts a to-do without a creation time last when newest first", () => {
    const x = todo("x", { createdAt: undefined as unknown as string });
    const y = todo("y", { createdAt: AT(1) });
    expect(ids(sortTodos([x, y], "created"))).toEqual(["y", "x"]);
  });

  it("keeps sub-tasks right behind their parent without ranking them", () => {
    const p = todo("p", { order: 0, dueAt: AT(5) });
    const s1 = todo("s1", { order: 1, parentId: "p", dueAt: AT(1) });
    const q = todo("q", { order: 2, dueAt: AT(2) });
    expect(ids(sortTodos([p, s1, q], "due"))).toEqual(["q", "p", "s1"]);
  });
});

describe("settings values", () => {
  it.each([
    ["due", "due"],
    ["title", "title"],
    ["bogus", "manual"],
    [null, "manual"],
  ])("sort %s reads as %s", (value, expected) => expect(sortKeyOf(value)).toBe(expected));
  it.each([
    ["project", "project"],
    ["status", "status"],
    ["none", "none"],
    ["x", "none"],
    [null, "none"],
  ])("group %s reads as %s", (value, expected) => expect(groupKeyOf(value)).toBe(expected));
});

describe("categories", () => {
  const inReview = { at: AT(1), url: null };
  const parked = { is: "backlog" as const, at: AT(2) };
  it.each<[string, Todo[], string, string]>([
    ["plain", [todo("a")], "a", "todo"],
    ["in review", [todo("a", { review: inReview })], "a", "review"],
    ["parent in review", [todo("p", { review: inReview }), todo("a", { parentId: "p" })], "a", "review"],
    ["backlog", [todo("a", { phase: parked })], "a", "backlog"],
    ["parent in backlog", [todo("p", { phase: parked }), todo("a", { parentId: "p" })], "a", "backlog"],
    ["review under a parked parent", [todo("p", { phase: parked }), todo("a", { parentId: "p", review: inReview })], "a", "review"],
    ["deleted parent counts for nothing", [todo("p", { phase: parked, deleted: true }), todo("a", { parentId: "p" })], "a", "todo"],
  ])("%s", (_, todos, id, expected) => {
    expect(categoryOf(lookupOf(todos), todos.find((t) => t.id === id)!)).toBe(expected);
  });
});

describe("buildOpenList: filters", () => {
  const parked = { is: "backlog" as const, at: AT(2) };
  const list = [
    todo("a", { order: 0, projectId: "p1" }),
    todo("b", { order: 1 }),
    todo("c", { order: 2, projectId: "p1", phase: parked }),
    todo("d", { order: 3, review: { at: AT(1), url: null } }),
    todo("e", { order: 4, done: true }),
    todo("f", { order: 5, deleted: true }),
  ];

  it.each<[string, Partial<OpenListInput>, string[]]>([
    ["all, tab todo: backlog left out, review last", {}, ["a", "b", "d"]],
    ["unfiled", { view: "__unfiled" }, ["b", "d"]],
    ["project", { view: "p1" }, ["a"]],
    ["tab backlog", { tab: "backlog" }, ["c"]],
    ["tab review", { tab: "review" }, ["d"]],
    ["no tabs layout: everything open, in order", { tab: null }, ["a", "b", "c", "d"]],
  ])("%s", (_, more, expected) => {
    expect(rowIds(input(list, more))).toEqual(expected);
  });

  it("a search, another view and a changed list each start from the list as it is now", () => {
    expect(rowIds(input(list, { query: "zzz" }))).toEqual([]);
    expect(rowIds(input(list, { view: "p1" }))).toEqual(["a"]);
    const changed = [...list.slice(1), todo("g", { order: 6, projectId: "p1" })];
    expect(rowIds(input(changed, { view: "p1" }))).toEqual(["g"]);
    expect(rowIds(input(list))).toEqual(["a", "b", "d"]);
  });
});

describe("buildOpenList: search", () => {
  const labels: Label[] = [{ id: "l1", name: "Errands", color: "red", order: 0 }];
  const projects = [{ ...project("p1", 0), name: "Garden" }];
  const list = [
    todo("title", { order: 0, title: "Buy MILK" }),
    todo("note", { order: 1, note: "remember the milk" }),
    todo("att-name", { order: 2, attachments: [{ id: "x", url: "https://a.example/x", name: "milk.pdf", addedAt: AT(1) }] }),
    todo("att-url", { order: 3, attachments: [{ id: "y", url: "https://milk.example/", name: null, addedAt: AT(1) }] }),
    todo("label", { order: 4, labels: ["l1"] }),
    todo("project", { order: 5, projectId: "p1" }),
    todo("none", { order: 6, title: "Other" }),
    todo("sub", { order: 7, parentId: "title", title: "milk sub" }),
  ];

  it.each<[string, string[]]>([
    ["  Milk ", ["title", "note", "att-name", "att-url", "sub"]],
    ["pdf https", ["att-name"]],
    ["errands", ["label"]],
    ["garden", ["project"]],
    ["zzz", []],
  ])("%j finds every match as a top-level row", (query, expected) => {
    expect(rowIds(input(list, { query, labels, projects }))).toEqual(expected);
  });

  it("finds the same to-dos by the new names once a label or project is renamed", () => {
    expect(rowIds(input(list, { query: "chores", labels, projects }))).toEqual([]);
    const renamed = [{ ...labels[0], name: "Chores" }];
    expect(rowIds(input(list, { query: "chores", labels: renamed, projects }))).toEqual(["label"]);
    expect(rowIds(input(list, { query: "yard", labels, projects: [{ ...projects[0], name: "Yard" }] }))).toEqual(["project"]);
  });

  it("shows no headings while searching, even when grouped", () => {
    const built = buildOpenList(input(list, { query: "milk", group: "status", sort: "title" }));
    expect(built.groups).toEqual([]);
    expect(built.rows.map((r) => r.todo.id)).toEqual(["title", "note", "att-name", "att-url", "sub"]);
  });
});

describe("buildOpenList: sort and group only in the todo tab without a search", () => {
  const list = [todo("a", { order: 0, dueAt: null }), todo("b", { order: 1, dueAt: AT(1) })];
  it.each<[string, Partial<OpenListInput>, string[], boolean]>([
    ["todo tab sorts", { sort: "due" }, ["b", "a"], true],
    ["other layouts keep my order", { sort: "due", tab: null }, ["a", "b"], false],
    ["search keeps my order", { sort: "due", query: "a" }, ["a"], true],
    ["manual sort does not lock", {}, ["a", "b"], false],
  ])("%s", (_, more, expected, lock) => {
    const built = buildOpenList(input(list, more));
    expect(built.rows.map((r) => r.todo.id)).toEqual(expected);
    expect(built.lockOrder).toBe(lock);
  });

  it("outside the tabs layout there are no headings and no In review group", () => {
    const built = buildOpenList(
      input([todo("a"), todo("r", { order: 1, review: { at: AT(1), url: null } })], { tab: null, group: "status" }),
    );
    expect(built.groups).toEqual([]);
    expect(built.rows.map((r) => r.todo.id)).toEqual(["a", "r"]);
  });
});

describe("buildOpenList: nesting", () => {
  const list = [
    todo("p", { order: 0 }),
    todo("s2", { order: 2, parentId: "p" }),
    todo("s1", { order: 1, parentId: "p" }),
    todo("q", { order: 3 }),
  ];
  it("lists sub-tasks under an expanded parent and hides them under a collapsed one", () => {
    expect(rowIds(input(list))).toEqual(["p", "s1^", "s2^", "q"]);
    expect(rowIds(input(list, { isExpanded: () => false }))).toEqual(["p", "q"]);
  });
});

describe("buildOpenList: groups", () => {
  const statuses: CustomStatus[] = [
    { id: "w", name: "Waiting", like: "todo", order: 0 },
    { id: "bk", name: "Blocked", like: "in_progress", order: 1 },
  ];
  const progress = { is: "in_progress" as const, at: AT(2) };

  it("groups by status: in-progress picks, then to-do picks, empty ones left out, In review last", () => {
    const list = [
      todo("t1", { order: 0 }),
      todo("ip", { order: 1, phase: progress }),
      todo("wt", { order: 2, step: { id: "w", at: AT(3) } }),
      todo("sub", { order: 3, parentId: "ip" }),
      todo("rv", { order: 4, review: { at: AT(1), url: null } }),
      todo("t2", { order: 5 }),
    ];
    const built = buildOpenList(input(list, { group: "status", statuses }));
    expect(built.rows.map((r) => r.todo.id)).toEqual(["ip", "sub", "t1", "t2", "wt", "rv"]);
    expect(built.groups).toEqual([
      { index: 0, label: "In progress", count: 1 },
      { index: 2, label: "To do", count: 2 },
      { index: 4, label: "Waiting", count: 1 },
      { index: 5, label: "In review", count: 1 },
    ]);
  });

  it("groups by project in All tasks with colours, then No project", () => {
    const projects = [project("p2", 0, "teal"), project("p1", 1, "red"), project("p3", 2)];
    const list = [
      todo("a", { order: 0, projectId: "p1" }),
      todo("b", { order: 1 }),
      todo("c", { order: 2, projectId: "p2" }),
      todo("gone", { order: 3, projectId: "deleted-project" }),
    ];
    const built = buildOpenList(input(list, { group: "project", projects }));
    expect(built.rows.map((r) => r.todo.id)).toEqual(["c", "a", "b", "gone"]);
    expect(built.groups).toEqual([
      { index: 0, label: "P p2", color: "var(--project-teal)", count: 1 },
      { index: 1, label: "P p1", color: "var(--project-red)", count: 1 },
      { index: 2, label: "No project", count: 2 },
    ]);
  });

  it("project grouping counts as none in a project view, and comes back in All tasks", () => {
    const projects = [project("p1", 0)];
    const list = [todo("a", { projectId: "p1" })];
    expect(buildOpenList(input(list, { group: "project", projects, view: "p1" })).groups).toEqual([]);
    expect(buildOpenList(input(list, { group: "project", projects })).groups).toHaveLength(1);
  });

  it("shows a project's sections in order, empty ones too, after the rows without one", () => {
    const projects = [project("p1", 0), project("p2", 1)];
    const sections: Section[] = [
      { id: "s2", projectId: "p1", name: "Later", order: 1 },
      { id: "s1", projectId: "p1", name: "Now", order: 0 },
      { id: "other", projectId: "p2", name: "Elsewhere", order: 0 },
    ].sort((x, y) => x.order - y.order);
    const list = [
      todo("a", { order: 0, projectId: "p1", sectionId: "s2" }),
      todo("b", { order: 1, projectId: "p1" }),
      todo("c", { order: 2, projectId: "p1", sectionId: "other" }),
      todo("sub", { order: 3, projectId: "p1", parentId: "a", sectionId: null }),
    ];
    const built = buildOpenList(input(list, { view: "p1", projects, sections }));
    expect(built.rows.map((r) => r.todo.id)).toEqual(["b", "c", "a", "sub"]);
    expect(built.groups).toEqual([
      { index: 2, label: "Now", count: 0, sectionId: "s1" },
      { index: 2, label: "Later", count: 1, sectionId: "s2" },
    ]);
  });

  it("puts an empty last section after the last row", () => {
    const projects = [project("p1", 0)];
    const sections: Section[] = [{ id: "s1", projectId: "p1", name: "Now", order: 0 }];
    const built = buildOpenList(input([todo("a", { projectId: "p1" })], { view: "p1", projects, sections }));
    expect(built.groups).toEqual([{ index: 1, label: "Now", count: 0, sectionId: "s1" }]);
  });
});

describe("buildOpenList: added rows", () => {
  it("merges added records by order when they pass the view and tab", () => {
    const list = [todo("a", { order: 0 }), todo("c", { order: 2 })];
    const added = [todo("b", { order: 1, done: true }), todo("x", { order: 3, projectId: "p9" })];
    expect(rowIds(input(list, { added, view: "__unfiled" }))).toEqual(["a", "b", "c"]);
  });
});

describe("viewCounts", () => {
  it("counts open to-dos outside the backlog, per view, and each project's progress", () => {
    const parked = { is: "backlog" as const, at: AT(2) };
    const counts = viewCounts([
      todo("a", { projectId: "p1" }),
      todo("b", { projectId: "p1", done: true }),
      todo("c", { projectId: "p1", phase: parked }),
      todo("c1", { projectId: "p1", parentId: "c" }),
      todo("d"),
      todo("e", { deleted: true }),
      todo("r", { review: { at: AT(1), url: null } }),
    ]);
    expect(counts.all).toBe(3);
    expect(counts.unfiled).toBe(2);
    expect(counts.open.get("p1")).toBe(1);
    expect(counts.progress.get("p1")).toEqual({ done: 1, total: 4 });
  });
});

describe("warming the search texts", () => {
  // The texts are kept for the very lists of labels and projects they were made with.
  const noLabels: Label[] = [];
  const noProjects: Project[] = [];
  // A to-do that counts how often its text is read.
  const counted = (title: string) => {
    const reads = { n: 0 };
    const item = { ...todo(title) };
    Object.defineProperty(item, "title", { get: () => (reads.n++, title), enumerable: true });
    return { item, reads };
  };

  it("builds each text once after a pause, in slices, so a search then reads none", () => {
    vi.useFakeTimers();
    try {
      const all = Array.from({ length: 300 }, (_, i) => counted(`Task ${i}`));
      warmSearchTexts(all.map((a) => a.item), noLabels, noProjects);
      expect(all.every((a) => a.reads.n === 0)).toBe(true);
      vi.runAllTimers();
      expect(all.every((a) => a.reads.n === 1)).toBe(true);
      expect(searchText(all[7].item, noLabels, noProjects)).toBe("task 7\n");
      expect(all[7].reads.n).toBe(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it("leaves out what a search never reads: done and deleted to-dos", () => {
    vi.useFakeTimers();
    try {
      const [open, done, gone] = [counted("Open"), counted("Done"), counted("Gone")];
      Object.assign(done.item, { done: true });
      Object.assign(gone.item, { deleted: true });
      warmSearchTexts([open.item, done.item, gone.item], noLabels, noProjects);
      vi.runAllTimers();
      expect([open.reads.n, done.reads.n, gone.reads.n]).toEqual([1, 0, 0]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("stops when told, and a new list of labels is read again", () => {
    vi.useFakeTimers();
    try {
      const one = counted("Call the bank");
      const stop = warmSearchTexts([one.item], noLabels, noProjects);
      stop();
      vi.runAllTimers();
      expect(one.reads.n).toBe(0);
      warmSearchTexts([one.item], noLabels, noProjects);
      vi.runAllTimers();
      searchText(one.item, noLabels, noProjects);
      expect(one.reads.n).toBe(1);
      searchText(one.item, [], noProjects);
      expect(one.reads.n).toBe(2);
    } finally {
      vi.useRealTimers();
    }
  });
});
