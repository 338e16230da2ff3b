import { describe, expect, it, vi } from "vitest";
import type { Todo } from "../../lib/todo-list";
import { draftFromTodo, draftOutsideChanges, emptyDraft, finishDraft, normalisedDraft, sameDraftValue, type TodoDraft } from "./todo-draft";

const todo = (fields: Partial<Todo> = {}): Todo => ({
  id: "t",
  title: "Write intro",
  projectId: null,
  parentId: null,
  order: 0,
  done: false,
  completedAt: null,
  urgent: false,
  dueAt: null,
  createdAt: "2026-03-01T09:00:00.000Z",
  ...fields,
});
const draft = (fields: Partial<TodoDraft> = {}): TodoDraft => ({ ...emptyDraft(null), ...fields });

describe("finishDraft", () => {
  it.each([[""], ["   "], ["\t\n"]])("gives nothing for the title %j", (title) => {
    const create = vi.fn();
    expect(finishDraft(draft({ title, creatingProject: true, newName: "New" }), create)).toBeNull();
    expect(create).not.toHaveBeenCalled();
  });

  it("hands on the trimmed fields, with no note when it is blank", () => {
    const fields = finishDraft(
      draft({ title: "  Call Sam ", projectId: "p", priority: "high", note: "  ", inReview: true, reviewUrl: "x.com" }),
      vi.fn(),
    );
    expect(fields).toEqual({
      title: "Call Sam",
      projectId: "p",
      urgent: false,
      priority: "high",
      dueAt: null,
      startAt: null,
      estimate: null,
      repeat: null,
      note: null,
    });
  });

  it("creates the asked-for project, or none when its name is blank", () => {
    const create = vi.fn(() => "new-id");
    expect(finishDraft(draft({ title: "A", projectId: "p", creatingProject: true, newName: "  Garden ", newColor: "sky" }), create)?.projectId).toBe("new-id");
    expect(create).toHaveBeenCalledWith("Garden", "sky");
    create.mockClear();
    expect(finishDraft(draft({ title: "A", projectId: "p", creatingProject: true, newName: "  " }), create)?.projectId).toBeNull();
    expect(create).not.toHaveBeenCalled();
  });
});

describe("draftFromTodo and normalisedDraft", () => {
  it("reads missing fields as empty", () => {
    expect(draftFromTodo(todo({ review: { at: "x", url: null } }))).toEqual({
      title: "Write intro",
      projectId: null,
      urgent: false,
      priority: null,
      dueAt: null,
      startAt: null,
      estimate: null,
      repeat: null,
      note: "",
      inReview: true,
      reviewUrl: "",
    });
  });

  it.each([
    ["figma.com/file/abc", "https://figma.com/file/abc"],
    ["https://example.com", "https://example.com"],
    ["two words", ""],
    ["", ""],
  ])("stores the review link %j as %j", (reviewUrl, want) => {
    expect(normalisedDraft(draft({ reviewUrl, title: " t ", note: " n " }))).toMatchObject({ reviewUrl: want, title: "t", note: "n" });
  });
});

describe("draftOutsideChanges", () => {
  it("takes a due time changed elsewhere and keeps the typed title", () => {
    const before = todo();
    const after = todo({ dueAt: "2026-03-03T14:00:00.000Z" });
    const open = { ...emptyDraft(null), ...draftFromTodo(before), title: "Write the intro" };
    expect(draftOutsideChanges(open, before, after)).toEqual({ dueAt: "2026-03-03T14:00:00.000Z" });
  });

  it("lets a title changed elsewhere replace the typed one", () => {
    const before = todo();
    const after = todo({ title: "Intro, second pass" });
    const open = { ...emptyDraft(null), ...draftFromTodo(before), title: "Write the intro" };
    expect(draftOutsideChanges(open, before, after)).toEqual({ title: "Intro, second pass" });
  });

  it("leaves a field the draft already holds", () => {
    const before = todo();
    const after = todo({ title: "Write intro!", note: "see doc" });
    const open = { ...emptyDraft(null), ...draftFromTodo(before), title: " Write intro! ", note: "see doc" };
    expect(draftOutsideChanges(open, before, after)).toEqual({});
  });

  it("compares repeats by their JSON text", () => {
    expect(sameDraftValue({ every: 1, unit: "week" }, { every: 1, unit: "week" })).toBe(true);
    expect(sameDraftValue({ every: 1, unit: "week" }, { unit: "week", every: 1 })).toBe(false);
    expect(sameDraftValue(undefined, null)).toBe(true);
  });
});
