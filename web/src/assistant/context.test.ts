import { describe, expect, it } from "vitest";
import { deepFreeze, todo } from "../lib/todo-fixtures";
import type { Label, Project, Todo, TodoList } from "../lib/todo-list";
import { buildAssistantContext, calendarLine, clipText, contextText, listText } from "./context";
import { systemPrompt } from "./instructions";

const NOW = "2026-10-29T19:05:00.000Z";
const NY = "America/New_York";

function doc(todos: Todo[], projects: Partial<Project>[] = [], labels: Partial<Label>[] = []): TodoList {
  return deepFreeze({
    version: 1,
    todos,
    projects: projects.map((p, i) => ({ id: `p${i}`, name: `P${i}`, color: "sky", order: i, ...p })) as Project[],
    labels: labels.map((l, i) => ({ id: `l${i}`, name: `L${i}`, color: "teal", order: i, ...l })) as Label[],
  });
}

function lines(list: TodoList, view: string | null = null, utterance = "hi"): string[] {
  return contextText(buildAssistantContext(list, view, NY, NOW), utterance).split("\n");
}

function taskLines(list: TodoList): string[] {
  return listText(buildAssistantContext(list, null, NY, NOW)).split("\n").slice(6);
}

describe("the request text", () => {
  it("of an empty list", () => {
    expect(lines(doc([]))).toEqual([
      "<list>",
      "Now: Thu, Oct 29, 3:05 PM (America/New_York)",
      "Calendar: today Thu 2026-10-29, tomorrow Fri 2026-10-30, Sat 2026-10-31, Sun 2026-11-01, Mon 2026-11-02, " +
        "Tue 2026-11-03, Wed 2026-11-04, Thu 2026-11-05, Fri 2026-11-06, Sat 2026-11-07, Sun 2026-11-08, " +
        "Mon 2026-11-09, Tue 2026-11-10, Wed 2026-11-11, Thu 2026-11-12",
      "Looking at: all tasks",
      "Projects: none yet",
      "Labels: none yet",
      "Open tasks (id | title | details; sub-tasks indented under their parent):",
      "(none)",
      "</list>",
      "",
      "<said>",
      "hi",
      "</said>",
    ]);
  });

  it("names the view, the projects with their descriptions and the labels, live ones in order", () => {
    const list = doc(
      [],
      [{ name: "Work", order: 2, description: "  The   day job " }, { name: "Home", order: 1 }, { name: "Gone", order: 0, deleted: true }],
      [{ name: "Bug", order: 1 }, { name: "Design", order: 0 }],
    );
    const out = lines(list, "Work");
    expect(out[3]).toBe("Looking at: Work");
    expect(out[4]).toBe("Projects: Home; Work (The day job)");
    expect(out[5]).toBe("Labels: Design; Bug");
  });

  it.each<[string, Partial<Todo>, string]>([
    ["a plain to-do", {}, "- t | Title | no project"],
    ["urgent over high", { urgent: true, priority: "high" }, "- t | Title | no project, urgent"],
    ["low priority", { priority: "low" }, "- t | Title | no project, low priority"],
    ["in review", { review: { at: NOW, url: null } }, "- t | Title | no project, in review"],
    ["in progress", { phase: { is: "in_progress", at: NOW } }, "- t | Title | no project, in progress"],
    ["backlog", { phase: { is: "backlog", at: NOW } }, "- t | Title | no project, backlog"],
    ["due, in the request's zone", { dueAt: "2026-10-30T13:00:00.000Z" }, "- t | Title | no project, due 2026-10-30T09:00"],
    ["weekly", { repeat: { every: 1, unit: "week" }, dueAt: "2026-10-30T13:00:00.000Z" }, "- t | Title | no project, due 2026-10-30T09:00, repeats weekly"],
    ["every three days", { repeat: { every: 3, unit: "day" } }, "- t | Title | no project, repeats never"],
    ["a note", { note: "Call\n\nfirst" }, "- t | Title | no project, note: Call first"],
    ["a project", { projectId: "p0" }, "- t | Title | project P0"],
    ["a deleted project", { projectId: "p1" }, "- t | Title | no project"],
    ["labels in label order, dead ones left out", { labels: ["l1", "gone", "l0"] }, "- t | Title | no project, labels L0 + L1"],
  ])("lists %s", (_, fields, line) => {
    const list = doc([todo("t", { title: "Title", ...fields })], [{}, { deleted: true }], [{}, {}]);
    expect(taskLines(list)).toEqual([line]);
  });

  it("puts open sub-tasks under their parent, with the count, and leaves out done ones and sub-tasks of done parents", () => {
    const list = doc([
      todo("s1", { parentId: "a", order: 1 }),
      todo("b", { order: 2 }),
      todo("a", { order: 0 }),
      todo("s0", { parentId: "a", order: 0 }),
      todo("s2", { parentId: "a", order: 2, done: true }),
      todo("x", { parentId: "b", order: 0, deleted: true }),
      todo("d", { order: 3, done: true }),
      todo("ds", { parentId: "d", order: 0 }),
      todo("orphan", { parentId: "deleted-parent", order: 4 }),
      todo("deleted-parent", { order: 5, deleted: true }),
    ]);
    expect(taskLines(list)).toEqual([
      "- a | a | no project, sub-tasks 1/3",
      "  - s0 | s0 | no project",
      "  - s1 | s1 | no project",
      "- b | b | no project",
      "- orphan | orphan | no project",
    ]);
    const context = buildAssistantContext(list, null, NY, NOW);
    expect(context.tasks.map((t) => [t.id, t.parent_id])).toEqual([
      ["a", null],
      ["s0", "a"],
      ["s1", "a"],
      ["b", null],
      ["orphan", null],
    ]);
  });

  it("fills every field of an entry", () => {
    const list = doc([todo("t", { title: "T", projectId: "p0", priority: "medium", labels: ["l0"], note: "n" })], [{}], [{}]);
    expect(buildAssistantContext(list, null, NY, NOW).tasks[0]).toEqual({
      id: "t",
      title: "T",
      project: "P0",
      priority: "medium",
      urgent: false,
      status: "todo",
      labels: ["L0"],
      in_review: false,
      due: null,
      repeat: null,
      parent_id: null,
      subtasks: null,
      note: "n",
    });
  });

  it("cuts a long utterance to 1,500 characters after collapsing its white space", () => {
    const said = "abcdefgh\t\n".repeat(200);
    const out = contextText(buildAssistantContext(doc([]), null, NY, NOW), said).split("\n");
    const text = out[out.length - 2];
    expect(said.length).toBe(2000);
    expect(text).toBe("abcdefgh ".repeat(200).slice(0, 1500));
  });

  it("shows only the first 200 entries of 250 open to-dos, sub-tasks counting", () => {
    const todos: Todo[] = [];
    for (let i = 0; i < 125; i++) {
      todos.push(todo(`t${i}`, { order: i }));
      todos.push(todo(`t${i}s`, { parentId: `t${i}`, order: 0 }));
    }
    const shown = taskLines(doc(todos));
    expect(shown).toHaveLength(200);
    expect(shown[198]).toBe("- t99 | t99 | no project, sub-tasks 0/1");
    expect(shown[199]).toBe("  - t99s | t99s | no project");
    expect(buildAssistantContext(doc(todos), null, NY, NOW).tasks).toHaveLength(250);
  });

  it("cuts titles, ids, notes, names and the view", () => {
    const long = (n: number) => "x".repeat(n);
    const list = doc(
      [todo(long(50), { title: long(200), note: long(300), projectId: "p0", labels: ["l0"] })],
      [{ name: long(70), description: long(150) }],
      [{ name: long(40) }],
    );
    const out = listText(buildAssistantContext(list, long(80), NY, NOW)).split("\n");
    expect(out[2]).toBe("Looking at: " + long(60));
    expect(out[3]).toBe(`Projects: ${long(60)} (${long(120)})`);
    expect(out[4]).toBe("Labels: " + long(30));
    expect(out[6]).toBe(`- ${long(40)} | ${long(160)} | project ${long(60)}, labels ${long(30)}, note: ${long(200)}`);
  });

  it("clips by characters and never leaves half an emoji", () => {
    expect(clipText(undefined, 5)).toBe("");
    expect(clipText(42, 5)).toBe("42");
    expect(clipText("ab😀cd", 3)).toBe("ab");
  });
});

