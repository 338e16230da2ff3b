import { describe, expect, it } from "vitest";
import { todo as fixtureTodo } from "../../lib/todo-fixtures";
import { projectPalette, type Project, type Todo, type TodoList } from "../../lib/todo-list";
import { marksOnboarded, showsOnboarding } from "./first-run";
import { shareValue } from "./share-value";
import {
  announceImport,
  clearActivityTexts,
  deleteProjectTexts,
  leaveShareTexts,
  stopSharingFailedTexts,
  stopSharingTexts,
} from "./texts";
import { ALL, UNFILED, clearableCount, composerDefaultProject, liveView, newProjectColour, viewName } from "./view";

const project = (id: string, name = id): Project => ({ id, name, color: "red", order: 0 });
const todo = (over: Partial<Todo> & { id?: string }): Todo => fixtureTodo(over.id ?? "t", over);

describe("the view", () => {
  const projects = [project("p1", "Home"), project("p2", "Work")];
  it.each([
    [ALL, ALL],
    [UNFILED, UNFILED],
    ["p2", "p2"],
    ["gone", ALL],
  ])("%s shows as %s", (view, shown) => {
    expect(liveView(view, projects)).toBe(shown);
  });

  it.each([
    ["p1", null, "p1"],
    ["p1", "p2", "p1"],
    [ALL, "p2", "p2"],
    [UNFILED, "p2", "p2"],
    [ALL, "gone", null],
    [ALL, null, null],
  ])("in %s with last project %s, the composer starts in %s", (view, last, expected) => {
    expect(composerDefaultProject(view, last, projects)).toBe(expected);
  });

  it("names only project views", () => {
    expect([viewName("p2", projects), viewName(ALL, projects), viewName(UNFILED, projects)]).toEqual(["Work", null, null]);
  });

  it("walks the palette in steps of five from the tenth colour", () => {
    const keys = [0, 1, 2, 3].map((n) => newProjectColour(n, projectPalette));
    expect(keys).toEqual(["blue", "pink", "yellow", "sky"]);
  });
});

describe("confirmation texts", () => {
  it("counts only live done to-dos with a completion time", () => {
    const todos = [
      todo({ id: "a", done: true, completedAt: "2026-01-02T00:00:00.000Z" }),
      todo({ id: "b", done: true, completedAt: null }),
      todo({ id: "c", done: true, completedAt: "2026-01-02T00:00:00.000Z", deleted: true }),
      todo({ id: "d" }),
    ];
    expect(clearableCount(todos)).toBe(1);
  });

  it.each([
    [1, "Permanently deletes 1 completed item. Your open to-dos and projects stay."],
    [0, "Permanently deletes 0 completed items. Your open to-dos and projects stay."],
    [12, "Permanently deletes 12 completed items. Your open to-dos and projects stay."],
  ])("clear activity with %i", (n, body) => {
    expect(clearActivityTexts(n)).toEqual({ title: "Clear recent activity?", body, action: "Clear activity" });
  });

  it("names the project to delete", () => {
    expect(deleteProjectTexts("Garden")).toEqual({
      title: "Delete Garden?",
      body: "Its to-dos stay — they just lose the project.",
      action: "Delete project",
    });
  });

  it.each([
    [{ kind: "project", name: "Trip" }, ["Ana", "Ben"], "Stop sharing Trip?", "It stays in your list. Ana and Ben lose it, and the link stops working."],
    [{ kind: "todo", name: "Call" }, ["Ana"], "Stop sharing this to-do?", "It stays in your list. Ana loses it, and the link stops working."],
    [{ kind: "todo", name: "Call" }, [], "Stop sharing this to-do?", "It stays in your list. Anyone who joined loses it, and the link stops working."],
  ] as const)("stop sharing %o with %o", (subject, others, title, body) => {
    expect(stopSharingTexts(subject, others)).toEqual({ title, body, action: "Stop sharing" });
  });

  it("leaving and a failed stop", () => {
    expect(leaveShareTexts({ kind: "project", name: "Trip" }, "Ana")).toEqual({
      title: "Leave Trip?",
      body: "It goes from your list. Ana keeps it.",
      action: "Leave project",
    });
    expect(leaveShareTexts({ kind: "todo", name: "x" }, null).body).toBe("It goes from your list. Whoever shared it keeps it.");
    expect(stopSharingFailedTexts(null).body).toBe("The server couldn't be reached. Try again when you're online.");
    expect(stopSharingFailedTexts("Gone.").body).toBe("Gone. Try again when you're online.");
  });
});

