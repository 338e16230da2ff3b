import { describe, expect, it } from "vitest";
import { byId, deepFreeze, todo } from "../lib/todo-fixtures";
import type { Label, Project, Todo, TodoList } from "../lib/todo-list";
import { todoStatus } from "../lib/todo-rules";
import { isOfferedTool, toolDefinitions } from "./tool-definitions";
import { ToolError, ensureLabels, nextDueInZone, toolExecutors, tomorrowAtNine, type ToolContext } from "./tools";

const NY = "America/New_York";
const NOW = "2026-10-28T16:00:00.000Z"; // 12:00 in New York

function context(now = NOW): ToolContext {
  let n = 0;
  return { now, tz: NY, newId: () => `new${n++}` };
}

function doc(todos: Todo[], projects: Partial<Project>[] = [], labels: Partial<Label>[] = []): TodoList {
  return deepFreeze({
    version: 1,
    todos,
    projects: projects.map((p, i) => ({ id: `p${i}`, name: `P${i}`, color: "sky", order: i, ...p })) as Project[],
    labels: labels.map((l, i) => ({ id: `l${i}`, name: `L${i}`, color: "teal", order: i, ...l })) as Label[],
  });
}

type Tool = keyof typeof toolExecutors;

function run(tool: Tool, list: TodoList, input: unknown, ctx = context()): TodoList {
  return toolExecutors[tool](list, input as Record<string, unknown>, ctx);
}

function refusal(tool: Tool, list: TodoList, input: unknown): string {
  try {
    run(tool, list, input);
  } catch (error) {
    if (error instanceof ToolError) return error.message;
    throw error;
  }
  throw new Error("no refusal");
}

describe("the definitions", () => {
  it("offer the five tools with closed schemas, the zone in the due help", () => {
    const defs = toolDefinitions(NY);
    expect(defs.map((d) => d.name)).toEqual(["add_task", "update_task", "complete_task", "delete_task", "create_project"]);
    for (const d of defs) {
      expect(d.inputSchema.type).toBe("object");
      expect(d.inputSchema.additionalProperties).toBe(false);
    }
    const add = defs[0].inputSchema;
    expect(add.required).toEqual(["title"]);
    expect(add.properties.due.description).toBe(
      "When to remind. Local date-time in America/New_York, like 2026-10-28T15:00, or a date like 2026-10-28 (which means 9:00 AM).",
    );
    expect(add.properties.subtasks).toEqual({ type: "array", items: { type: "string" }, description: "Sub-task titles to create under the new task, in order." });
    expect(defs[1].inputSchema.properties.repeat.description).toBe('"never" stops it repeating.');
    expect(defs[1].inputSchema.properties.status.enum).toEqual(["backlog", "todo", "in_progress", "in_review", "cancelled"]);
    expect(defs[3].annotations).toEqual({ readOnlyHint: false, destructiveHint: true, idempotentHint: true });
    expect(isOfferedTool("delete_task")).toBe(true);
    expect(isOfferedTool("list_tasks")).toBe(false);
  });
});

