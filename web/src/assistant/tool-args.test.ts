import { describe, expect, it } from "vitest";
import { deepFreeze, todo } from "../lib/todo-fixtures";
import type { Project, TodoList } from "../lib/todo-list";
import {
  ToolError,
  argDue,
  argLabelNames,
  argPriority,
  argProject,
  argRepeat,
  argReviewLink,
  argStatus,
  argTask,
  argTitle,
} from "./tool-args";

const NY = "America/New_York";

function refusal(run: () => unknown): string {
  try {
    run();
  } catch (error) {
    if (error instanceof ToolError) return error.message;
    throw error;
  }
  throw new Error("no refusal");
}

function listWith(projects: Partial<Project>[]): TodoList {
  return deepFreeze({
    version: 1,
    todos: [todo("a"), todo("gone", { deleted: true })],
    projects: projects.map((p, i) => ({ id: `p${i}`, name: `P${i}`, color: "sky", order: i, ...p })) as Project[],
  });
}

describe("due dates", () => {
  const couldNotRead = (text: string) =>
    `Couldn't read "${text}" as a date. Send a local date-time like 2026-10-28T15:00 (America/New_York), or a date like 2026-10-28.`;

  it.each<[string, unknown, string | null | undefined]>([
    ["a date, at 09:00 local", "2026-10-28", "2026-10-28T13:00:00.000Z"],
    ["a local date-time", "2026-10-28T15:00", "2026-10-28T19:00:00.000Z"],
    ["a blank and a one-digit hour", " 2026-10-28 7:05 ", "2026-10-28T11:05:00.000Z"],
    ["seconds and fractions, ignored", "2026-10-28T15:00:59.75", "2026-10-28T19:00:00.000Z"],
    ["a winter date", "2026-12-01", "2026-12-01T14:00:00.000Z"],
    ["a leap day", "2028-02-29", "2028-02-29T14:00:00.000Z"],
    ["a UTC instant", "2026-10-28T15:00Z", "2026-10-28T15:00:00.000Z"],
    ["an offset with a colon", "2026-10-28T15:00+02:00", "2026-10-28T13:00:00.000Z"],
    ["an offset without one", "2026-10-28T15:00:30.5-0530", "2026-10-28T20:30:30.500Z"],
    ["NEVER, which clears", "NEVER", null],
    ["an empty text, which clears", "  ", null],
    ["none, which clears", "None", null],
    ["nothing given", undefined, undefined],
  ])("reads %s", (_, value, expected) => {
    expect(argDue(value, NY)).toBe(expected);
  });

  it.each<[string, unknown, string]>([
    ["hour 25", "2026-10-28T25:00", '"2026-10-28T25:00" isn\'t a real date.'],
    ["30 February", "2026-02-30", '"2026-02-30" isn\'t a real date.'],
    ["30 February as an instant", "2026-02-30T10:00Z", '"2026-02-30T10:00Z" isn\'t a real date.'],
    ["29 February of a common year", "2026-02-29", '"2026-02-29" isn\'t a real date.'],
    ["month 13", "2026-13-01", '"2026-13-01" isn\'t a real date.'],
    ["minute 60", "2026-10-28T15:60", '"2026-10-28T15:60" isn\'t a real date.'],
    ["a month and day alone", "02-30", couldNotRead("02-30")],
    ["a phrase", "next Friday", couldNotRead("next Friday")],
    ["a number", 20261028, "`due` must be a string like 2026-10-28T15:00."],
    ["an object", { date: "2026-10-28" }, "`due` must be a string like 2026-10-28T15:00."],
  ])("refuses %s", (_, value, message) => {
    expect(refusal(() => argDue(value, NY))).toBe(message);
  });
});

