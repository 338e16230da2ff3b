// The typed marks of a title, as one table of phrases read on Wednesday 6 May 2026 at 10:40
// in Berlin. Each row gives what the words fill and the title that is stored.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

vi.hoisted(() => {
  process.env.TZ = "Europe/Berlin";
});

import type { Project, Repeat } from "../../lib/todo-list";
import { applyTypedMarks, cleanTitle, parseTypedMarks, touchedBy, UNTOUCHED, type MarkableDraft, type TouchedFields } from "./typed-marks";

const NOW = new Date(2026, 4, 6, 10, 40);
const project = (name: string, i = 0): Project => ({ id: `p-${name}`, name, color: "lime", order: i }) as Project;
const PROJECTS = ["Home", "Call", "Garden Club", "Work"].map(project);

const local = (m: number, d: number, h: number, min = 0) => new Date(2026, m - 1, d, h, min).toISOString();
const TOMORROW_9 = local(5, 7, 9);
const DAILY: Repeat = { every: 1, unit: "day" };
const WEEKLY: Repeat = { every: 1, unit: "week" };
const FORTNIGHT: Repeat = { every: 2, unit: "week" };
const MONTHLY: Repeat = { every: 1, unit: "month" };
const YEARLY: Repeat = { every: 1, unit: "year" };

interface Want {
  project?: string | null;
  dueAt?: string | null;
  repeat?: Repeat | null;
  urgent?: boolean;
  priority?: string | null;
  link?: string | null;
  stored: string;
  /** The marked stretches, as text. */
  marked?: string[];
}

const EMPTY_DRAFT: MarkableDraft = {
  projectId: null,
  urgent: false,
  priority: null,
  dueAt: null,
  repeat: null,
  creatingProject: false,
  newName: "",
};

