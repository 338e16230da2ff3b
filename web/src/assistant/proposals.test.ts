import { describe, expect, it } from "vitest";
import { byId, deepFreeze, todo } from "../lib/todo-fixtures";
import type { Label, Project, Todo, TodoList } from "../lib/todo-list";
import {
  applyOps,
  applyWithUndo,
  buildProposal,
  changedFields,
  notKeptText,
  opIdSource,
  receiveOp,
  reviewChanges,
  undoBatch,
  type AssistantOp,
} from "./proposals";

const CLOCK = { now: "2026-10-28T16:00:00.000Z", tz: "America/New_York" };
const KEPT_AT = "2026-10-28T16:05:00.000Z";
const UNDO_AT = "2026-10-28T17:00:00.000Z";

function ids() {
  let n = 0;
  return opIdSource(() => `id${n++}`);
}

function doc(todos: Todo[], projects: Partial<Project>[] = [], labels: Partial<Label>[] = []): TodoList {
  return deepFreeze({
    version: 1,
    todos,
    projects: projects.map((p, i) => ({ id: `p${i}`, name: `P${i}`, color: "sky", order: i, ...p })) as Project[],
    labels: labels.map((l, i) => ({ id: `l${i}`, name: `L${i}`, color: "teal", order: i, ...l })) as Label[],
  });
}

const op = (id: string, tool: string, input?: unknown, error?: string): AssistantOp => ({
  id,
  tool,
  ...(input === undefined ? {} : { input }),
  ...(error === undefined ? {} : { error }),
});

/** A hand edit after keeping: a new copy of the record with the fields changed. */
function edit(list: TodoList, id: string, fields: Partial<Todo>): TodoList {
  return { ...list, todos: list.todos.map((t) => (t.id === id ? { ...t, ...fields, updatedAt: "2026-10-28T16:30:00.000Z" } : t)) };
}

describe("applying calls", () => {
  it("fails a call to a tool that isn't offered, or whose arguments didn't arrive whole, and goes on", () => {
    const list = doc([todo("a")]);
    const { data, outcomes } = applyOps(
      list,
      [op("c1", "list_tasks", {}), op("c2", "add_task", undefined, "The model's change didn't come through whole."), op("c3", "add_task", { title: "New" })],
      CLOCK,
      ids(),
    );
    expect(outcomes.map((o) => [o.ok, o.error])).toEqual([
      [false, 'Quorbel can\'t "list_tasks".'],
      [false, "The model's change didn't come through whole."],
      [true, undefined],
    ]);
    expect(outcomes[0].changes).toEqual([]);
    expect(data.todos.map((t) => t.title)).toEqual(["New", "a"]);
  });

  it("names the subject: the task given by id, else the new top-level to-do", () => {
    const list = doc([todo("a")]);
    const { outcomes } = applyOps(list, [op("c1", "add_task", { title: "T", subtasks: ["s"] }), op("c2", "complete_task", { id: "a" })], CLOCK, ids());
    expect(outcomes[0].subject?.after.title).toBe("T");
    expect(outcomes[0].changes.map((c) => c.kind)).toEqual(["added", "added"]);
    expect(outcomes[1].subject).toMatchObject({ kind: "completed", after: { id: "a" } });
  });

  it("lists the projects and labels a call made", () => {
    const { outcomes } = applyOps(doc([]), [op("c1", "create_project", { name: "Garden" }), op("c2", "add_task", { title: "T", labels: ["Bug"] })], CLOCK, ids());
    expect(outcomes[0].projects.map((p) => p.name)).toEqual(["Garden"]);
    expect(outcomes[1].labels.map((l) => l.name)).toEqual(["Bug"]);
  });

  it("lets anything a call throws read as that call failing", () => {
    const hostile = new Proxy({}, { ownKeys: () => { throw new Error("boom"); } });
    const { outcomes } = applyOps(doc([]), [op("c1", "add_task", hostile), op("c2", "add_task", { title: "T" })], CLOCK, ids());
    expect(outcomes.map((o) => o.ok)).toEqual([false, true]);
    expect(outcomes[0].error).toBe("Quorbel couldn't make that change.");
  });

  it("gives calls that share an id records of their own, and renames them as they arrive", () => {
    const { data } = applyOps(doc([]), [op("c", "add_task", { title: "One" }), op("c", "add_task", { title: "Two" })], CLOCK, ids());
    expect(new Set(data.todos.map((t) => t.id)).size).toBe(2);
    let ops: AssistantOp[] = [];
    for (const o of [op("c", "add_task"), op("c", "add_task"), op("c-2", "add_task"), op("", "add_task")]) ops = receiveOp(ops, o);
    expect(ops.map((o) => o.id)).toEqual(["c", "c-2", "c-2-2", "call"]);
  });
});