describe("add_task", () => {
  it("adds a to-do at the top with the request's time", () => {
    const list = doc([todo("a", { order: 3 }), todo("b", { order: -2, deleted: true })], [{ name: "Work" }]);
    const next = run("add_task", list, { title: " Book the venue ", project: "work", priority: "high", note: " n ", due: "2026-10-30T15:00" });
    expect(next.todos[0]).toEqual({
      id: "new0",
      title: "Book the venue",
      projectId: "p0",
      parentId: null,
      urgent: false,
      priority: "high",
      dueAt: "2026-10-30T19:00:00.000Z",
      repeat: null,
      note: "n",
      done: false,
      completedAt: null,
      order: -3,
      createdAt: NOW,
      updatedAt: NOW,
    });
    expect(next.todos.slice(1)).toEqual(list.todos);
  });

  it("repeating without a due is due tomorrow at 09:00 in the request's zone", () => {
    const next = run("add_task", doc([]), { title: "Water plants", repeat: "weekly" });
    expect(next.todos[0].repeat).toEqual({ every: 1, unit: "week" });
    expect(next.todos[0].dueAt).toBe("2026-10-29T13:00:00.000Z");
  });

  it("urgent from the flag, a sub-task under its parent in the parent's project", () => {
    const list = doc([todo("p", { projectId: "p0" }), todo("s", { parentId: "p", order: 4 })], [{}]);
    const next = run("add_task", list, { title: "Step", parent_id: "p", urgent: true, project: "none" });
    expect(next.todos[0]).toMatchObject({ parentId: "p", projectId: "p0", order: 5, urgent: true, priority: null });
  });

  it("adds sub-tasks in order under the new to-do", () => {
    const next = run("add_task", doc([todo("a")], [{}]), { title: "Plan", project: "P0", subtasks: [" One ", "", 3, "Two"] });
    expect(next.todos.map((t) => [t.id, t.parentId, t.order])).toEqual([
      ["new0", null, -1],
      ["new1", "new0", 0],
      ["new2", "new0", 1],
      ["a", null, 0],
    ]);
    expect(next.todos[1]).toEqual({
      id: "new1", title: "One", projectId: "p0", parentId: "new0", urgent: false, dueAt: null,
      done: false, completedAt: null, order: 0, createdAt: NOW, updatedAt: NOW,
    });
  });

  it("makes missing labels with the palette's next colours and uses existing ones", () => {
    const next = run("add_task", doc([], [], [{ name: "Bug" }]), { title: "T", labels: ["bug", "Design", "design", "Later"] });
    expect(next.todos[0].labels).toEqual(["l0", "new1", "new2"]);
    expect(next.labels?.slice(1)).toEqual([
      { id: "new1", name: "Design", color: "peach", order: 1, updatedAt: NOW },
      { id: "new2", name: "Later", color: "blue", order: 2, updatedAt: NOW },
    ]);
  });

  it("starts in the status given, with its review link", () => {
    const next = run("add_task", doc([]), { title: "Deck", status: "in_review", review_link: "example.com/deck" });
    expect(next.todos[0].review).toEqual({ at: NOW, url: "https://example.com/deck" });
    expect(todoStatus(next.todos[0])).toBe("in_review");
  });

  it.each<[string, unknown, string]>([
    ["sub-tasks together with a parent", { title: "T", parent_id: "p", subtasks: ["x"] },
      "A sub-task can't have sub-tasks of its own — leave out `subtasks` or `parent_id`."],
    ["a parent that is itself a sub-task", { title: "T", parent_id: "s" },
      '"Sub" is itself a sub-task, and sub-tasks go one level deep. Add it under "Parent" (id p) instead.'],
    ["a missing parent", { title: "T", parent_id: "zz" }, 'No task with id "zz". Use an id from the open tasks list.'],
    ["no title", { project: "none" }, "A task needs a title."],
    ["a bad status", { title: "T", status: "waiting" }, "`status` is one of: backlog, todo, in_progress, in_review, cancelled."],
  ])("refuses %s", (_, input, message) => {
    const list = doc([todo("p", { title: "Parent" }), todo("s", { title: "Sub", parentId: "p" })]);
    expect(refusal("add_task", list, input)).toBe(message);
  });
});

