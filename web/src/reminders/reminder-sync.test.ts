import { describe, expect, it } from "vitest";
import { deepFreeze, todo } from "../lib/todo-fixtures";
import type { Project, Todo } from "../lib/todo-list";
import {
  contentText,
  diffReminders,
  reminderContent,
  reminderId,
  reminderSignature,
  todoIdOfReminder,
  wantedReminders,
  type ReminderDiffInput,
} from "./reminder-sync";

const NOW = Date.parse("2026-03-01T09:00:00.000Z");
const iso = (offsetMs: number) => new Date(NOW + offsetMs).toISOString();
const MIN = 60_000;

const home: Project = { id: "p-home", name: "Home", color: "red", order: 0 };
const gone: Project = { id: "p-gone", name: "Gone", color: "blue", order: 1, deleted: true };

function input(fields: Partial<ReminderDiffInput>): ReminderDiffInput {
  return deepFreeze({ todos: [], projects: [home], pending: [], delivered: [], told: new Map(), now: NOW, ...fields });
}

/** The told map as a run would have left it after scheduling these to-dos. */
function toldFor(todos: Todo[], all: Todo[] = todos): Map<string, string> {
  return new Map(todos.map((t) => [reminderId(t), contentText(reminderContent(t, all, [home]))]));
}

describe("reminder identifiers", () => {
  it.each([
    ["quorbel:abc:2026-03-01T09:00:00.000Z", "abc"],
    ["quorbel:abc:snooze-1772355600000", "abc"],
    ["quorbel:abc", "abc"],
    ["quorbel-1772355600000000000", null],
    ["other:abc:x", null],
  ])("%s has the to-do id %s", (id, expected) => {
    expect(todoIdOfReminder(id)).toBe(expected);
  });

  it("carries the due text exactly as stored", () => {
    expect(reminderId(todo("t1", { dueAt: "2026-03-01T09:00:00Z" }))).toBe("quorbel:t1:2026-03-01T09:00:00Z");
  });
});

describe("reminderContent", () => {
  const parent = todo("parent", { title: "Move house" });
  it.each<[string, Partial<Todo>, { body: string; repeating: boolean }]>([
    ["alone", {}, { body: "", repeating: false }],
    ["in a project", { projectId: "p-home" }, { body: "Home", repeating: false }],
    ["under a parent", { parentId: "parent" }, { body: "Move house", repeating: false }],
    ["both", { parentId: "parent", projectId: "p-home" }, { body: "Move house · Home", repeating: false }],
    ["in a deleted project", { projectId: "p-gone" }, { body: "", repeating: false }],
    ["in a missing project", { projectId: "p-none" }, { body: "", repeating: false }],
    ["repeating", { repeat: { every: 1, unit: "week" } }, { body: "", repeating: true }],
  ])("%s", (_, fields, expected) => {
    const t = todo("t", { title: "Pack boxes", ...fields });
    expect(reminderContent(t, [parent, t], [home, gone])).toEqual({ title: "Pack boxes", ...expected });
  });

  it("leaves out a deleted parent", () => {
    const dead = todo("parent", { title: "Move house", deleted: true });
    const t = todo("t", { parentId: "parent", projectId: "p-home" });
    expect(reminderContent(t, [dead, t], [home]).body).toBe("Home");
  });
});

describe("wantedReminders", () => {
  it("keeps open, live, future due times, earliest first, ties in list order", () => {
    const list = [
      todo("later", { dueAt: iso(20 * MIN) }),
      todo("tie-a", { dueAt: iso(10 * MIN) }),
      todo("past", { dueAt: iso(-MIN) }),
      todo("now", { dueAt: iso(0) }),
      todo("done", { dueAt: iso(MIN), done: true }),
      todo("deleted", { dueAt: iso(MIN), deleted: true }),
      todo("none"),
      todo("unreadable", { dueAt: "soon" }),
      todo("tie-b", { dueAt: iso(10 * MIN) }),
    ];
    expect(wantedReminders(list, NOW).map((t) => t.id)).toEqual(["tie-a", "tie-b", "later"]);
  });
});