describe("the calendar line steps by calendar days in the user's zone", () => {
  it.each([
    ["London, the night before clocks go forward", "2026-03-28T23:30:00.000Z", "Europe/London", "today Sat 2026-03-28, tomorrow Sun 2026-03-29, Mon 2026-03-30"],
    ["London, the night clocks go back", "2026-10-24T23:30:00.000Z", "Europe/London", "today Sun 2026-10-25, tomorrow Mon 2026-10-26, Tue 2026-10-27"],
    ["New York, the night before clocks go forward", "2026-03-08T04:30:00.000Z", "America/New_York", "today Sat 2026-03-07, tomorrow Sun 2026-03-08, Mon 2026-03-09"],
    ["New York, the night clocks go back", "2026-11-01T04:30:00.000Z", "America/New_York", "today Sun 2026-11-01, tomorrow Mon 2026-11-02, Tue 2026-11-03"],
  ])("%s", (_, now, tz, start) => {
    const line = calendarLine(now, tz);
    expect(line.startsWith("Calendar: " + start + ", ")).toBe(true);
    expect(line.split(", ")).toHaveLength(15);
  });
});

describe("the instructions", () => {
  it("are eighteen lines naming the five tools, with empty lines where the text breaks", () => {
    const text = systemPrompt.split("\n");
    expect(text).toHaveLength(18);
    expect(text.map((l, i) => (l === "" ? i : -1)).filter((i) => i >= 0)).toEqual([1, 3, 16]);
    expect(text[0]).toBe("You turn what the user says into changes to their to-do list, in an app called Quorbel.");
    expect(text[2]).toContain("add_task, update_task, complete_task, delete_task, create_project.");
    expect(text.slice(5, 16).every((l) => l.startsWith("- "))).toBe(true);
    expect(text[17]).toBe(
      "If the request is unclear, names a task that isn't in the list, or isn't a change to the list at all, make no tool calls and reply with one short sentence saying what you'd need. When you do call tools, write no text.",
    );
  });
});