describe("update_task", () => {
  it("changes only the fields given, stamped with the request time", () => {
    const list = doc([todo("a", { title: "Old", priority: "low" }), todo("b")]);
    const next = run("update_task", list, { id: "a", title: "New", priority: "urgent", note: "", due: "2026-11-02" });
    expect(next.todos[0]).toMatchObject({ title: "New", urgent: true, priority: "low", note: null, dueAt: "2026-11-02T14:00:00.000Z", updatedAt: NOW });
    expect(next.todos[1]).toBe(list.todos[1]);
  });

  it("an empty due on a repeating to-do clears the due and the repeat", () => {
    const list = doc([todo("a", { dueAt: "2026-10-30T13:00:00.000Z", repeat: { every: 1, unit: "day" } })]);
    expect(run("update_task", list, { id: "a", due: "" }).todos[0]).toMatchObject({ dueAt: null, repeat: null });
  });

  it("a repeat on a to-do without a due makes it due tomorrow at 09:00", () => {
    const next = run("update_task", doc([todo("a")]), { id: "a", repeat: "monthly" });
    expect(next.todos[0]).toMatchObject({ repeat: { every: 1, unit: "month" }, dueAt: "2026-10-29T13:00:00.000Z" });
  });

  it("a review link alone, shaped like a host and path, puts it in review", () => {
    const next = run("update_task", doc([todo("a")]), { id: "a", review_link: "figma.com/file/x" });
    expect(next.todos[0].review).toEqual({ at: NOW, url: "https://figma.com/file/x" });
    expect(todoStatus(next.todos[0])).toBe("in_review");
  });

  it("back from review is in progress", () => {
    const list = doc([todo("a", { review: { at: "2026-10-01T00:00:00.000Z", url: null } })]);
    const next = run("update_task", list, { id: "a", in_review: false });
    expect(todoStatus(next.todos[0])).toBe("in_progress");
  });

  it.each<[string, Record<string, unknown>]>([
    ["the same title and status", { title: "Same", status: "todo" }],
    ["the same due and priority", { due: "2026-10-30T09:00", priority: "none" }],
    ["nulls, which mean not given", { title: null, due: null, project: null }],
    ["a label that is already on it", { add_labels: ["L0"] }],
    ["a label to take off that isn't there", { remove_labels: ["Nope"] }],
  ])("leaves the list untouched for %s", (_, input) => {
    const list = doc([todo("a", { title: "Same", dueAt: "2026-10-30T13:00:00.000Z", labels: ["l0"] })], [], [{}]);
    expect(run("update_task", list, { id: "a", ...input })).toBe(list);
  });

  it("adds and takes off labels, making new ones", () => {
    const list = doc([todo("a", { labels: ["l0", "dead", "l1"] })], [], [{ name: "Bug" }, { name: "Design" }]);
    const next = run("update_task", list, { id: "a", add_labels: ["Waiting on client", "bug"], remove_labels: ["design", "l9"] });
    expect(next.todos[0].labels).toEqual(["l0", "new0"]);
    expect(next.labels?.map((l) => l.name)).toEqual(["Bug", "Design", "Waiting on client"]);
  });

  it("moves a sub-task to another project out of its parent, a parent with its sub-tasks", () => {
    const list = doc([todo("p", { projectId: "p0" }), todo("s", { parentId: "p", projectId: "p0" })], [{ name: "A" }, { name: "B" }]);
    const sub = run("update_task", list, { id: "s", project: "B" });
    expect(byId(sub.todos, "s")).toMatchObject({ projectId: "p1", parentId: null });
    expect(byId(sub.todos, "p")).toBe(list.todos[0]);
    const parent = run("update_task", list, { id: "p", project: "b" });
    expect(parent.todos.map((t) => t.projectId)).toEqual(["p1", "p1"]);
  });
});

describe("complete_task", () => {
  it("completing a weekly to-do late gives the copy the first weekly step after now, in the zone", () => {
    // Due 2026-10-29 09:00 New York (summer time); done 2026-11-12 10:00 New York (winter time).
    const list = doc([todo("w", { dueAt: "2026-10-29T13:00:00.000Z", repeat: { every: 1, unit: "week" } })]);
    const next = run("complete_task", list, { id: "w" }, context("2026-11-12T15:00:00.000Z"));
    expect(next.todos[0]).toMatchObject({ done: true, completedAt: "2026-11-12T15:00:00.000Z" });
    expect(next.todos[1]).toMatchObject({ done: false, dueAt: "2026-11-19T14:00:00.000Z", repeat: { every: 1, unit: "week" } });
  });

  it("finishes the open sub-tasks too", () => {
    const list = doc([todo("p"), todo("s", { parentId: "p" }), todo("t", { parentId: "p", done: true, completedAt: "2026-01-02T00:00:00.000Z" })]);
    const next = run("complete_task", list, { id: "p" });
    expect(next.todos.map((t) => t.completedAt)).toEqual([NOW, NOW, "2026-01-02T00:00:00.000Z"]);
  });

  it("done: false on an open to-do changes nothing; on a done one it reopens it alone", () => {
    const open = doc([todo("a")]);
    expect(run("complete_task", open, { id: "a", done: false })).toBe(open);
    const done = doc([todo("a", { done: true, completedAt: NOW })]);
    expect(run("complete_task", done, { id: "a", done: false }).todos[0]).toMatchObject({ done: false, completedAt: null });
    expect(run("complete_task", done, { id: "a" })).toBe(done);
  });
});

describe("delete_task and create_project", () => {
  it("deletes a to-do with its live sub-tasks at the request time", () => {
    const list = doc([todo("p"), todo("s", { parentId: "p" }), todo("x")]);
    const next = run("delete_task", list, { id: "p" });
    expect(next.todos.map((t) => [t.deleted ?? false, t.deletedAt ?? null])).toEqual([[true, NOW], [true, NOW], [false, null]]);
  });

  it("the third live project takes yellow; its order counts deleted ones", () => {
    const list = doc([], [{ name: "A" }, { name: "B", deleted: true }, { name: "C" }]);
    const next = run("create_project", list, { name: " Garden ", description: " Plants " });
    expect(next.projects[3]).toEqual({ id: "new0", name: "Garden", description: "Plants", color: "yellow", order: 3, updatedAt: NOW });
  });

  it("takes a colour in any case", () => {
    expect(run("create_project", doc([]), { name: "G", color: " Teal " }).projects[0].color).toBe("teal");
  });

  it.each<[string, unknown, string]>([
    ["a name taken", { name: "work" }, 'There\'s already a project called "work".'],
    ["no name", { name: "  " }, "A project needs a name."],
    ["a name that is a list", { name: ["x"] }, "A project needs a name."],
    ["an unknown colour", { name: "G", color: "beige" },
      "`color` is one of: red, orange, peach, yellow, lime, emerald, teal, cyan, sky, blue, indigo, violet, purple, fuchsia, pink, slate."],
  ])("refuses %s", (_, input, message) => {
    expect(refusal("create_project", doc([], [{ name: "Work" }]), input)).toBe(message);
  });
});