describe("diffReminders", () => {
  it("arms new due times and leaves test notifications alone", () => {
    const a = todo("a", { dueAt: iso(MIN), projectId: "p-home" });
    const diff = diffReminders(input({ todos: [a], pending: ["quorbel-123"], delivered: ["quorbel-456"] }));
    expect(diff).toEqual({ cancel: [], withdraw: [], arm: [a] });
  });

  it("arms nothing already pending with the content it was told", () => {
    const a = todo("a", { dueAt: iso(MIN) });
    expect(diffReminders(input({ todos: [a], pending: [reminderId(a)], told: toldFor([a]) }))).toEqual({
      cancel: [],
      withdraw: [],
      arm: [],
    });
  });

  it("re-arms a pending reminder after a reload, when told is empty", () => {
    const a = todo("a", { dueAt: iso(MIN) });
    expect(diffReminders(input({ todos: [a], pending: [reminderId(a)] })).arm).toEqual([a]);
  });

  it("arms only the 64 earliest of 70, and the 65th once the first has passed", () => {
    const list = Array.from({ length: 70 }, (_, n) => todo(`t${n}`, { dueAt: iso((n + 1) * MIN) }));
    const first = diffReminders(input({ todos: list }));
    expect(first.arm.map((t) => t.id)).toEqual(list.slice(0, 64).map((t) => t.id));

    const pending = first.arm.map(reminderId);
    const later = NOW + 1.5 * MIN; // t0 has passed and been delivered
    const next = diffReminders(
      input({ todos: list, pending: pending.slice(1), delivered: [pending[0]], told: toldFor(first.arm), now: later }),
    );
    expect(next).toEqual({ cancel: [], withdraw: [], arm: [list[64]] });
  });

  it("re-arms a renamed to-do under the same identifier", () => {
    const a = todo("a", { title: "Call mum", dueAt: iso(MIN) });
    const renamed = { ...a, title: "Call mum back" };
    const diff = diffReminders(input({ todos: [renamed], pending: [reminderId(a)], told: toldFor([a]) }));
    expect(diff.arm).toEqual([renamed]);
    expect(reminderId(diff.arm[0])).toBe(reminderId(a));
    expect(diff.cancel).toEqual([]);
  });

  it.each<[string, (t: Todo, parent: Todo) => [Todo, Todo]]>([
    ["a parent renamed", (t, p) => [t, { ...p, title: "Moving" }]],
    ["a repeat added", (t, p) => [{ ...t, repeat: { every: 1, unit: "day" } }, p]],
    ["a project given", (t, p) => [{ ...t, projectId: "p-home" }, p]],
  ])("re-arms after %s", (_, change) => {
    const parent = todo("p", { title: "Move" });
    const t = todo("t", { parentId: "p", dueAt: iso(MIN) });
    const [changed, changedParent] = change(t, parent);
    const diff = diffReminders(
      input({ todos: [changedParent, changed], pending: [reminderId(t)], told: toldFor([t], [parent, t]) }),
    );
    expect(diff.arm.map((x) => x.id)).toEqual(["t"]);
  });

  it("cancels the old identifier of a moved due time, withdraws its delivered one and arms the new", () => {
    const before = todo("a", { dueAt: iso(MIN) });
    const moved = { ...before, dueAt: iso(61 * MIN) };
    const diff = diffReminders(
      input({ todos: [moved], pending: [reminderId(before)], delivered: [reminderId(before)], told: toldFor([before]) }),
    );
    expect(diff).toEqual({ cancel: [reminderId(before)], withdraw: [reminderId(before)], arm: [moved] });
  });

  it("cancels snoozed copies once the due time moved", () => {
    const a = todo("a", { dueAt: iso(60 * MIN) });
    const snoozed = `quorbel:a:snooze-${NOW + 60 * MIN}`;
    const diff = diffReminders(input({ todos: [a], pending: [snoozed] }));
    expect(diff.cancel).toEqual([snoozed]);
    expect(diff.arm).toEqual([a]);
  });

  it("holds a reminder whose time has just come while the centre is about to deliver it", () => {
    const dueNow = todo("now", { dueAt: iso(0) });
    const justPast = todo("past", { dueAt: iso(-1500) });
    const pending = [reminderId(dueNow), reminderId(justPast)];
    expect(diffReminders(input({ todos: [dueNow, justPast], pending }))).toEqual({ cancel: [], withdraw: [], arm: [] });
  });

  it.each<[string, Partial<Todo>]>([
    ["done", { done: true }],
    ["deleted", { deleted: true }],
  ])("cancels and withdraws the reminder of a %s to-do, due or not", (_, fields) => {
    const future = todo("f", { dueAt: iso(MIN), ...fields });
    const due = todo("d", { dueAt: iso(0), ...fields });
    const ids = [reminderId(future), reminderId(due)];
    expect(diffReminders(input({ todos: [future, due], pending: ids, delivered: ids }))).toEqual({
      cancel: ids,
      withdraw: ids,
      arm: [],
    });
  });

  it("cancels a past reminder whose to-do is gone or now has another due time", () => {
    const moved = todo("m", { dueAt: iso(-30 * MIN) });
    const stale = `quorbel:m:${iso(-MIN)}`;
    const missing = `quorbel:gone:${iso(-MIN)}`;
    expect(diffReminders(input({ todos: [moved], pending: [stale, missing], delivered: [missing] }))).toEqual({
      cancel: [stale, missing],
      withdraw: [missing],
      arm: [],
    });
  });

  it("keeps a delivered reminder whose to-do is still due at that time", () => {
    const a = todo("a", { dueAt: iso(-MIN) });
    expect(diffReminders(input({ todos: [a], delivered: [reminderId(a), "quorbel-9"] })).withdraw).toEqual([]);
  });

  it("cancels a reminder beyond the 64 nearest", () => {
    const list = Array.from({ length: 65 }, (_, n) => todo(`t${n}`, { dueAt: iso((n + 1) * MIN) }));
    const last = reminderId(list[64]);
    expect(diffReminders(input({ todos: list, pending: [last] })).cancel).toEqual([last]);
  });
});