describe("the review", () => {
  it("merges a rename and then a new due into one change naming both", () => {
    const list = doc([todo("a", { title: "Old" })]);
    const p = buildProposal(list, [op("c1", "update_task", { id: "a", title: "New" }), op("c2", "update_task", { id: "a", due: "2026-10-30" })], new Set(), CLOCK, ids());
    expect(p.changes.size).toBe(1);
    const change = p.changes.get("a");
    expect(change).toMatchObject({ kind: "changed", fields: ["title", "due"], after: { title: "New", dueAt: "2026-10-30T13:00:00.000Z" } });
    expect(change?.before).toBe(list.todos[0]);
    expect(p.keepable).toBe(2);
  });

  it("keeps an added to-do that a later call completes as added, with the latest record", () => {
    const p = buildProposal(doc([]), [op("c1", "add_task", { title: "T" }), op("c2", "complete_task", { id: "id0" })], new Set(), CLOCK, ids());
    expect(p.changes.get("id0")).toMatchObject({ kind: "added", after: { done: true } });
  });

  it("shows an unticked call's own effect, and what its absence does to the calls after it", () => {
    const calls = [op("c1", "create_project", { name: "Garden" }), op("c2", "add_task", { title: "Dig", project: "Garden" })];
    const p = buildProposal(doc([]), calls, new Set(["c1"]), CLOCK, ids());
    expect(p.outcomes[0]).toMatchObject({ ok: true, projects: [{ name: "Garden" }] });
    expect(p.outcomes[1]).toMatchObject({ ok: false, error: 'There are no projects yet. Use create_project to make "Garden".' });
    expect(p.keepable).toBe(0);
    expect(p.draft.projects).toEqual([]);
  });

  it("names changed fields in their order, review apart from status", () => {
    const a = todo("a", { title: "A", priority: "low", labels: ["x", "y"] });
    expect(changedFields(a, { ...a, urgent: true, labels: ["y", "x"], note: "n", repeat: { every: 1, unit: "day" } })).toEqual(["priority", "repeat", "note"]);
    const inReview = { ...a, review: { at: "t", url: null } };
    expect(changedFields(inReview, { ...inReview, review: { at: "t", url: "https://x.test" } })).toEqual(["review"]);
    expect(changedFields(a, inReview)).toEqual(["status"]);
  });

  it("finds changes in lists put together any other way too", () => {
    const a = todo("a");
    const b = todo("b");
    const changedB = { ...b, title: "B2" };
    expect(reviewChanges([a, b], [changedB, a]).map((c) => [c.kind, c.after.id])).toEqual([["changed", "b"]]);
    expect(reviewChanges([a], [todo("n", { deleted: true }), a])).toEqual([]);
  });
});

describe("recomputing as calls stream in", () => {
  const calls = [
    op("c1", "create_project", { name: "Garden" }),
    op("c2", "add_task", { title: "Dig", project: "Garden", subtasks: ["Spade"] }),
    op("c3", "update_task", { id: "a", title: "Renamed" }),
    op("c4", "complete_task", { id: "a" }),
  ];

  it("gives the same proposal as one run over every call, and the same again after unticking and ticking", () => {
    const list = doc([todo("a")]);
    const source = ids();
    let last = buildProposal(list, [], new Set(), CLOCK, source);
    for (let k = 1; k <= calls.length; k++) last = buildProposal(list, calls.slice(0, k), new Set(), CLOCK, source);
    const whole = applyOps(list, calls, CLOCK, ids());
    expect(last.draft).toEqual(whole.data);
    expect(last.outcomes).toEqual(whole.outcomes);

    const without = buildProposal(list, calls, new Set(["c1"]), CLOCK, source);
    expect(without.outcomes.map((o) => o.ok)).toEqual([true, false, true, true]);
    const again = buildProposal(list, calls, new Set(), CLOCK, source);
    expect(again.draft).toEqual(whole.data);
  });

  it("runs every call again on a list that changed during the review", () => {
    const list = doc([todo("a")]);
    const source = ids();
    expect(buildProposal(list, calls, new Set(), CLOCK, source).keepable).toBe(4);
    const synced = { ...list, todos: [{ ...list.todos[0], deleted: true }] };
    const p = buildProposal(synced, calls, new Set(), CLOCK, source);
    expect(p.outcomes.map((o) => o.ok)).toEqual([true, true, false, false]);
    expect(p.draft.todos.filter((t) => !t.deleted).map((t) => t.title)).toEqual(["Dig", "Spade"]);
  });
});