// prettier-ignore
const cases: Array<[string, Want]> = [
  // each kind alone
  ["Water the plants", { stored: "Water the plants", marked: [] }],
  ["Ring mum tomorrow", { dueAt: TOMORROW_9, stored: "Ring mum", marked: ["tomorrow"] }],
  ["Ring mum tomorrow at 3pm", { dueAt: local(5, 7, 15), stored: "Ring mum", marked: ["tomorrow at 3pm"] }],
  ["Ring mum today", { dueAt: local(5, 6, 11), stored: "Ring mum", marked: ["today"] }],
  ["Pack bags tonight", { dueAt: local(5, 6, 22), stored: "Pack bags" }],
  ["Stretch every day", { repeat: DAILY, dueAt: TOMORROW_9, stored: "Stretch" }],
  ["Pay rent every month", { repeat: MONTHLY, dueAt: TOMORROW_9, stored: "Pay rent", marked: ["every month"] }],
  ["Water ferns every other week", { repeat: FORTNIGHT, stored: "Water ferns" }],
  ["Water ferns each 2 weeks", { repeat: FORTNIGHT, stored: "Water ferns" }],
  ["Water ferns fortnightly", { repeat: FORTNIGHT, stored: "Water ferns" }],
  ["Bi-weekly sync prep", { repeat: FORTNIGHT, stored: "Bi-weekly sync prep" }],
  ["Clean the fridge weekly", { repeat: WEEKLY, stored: "Clean the fridge" }],
  ["Renew the domain annually", { repeat: YEARLY, stored: "Renew the domain" }],
  ["Standup daily notes", { repeat: DAILY, dueAt: TOMORROW_9, stored: "Standup daily notes", marked: ["daily"] }],
  ["Standup daily", { repeat: DAILY, stored: "Standup" }],
  ["Gym every monday", { repeat: WEEKLY, dueAt: local(5, 11, 9), stored: "Gym", marked: ["every ", "monday"] }],
  ["Fix the leak asap", { urgent: true, stored: "Fix the leak", marked: ["asap"] }],
  ["Call the bank right away", { urgent: true, stored: "Call the bank" }],
  ["Reply straight   away", { urgent: true, stored: "Reply" }],
  ["File taxes top priority", { urgent: true, priority: null, stored: "File taxes" }],
  ["urgent: call mum", { urgent: true, stored: "call mum" }],
  ["Urgent: call mum", { urgent: true, stored: "Call mum" }],
  ["Urgently fix prod", { urgent: true, stored: "Fix prod" }],
  ["Insurgent novel", { urgent: false, stored: "Insurgent novel", marked: [] }],
  ["Tidy desk low priority", { priority: "low", stored: "Tidy desk" }],
  ["Book flights asap high priority", { urgent: true, priority: "high", stored: "Book flights" }],
  ["Read https://example.com/a?b=1 later", { link: "https://example.com/a?b=1", stored: "Read later", marked: ["https://example.com/a?b=1"] }],
  ["See www.example.org/x.", { link: "https://www.example.org/x", stored: "See." }],
  // project names, with and without "#", and each lead-in
  ["Fix the sink at home tomorrow", { project: null, dueAt: TOMORROW_9, stored: "Fix the sink at home", marked: ["tomorrow"] }],
  ["Fix the sink for home tomorrow", { project: "Home", stored: "Fix the sink for home", marked: ["home", "tomorrow"] }],
  ["Fix the sink in home", { project: "Home", stored: "Fix the sink in home" }],
  ["Plan roses under garden club soon", { project: "Garden Club", stored: "Plan roses under garden club soon" }],
  ["Budget project work draft", { project: "Work", stored: "Budget project work draft" }],
  ["Fix the sink at Home soon", { project: "Home", stored: "Fix the sink at Home soon" }],
  ["Fix the sink home", { project: "Home", stored: "Fix the sink home" }],
  ["#home fix sink", { project: "Home", stored: "home fix sink", marked: ["#home"] }],
  ["Paint fence #garden club", { project: "Garden Club", stored: "Paint fence garden club" }],
  ["Homework for school", { project: null, stored: "Homework for school" }],
  ["Call the bank", { project: null, stored: "Call the bank" }],
  ["Call", { project: "Call", stored: "Call" }],
  ["Call grandma", { project: "Call", stored: "Call grandma" }],
  ["Call it a day", { project: null, stored: "Call it a day" }],
  // weekday and month words alone are never dates
  ["Sort the mail by sat", { dueAt: null, stored: "Sort the mail by sat" }],
  ["Wed plans", { dueAt: null, stored: "Wed plans" }],
  ["March with the band", { dueAt: null, stored: "March with the band" }],
  ["Review May's report", { dueAt: null, stored: "Review May's report", marked: [] }],
  ["Review May\u2019s report", { dueAt: null, stored: "Review May\u2019s report" }],
  ["Do it now", { dueAt: null, stored: "Do it now" }],
  ["Send 3/4", { dueAt: null, stored: "Send 3/4" }],
  ["Send it on 3/4", { dueAt: new Date(2027, 2, 4, 9).toISOString(), stored: "Send it", marked: ["on 3/4"] }],
  ["Renew passport on friday", { dueAt: local(5, 8, 9), stored: "Renew passport", marked: ["on friday"] }],
  ["Submit report by fri at 3pm", { dueAt: local(5, 8, 15), stored: "Submit report" }],
  ["Dentist due 12 june", { dueAt: local(6, 12, 9), stored: "Dentist" }],
  // overlaps: the link first, then by start, longer first at the same start
  ["Read https://x.com/tomorrow-asap", { link: "https://x.com/tomorrow-asap", dueAt: null, urgent: false, stored: "Read" }],
  ["Home tomorrow", { project: "Home", dueAt: TOMORROW_9, stored: "Home" }],
  ["Prep for work tomorrow asap - high priority", { project: "Work", dueAt: TOMORROW_9, urgent: true, priority: "high", stored: "Prep for work" }],
  // a title of nothing but marks is stored as typed
  ["tomorrow", { dueAt: TOMORROW_9, stored: "tomorrow" }],
  ["  asap  ", { urgent: true, stored: "asap" }],
  ["", { stored: "", marked: [] }],
  ["   ", { stored: "", marked: [] }],
];

// The clock stands still at NOW, so "tomorrow at 09:00" for a bare repeat is known.
beforeAll(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
});
afterAll(() => {
  vi.useRealTimers();
});