describe("odd model output", () => {
  it.each<[string, unknown]>([
    ["null", null],
    ["a list", [{ id: "a" }]],
    ["a text", '{"id":"a"}'],
    ["a number", 3],
  ])("a call given %s fails as a whole with a plain message", (_, input) => {
    for (const tool of Object.keys(toolExecutors) as Tool[]) {
      expect(refusal(tool, doc([todo("a")]), input)).toBe("That change came without its details.");
    }
  });

  it.each<[Tool, Record<string, unknown>, string]>([
    ["add_task", { title: "T", due: 5 }, "`due` must be a string like 2026-10-28T15:00."],
    ["add_task", { title: "T", labels: "Bug" }, "`labels` is a list of label names."],
    ["add_task", { title: "T", priority: { level: 1 } }, "`priority` is one of: urgent, high, medium, low, none."],
    ["add_task", { title: "T", project: 4 }, "Name a project."],
    ["update_task", { id: ["a"] }, 'No task with id "["a"]". Use an id from the open tasks list.'],
    ["update_task", { id: "a", repeat: 7 }, "`repeat` is one of: never, daily, weekly, fortnightly, monthly, yearly."],
    ["update_task", { id: "a", add_labels: { x: 1 } }, "`add_labels` is a list of label names."],
    ["update_task", { id: "a", title: false }, "A task needs a title."],
    ["complete_task", { id: 12 }, 'No task with id "12". Use an id from the open tasks list.'],
  ])("%s answers a wrong type with its own text: %j", (tool, input, message) => {
    expect(refusal(tool, doc([todo("a")]), input)).toBe(message);
  });

  it("reads arguments of other types loosely where they only switch something on", () => {
    const next = run("add_task", doc([]), { title: "T", urgent: "yes", note: 5, subtasks: "x" });
    expect(next.todos).toHaveLength(1);
    expect(next.todos[0]).toMatchObject({ urgent: false, note: null });
  });
});

describe("zone helpers", () => {
  it("tomorrow at nine across New York's autumn change", () => {
    expect(tomorrowAtNine({ now: "2026-10-31T16:00:00.000Z", tz: NY })).toBe("2026-11-01T14:00:00.000Z");
  });

  it.each<[string, string, { every: number; unit: "day" | "week" | "month" | "year" }, string, string]>([
    ["monthly from 31 January keeps the day where it can", "2026-01-31T14:00:00.000Z", { every: 1, unit: "month" }, "2026-02-10T00:00:00.000Z", "2026-02-28T14:00:00.000Z"],
    ["daily keeps 09:00 across the spring change", "2026-03-07T14:00:00.000Z", { every: 1, unit: "day" }, "2026-03-07T15:00:00.000Z", "2026-03-08T13:00:00.000Z"],
    ["yearly", "2025-06-01T13:00:00.000Z", { every: 1, unit: "year" }, NOW, "2027-06-01T13:00:00.000Z"],
  ])("%s", (_, due, repeat, now, next) => {
    expect(nextDueInZone(due, repeat, { now, tz: NY })).toBe(next);
  });

  it("keeps the old due after 600 steps without reaching now", () => {
    expect(nextDueInZone("2020-01-01T14:00:00.000Z", { every: 1, unit: "day" }, { now: NOW, tz: NY })).toBe("2020-01-01T14:00:00.000Z");
  });

  it("ensureLabels gives the ids in the order of the names and the names it made", () => {
    const list = doc([], [], [{ name: "Bug" }]);
    const out = ensureLabels(list, ["New", "bug", "new"], context());
    expect(out.ids).toEqual(["new0", "l0"]);
    expect(out.created).toEqual(["New"]);
    expect(ensureLabels(list, ["bug"], context()).list).toBe(list);
  });
});