describe("tracker notices", () => {
  it.each([
    ["linear", [{ key: "ENG-4", status: "todo" }], "ENG-4 came in from Linear, in Open"],
    ["jira", [{ key: null, status: "backlog" }], "A task came in from Jira, in Backlog"],
    ["asana", [{ status: "todo" }, { status: "done" }, { status: "backlog" }], "3 came in from Asana"],
    ["asana", [], null],
  ] as const)("%s bringing %o", (app, items, text) => {
    expect(announceImport(app, items)).toBe(text);
  });
});

describe("first run", () => {
  const base = { profile: { onboarded: false }, askedInAddress: false, liveTodos: 0, liveProjects: 0 };
  it.each([
    [{ ...base, forced: true, inShell: false, liveTodos: 5, profile: { onboarded: true } }, true],
    [{ ...base, forced: false, inShell: true }, true],
    [{ ...base, forced: false, inShell: false, askedInAddress: true }, true],
    [{ ...base, forced: false, inShell: false }, false],
    [{ ...base, forced: false, inShell: true, liveProjects: 1 }, false],
    [{ ...base, forced: false, inShell: true, profile: { onboarded: true } }, false],
  ])("shows the flow for %o: %s", (facts, shown) => {
    expect(showsOnboarding(facts)).toBe(shown);
  });

  it.each([
    [{ ...base, loaded: true, liveTodos: 1 }, true],
    [{ ...base, loaded: true, liveProjects: 1 }, true],
    [{ ...base, loaded: false, liveTodos: 1 }, false],
    [{ ...base, loaded: true }, false],
    [{ ...base, loaded: true, liveTodos: 1, askedInAddress: true }, false],
  ])("marks onboarded for %o: %s", (facts, marked) => {
    expect(marksOnboarded(facts)).toBe(marked);
  });
});

describe("sharing as rows see it", () => {
  const doc: TodoList = {
    version: 1,
    todos: [],
    projects: [],
    shares: [
      { id: "s1", kind: "todo", targetId: "t1", key: "k", url: "u", me: "m-me" },
      { id: "s2", kind: "project", targetId: "p1", key: "k", url: "u", me: "m-me2" },
      { id: "s3", kind: "todo", targetId: "t9", key: "k", url: "u", me: "m-old", deleted: true },
    ],
    members: [
      { id: "m-ana", shareId: "s1", name: "Ana", joinedAt: "2026-01-01" },
      { id: "m-me", shareId: "s1", name: "Me", joinedAt: "2026-01-01" },
    ],
  };
  const value = shareValue(doc);

  it("tells shared to-dos and what may still be shared", () => {
    expect(value.isShared(todo({ id: "t1" }))).toBe(true);
    expect(value.isShared(todo({ id: "t9" }))).toBe(false);
    expect(value.canShare(todo({ id: "t2" }))).toBe(true);
    expect(value.canShare(todo({ id: "t3", parentId: "t2" }))).toBe(false);
    expect(value.canShare(todo({ id: "t4", projectId: "p1" }))).toBe(false);
    expect(value.onShare).toBeUndefined();
  });

  it("names others but never the user, also from an ended share", () => {
    expect([value.who("m-ana"), value.who("m-me"), value.who("m-old"), value.who("m-nobody")]).toEqual(["Ana", null, null, null]);
  });
});