describe("parseTypedMarks", () => {
  // Fields as an empty draft takes them from the marks (a bare repeat brings tomorrow 09:00).
  it.each(cases)("%j", (title, want) => {
    const parsed = parseTypedMarks(title, PROJECTS, NOW);
    const { state } = applyTypedMarks(EMPTY_DRAFT, parsed, UNTOUCHED);
    if ("project" in want) expect(parsed.project?.name ?? null).toBe(want.project);
    if ("project" in want) expect(state.projectId).toBe(want.project ? `p-${want.project}` : null);
    if ("dueAt" in want) expect(state.dueAt).toBe(want.dueAt);
    if ("repeat" in want) expect(state.repeat).toEqual(want.repeat);
    if ("urgent" in want) expect(state.urgent).toBe(want.urgent);
    if ("priority" in want) expect(state.priority).toBe(want.priority);
    if ("link" in want) expect(parsed.link).toBe(want.link);
    if (want.marked) expect(parsed.marks.map((m) => title.slice(m.start, m.end))).toEqual(want.marked);
    expect(cleanTitle(title, parsed.marks)).toBe(want.stored);
    for (let i = 1; i < parsed.marks.length; i++) expect(parsed.marks[i].start).toBeGreaterThanOrEqual(parsed.marks[i - 1].end);
  });

  it("leaves a draft's own due time to a bare repeat", () => {
    const parsed = parseTypedMarks("Pay rent monthly", PROJECTS, NOW);
    expect(parsed.dueAt).toBeNull();
    const kept = applyTypedMarks({ ...EMPTY_DRAFT, dueAt: local(5, 20, 8) }, parsed, UNTOUCHED);
    expect(kept.state).toMatchObject({ dueAt: local(5, 20, 8), repeat: MONTHLY });
  });

  it("takes the longest of 100 project names that are prefixes of one another", () => {
    const many = Array.from({ length: 100 }, (_, i) => project("Launch" + " plan".repeat(i % 10) + (i >= 10 ? ` ${i}` : ""), i));
    many.push(project("Launch plan plan", 100));
    const parsed = parseTypedMarks("Review notes for launch plan plan tomorrow", many, NOW);
    expect(parsed.project?.name).toBe("Launch plan plan");
    expect(parsed.dueAt).toBe(TOMORROW_9);
    expect(parseTypedMarks("#launch plan plan 42 kickoff", many, NOW).project?.name).toBe("Launch plan plan 42");
    expect(parseTypedMarks("Launch", many, NOW).project?.name).toBe("Launch");
  });

  it("skips deleted projects and one-letter names", () => {
    const gone = { ...project("Home"), deleted: true };
    expect(parseTypedMarks("#home", [gone, project("H")], NOW).project).toBeNull();
  });
});

describe("marks touched by hand", () => {
  const title = "Fix the sink for home tomorrow asap weekly high priority";
  const parsed = parseTypedMarks(title, PROJECTS, NOW);

  it.each<[string, object, Partial<MarkableDraft>, string[]]>([
    ["nothing touched", {}, { projectId: "p-Home", dueAt: TOMORROW_9, urgent: true, repeat: WEEKLY, priority: "high" }, ["project", "when", "urgent", "repeat", "priority"]],
    ["a project picked", { projectId: "p-Work" }, { projectId: "p-Work" }, ["when", "urgent", "repeat", "priority"]],
    ["new-project mode", { creatingProject: true }, { projectId: null, creatingProject: true }, ["when", "urgent", "repeat", "priority"]],
    ["the reminder removed", { dueAt: null, repeat: null }, { dueAt: null, repeat: null }, ["project", "urgent", "priority"]],
    ["urgency toggled off", { urgent: false }, { urgent: false }, ["project", "when", "repeat", "priority"]],
    ["the priority cleared", { priority: null }, { priority: null }, ["project", "when", "urgent", "repeat"]],
    ["the repeat changed", { repeat: DAILY }, { repeat: DAILY }, ["project", "when", "urgent", "priority"]],
  ])("%s", (_what, patch, want, kinds) => {
    const touched: TouchedFields = touchedBy(UNTOUCHED, patch);
    const draft = { ...EMPTY_DRAFT, ...patch };
    const { marks, state } = applyTypedMarks(draft, parsed, touched);
    expect(marks.map((m) => m.kind).sort()).toEqual([...kinds].sort());
    expect(state).toMatchObject(want);
    // What is no longer a mark stays in the stored title.
    if (!kinds.includes("when")) expect(cleanTitle(title, marks)).toContain("tomorrow");
  });

  it("keeps the link mark whatever was touched", () => {
    const all = touchedBy(UNTOUCHED, { projectId: null, dueAt: null, urgent: false, priority: null, repeat: null });
    const linked = parseTypedMarks("Read https://a.example/x", PROJECTS, NOW);
    expect(applyTypedMarks(EMPTY_DRAFT, linked, all).marks.map((m) => m.kind)).toEqual(["link"]);
  });

  it("a picked project ends new-project mode only through a mark", () => {
    const { state } = applyTypedMarks({ ...EMPTY_DRAFT, creatingProject: true, newName: "Ho" }, parseTypedMarks("#home", PROJECTS, NOW), UNTOUCHED);
    expect(state).toMatchObject({ projectId: "p-Home", creatingProject: false, newName: "" });
    expect(touchedBy(UNTOUCHED, {})).toBe(UNTOUCHED);
  });
});