describe("keeping", () => {
  it("gives new records the ids of the preview and stamps what it changed with the time of keeping", () => {
    const list = doc([todo("a")]);
    const source = ids();
    const calls = [op("c1", "create_project", { name: "Garden" }), op("c2", "add_task", { title: "Dig", project: "Garden", labels: ["Outside"] }), op("c3", "complete_task", { id: "a" })];
    const preview = buildProposal(list, calls, new Set(), CLOCK, source);
    const kept = applyWithUndo(list, calls, CLOCK, source, KEPT_AT);
    expect(kept.data.todos.map((t) => t.id)).toEqual(preview.draft.todos.map((t) => t.id));
    expect(kept.data.projects.map((p) => p.id)).toEqual(preview.draft.projects.map((p) => p.id));
    expect(kept.data.labels?.map((l) => l.id)).toEqual(preview.draft.labels?.map((l) => l.id));
    expect(kept.data.todos.map((t) => t.updatedAt)).toEqual([KEPT_AT, KEPT_AT]);
    expect(kept.data.todos[0].createdAt).toBe(CLOCK.now);
    expect(kept.data.projects[0].updatedAt).toBe(KEPT_AT);
    expect(kept.batch.before).toEqual(new Map([["id1", null], ["a", list.todos[0]]]));
    expect(kept.batch.projects).toEqual(["id0"]);
    expect(kept.batch.labels).toEqual(["id2"]);
  });

  it("says which calls could not be kept", () => {
    const { outcomes } = applyWithUndo(doc([]), [op("c1", "complete_task", { id: "zz" }), op("c2", "add_task", { title: "T" })], CLOCK, ids(), KEPT_AT);
    expect(notKeptText(outcomes)).toBe('One change wasn\'t kept: No task with id "zz". Use an id from the open tasks list.');
    expect(notKeptText(outcomes.slice(1))).toBeNull();
    expect(notKeptText([outcomes[0], outcomes[0]])).toMatch(/^2 changes weren't kept\. The first: No task/);
  });
});

describe("undo", () => {
  function keep(list: TodoList, calls: AssistantOp[]) {
    return applyWithUndo(list, calls, CLOCK, ids(), KEPT_AT);
  }

  it("takes back what nobody changed since: fields, new to-dos, a new project and label", () => {
    const list = doc([todo("a", { title: "Old" })]);
    const { data, batch } = keep(list, [
      op("c1", "create_project", { name: "Garden" }),
      op("c2", "add_task", { title: "Dig", project: "Garden", labels: ["Outside"], subtasks: ["Spade"] }),
      op("c3", "update_task", { id: "a", title: "New", due: "2026-10-30" }),
    ]);
    const { data: back, leftAlone } = undoBatch(data, batch, UNDO_AT);
    expect(leftAlone).toBeNull();
    expect(byId(back.todos, "a")).toEqual({ ...list.todos[0], updatedAt: UNDO_AT });
    expect(back.todos.filter((t) => t.id !== "a").map((t) => [t.title, t.deleted, t.deletedAt, t.updatedAt])).toEqual([
      ["Dig", true, null, UNDO_AT],
      ["Spade", true, null, UNDO_AT],
    ]);
    expect(back.projects[0]).toMatchObject({ name: "Garden", deleted: true, updatedAt: UNDO_AT });
    expect(back.labels?.[0]).toMatchObject({ name: "Outside", deleted: true, updatedAt: UNDO_AT });
  });

  it("keeps a title the user gave by hand after keeping, and puts the rest back", () => {
    const list = doc([todo("a", { title: "Old" })]);
    const { data, batch } = keep(list, [op("c1", "update_task", { id: "a", title: "New", due: "2026-10-30" })]);
    const { data: back, leftAlone } = undoBatch(edit(data, "a", { title: "Mine" }), batch, UNDO_AT);
    expect(byId(back.todos, "a")).toMatchObject({ title: "Mine", dueAt: null, updatedAt: UNDO_AT });
    expect(leftAlone).toBe("Left as they are: “Mine”, changed since.");
  });

  it("leaves a new to-do that was changed since, or got a sub-task of its own, with its project and label", () => {
    const { data, batch } = keep(doc([]), [
      op("c1", "create_project", { name: "Garden" }),
      op("c2", "add_task", { title: "Dig", project: "Garden", labels: ["Outside"] }),
      op("c3", "add_task", { title: "Rake" }),
    ]);
    const dig = data.todos.find((t) => t.title === "Dig") as Todo;
    const rake = data.todos.find((t) => t.title === "Rake") as Todo;
    const mine = todo("mine", { parentId: dig.id, projectId: dig.projectId });
    const later = edit({ ...data, todos: [...data.todos, mine] }, rake.id, { note: "by hand" });
    const { data: back, leftAlone } = undoBatch(later, batch, UNDO_AT);
    expect(back.todos.map((t) => [t.title, t.deleted ?? false])).toEqual([["Rake", false], ["Dig", false], ["mine", false]]);
    expect(back.projects[0].deleted).toBeUndefined();
    expect(back.labels?.[0].deleted).toBeUndefined();
    expect(leftAlone).toBe("Left as they are: 2 to-dos changed since, 1 project in use or changed, 1 label in use or changed.");
  });

  it("undoes a completion with its repeat copy, unless the copy was acted on since", () => {
    const list = doc([todo("w", { dueAt: "2026-10-27T13:00:00.000Z", repeat: { every: 1, unit: "week" } })]);
    const { data, batch } = keep(list, [op("c1", "complete_task", { id: "w" })]);
    const copy = data.todos[1];
    expect(copy).toMatchObject({ done: false, dueAt: "2026-11-03T14:00:00.000Z" });

    const untouched = undoBatch(data, batch, UNDO_AT);
    expect(untouched.data.todos.map((t) => [t.id === "w", t.done, t.deleted ?? false])).toEqual([[true, false, false], [false, false, true]]);

    const ticked = edit(data, copy.id, { done: true, completedAt: "2026-10-28T16:30:00.000Z" });
    const held = undoBatch(ticked, batch, UNDO_AT);
    expect(held.data.todos).toBe(ticked.todos);
    expect(held.leftAlone).toBe("Left as they are: “w”, changed since.");
  });

  it("leaves a new to-do whose new sub-task was ticked since, and says why for each", () => {
    const { data, batch } = keep(doc([]), [op("c1", "add_task", { title: "Plan", subtasks: ["Step"] })]);
    const ticked = edit(data, "id1", { done: true, completedAt: "2026-10-28T16:30:00.000Z" });
    const { data: back, leftAlone } = undoBatch(ticked, batch, UNDO_AT);
    expect(back.todos).toBe(ticked.todos);
    expect(leftAlone).toBe("Left as they are: “Plan”, its sub-tasks changed since; “Step”, changed since.");
  });

  it("leaves a to-do the user deleted since as it is, and says nothing of it", () => {
    const { data, batch } = keep(doc([]), [op("c1", "add_task", { title: "T" })]);
    const deleted = edit(data, "id0", { deleted: true, deletedAt: "2026-10-28T16:30:00.000Z" });
    const { data: back, leftAlone } = undoBatch(deleted, batch, UNDO_AT);
    expect(back.todos).toBe(deleted.todos);
    expect(leftAlone).toBeNull();
  });

  it("undoes a kept deletion with its sub-tasks", () => {
    const list = doc([todo("p"), todo("s", { parentId: "p" })]);
    const { data, batch } = keep(list, [op("c1", "delete_task", { id: "p" })]);
    expect(data.todos.every((t) => t.deleted)).toBe(true);
    const { data: back } = undoBatch(data, batch, UNDO_AT);
    expect(back.todos.map((t) => [t.deleted ?? false, t.deletedAt ?? null])).toEqual([[false, null], [false, null]]);
  });
});