describe("reminderSignature", () => {
  const a = todo("a", { title: "Water plants", dueAt: iso(MIN), projectId: "p-home" });
  const b = todo("b", { title: "Bins", dueAt: iso(2 * MIN) });
  const base = reminderSignature([a, b], [home]);

  it.each<[string, Todo[], Project[]]>([
    ["a note", [{ ...a, note: "new note" }, b], [home]],
    ["labels", [{ ...a, labels: ["l1", "l2"] }, b], [home]],
    ["the order", [b, { ...a, order: 5 }], [home]],
    ["a project's colour", [a, b], [{ ...home, color: "teal" }]],
    ["an undated to-do", [a, b, todo("c", { title: "Undated" })], [home]],
  ])("ignores %s", (_, todos, projects) => {
    expect(reminderSignature(todos, projects)).toBe(base);
  });

  it.each<[string, Todo[], Project[]]>([
    ["the title", [{ ...a, title: "Water the plants" }, b], [home]],
    ["the due time", [{ ...a, dueAt: iso(3 * MIN) }, b], [home]],
    ["done", [{ ...a, done: true }, b], [home]],
    ["deleted", [{ ...a, deleted: true }, b], [home]],
    ["the repeat flag", [{ ...a, repeat: { every: 1, unit: "day" } }, b], [home]],
    ["the project's name", [a, b], [{ ...home, name: "House" }]],
  ])("changes with %s", (_, todos, projects) => {
    expect(reminderSignature(todos, projects)).not.toBe(base);
  });
});