describe("the other readers", () => {
  it("finds tasks by id among live to-dos, and says where ids come from", () => {
    const list = listWith([]);
    expect(argTask(list, "a").id).toBe("a");
    expect(refusal(() => argTask(list, "gone"))).toBe('No task with id "gone". Use an id from the open tasks list.');
    expect(refusal(() => argTask(list, 12))).toBe('No task with id "12". Use an id from the open tasks list.');
    expect(refusal(() => argTask(list, { id: "a" }))).toBe('No task with id "{"id":"a"}". Use an id from the open tasks list.');
  });

  it("finds projects by id or name, the words for none included", () => {
    const list = listWith([{ name: "Work", order: 1 }, { name: "Home", order: 0 }, { name: "Old", deleted: true }]);
    expect(argProject(list, " work ")?.id).toBe("p0");
    expect(argProject(list, "p1")?.id).toBe("p1");
    for (const none of ["none", "No Project", "UNFILED", "inbox"]) expect(argProject(list, none)).toBeNull();
  });

  it.each<[string, Partial<Project>[], unknown, string]>([
    ["a missing one, naming the others in order", [{ name: "Work", order: 1 }, { name: "Home", order: 0 }], "Garden",
      'There\'s no project called "Garden". Projects: Home, Work. Use create_project to make a new one.'],
    ["a deleted one when none are left", [{ name: "Old", deleted: true }], " Old ", 'There are no projects yet. Use create_project to make "Old".'],
    ["a blank name", [], "  ", "Name a project."],
    ["a number", [], 7, "Name a project."],
  ])("refuses %s", (_, projects, value, message) => {
    expect(refusal(() => argProject(listWith(projects), value))).toBe(message);
  });

  it.each<[string, () => unknown, string]>([
    ["an empty title", () => argTitle("  "), "A task needs a title."],
    ["a title that is a number", () => argTitle(5), "A task needs a title."],
    ["an unknown priority", () => argPriority("critical"), "`priority` is one of: urgent, high, medium, low, none."],
    ["a priority that is a number", () => argPriority(1), "`priority` is one of: urgent, high, medium, low, none."],
    ["an unknown status", () => argStatus("blocked"), "`status` is one of: backlog, todo, in_progress, in_review, cancelled."],
    ["a status that is a list", () => argStatus(["todo"]), "`status` is one of: backlog, todo, in_progress, in_review, cancelled."],
    ["an unknown repeat", () => argRepeat("hourly"), "`repeat` is one of: never, daily, weekly, fortnightly, monthly, yearly."],
    ["a repeat that is an object", () => argRepeat({ every: 1 }), "`repeat` is one of: never, daily, weekly, fortnightly, monthly, yearly."],
    ["labels as one text", () => argLabelNames("Bug", "labels"), "`labels` is a list of label names."],
    ["labels to add as an object", () => argLabelNames({}, "add_labels"), "`add_labels` is a list of label names."],
    ["labels to remove as a number", () => argLabelNames(3, "remove_labels"), "`remove_labels` is a list of label names."],
    ["a review link that is plain words", () => argReviewLink("the deck"), "`review_link` should be a link, like https://…."],
    ["a review link that is a number", () => argReviewLink(42), "`review_link` should be a link, like https://…."],
  ])("refuses %s", (_, run, message) => {
    expect(refusal(run)).toBe(message);
  });

  it("trims and lower-cases words, done included", () => {
    expect(argPriority(" HIGH ")).toBe("high");
    expect(argStatus("DONE ")).toBe("done");
    expect(argStatus("In_Review")).toBe("in_review");
    expect(argRepeat("Weekly")).toEqual({ every: 1, unit: "week" });
    expect(argRepeat("fortnightly")).toEqual({ every: 2, unit: "week" });
    expect(argRepeat("never")).toBeNull();
    expect(argRepeat("")).toBeUndefined();
  });

  it("keeps label names once each, trimmed, in order", () => {
    expect(argLabelNames([" Bug ", "bug", "", 4, "Design", "BUG"], "labels")).toEqual(["Bug", "Design"]);
  });

  it("reads review links through the link rule", () => {
    expect(argReviewLink("")).toBeNull();
    expect(argReviewLink("figma.com/file/abc")).toBe("https://figma.com/file/abc");
    expect(argReviewLink("sent www.example.com/deck, thanks")).toBe("https://www.example.com/deck");
    expect(argReviewLink("http://x.test/a")).toBe("http://x.test/a");
    expect(argReviewLink(undefined)).toBeUndefined();
  });
});
