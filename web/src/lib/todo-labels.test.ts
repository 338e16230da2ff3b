import { describe, expect, it } from "vitest";
import type { Label, Section, TodoList } from "./todo-list";
import {
  findLabelByName,
  labelColourFor,
  labelsOf,
  liveLabelIds,
  liveLabels,
  liveSections,
  newLabel,
  newSection,
  sectionOf,
  sectionsOfProject,
  toggleId,
} from "./todo-labels";
import { deepFreeze, todo } from "./todo-fixtures";

const NOW = "2026-06-01T10:00:00.000Z";
const label = (id: string, name: string, order: number, deleted = false): Label => ({ id, name, color: "red", order, ...(deleted ? { deleted } : {}) });
const section = (id: string, projectId: string, name: string, order: number, deleted = false): Section => ({ id, projectId, name, order, ...(deleted ? { deleted } : {}) });
const doc = (fields: Partial<TodoList>) => deepFreeze({ version: 1, todos: [], projects: [], ...fields }) as TodoList;

const LABELS = deepFreeze([label("d", "Design", 2), label("c", "Copy", 1)]);

describe("labels", () => {
  it("liveLabels sorts by order and skips deleted ones and junk", () => {
    const d = doc({ labels: [label("x", "X", 0, true), ...LABELS, null as unknown as Label] });
    expect(liveLabels(d).map((l) => l.id)).toEqual(["c", "d"]);
    expect(liveLabels(doc({}))).toEqual([]);
    expect(liveLabels(doc({ labels: {} as unknown as Label[] }))).toEqual([]);
  });

  it("labelsOf keeps the order of the labels given and skips unknown ids", () => {
    expect(labelsOf(LABELS, todo("t", { labels: ["c", "gone", "d"] })).map((l) => l.id)).toEqual(["d", "c"]);
    expect(labelsOf(LABELS, todo("t"))).toEqual([]);
  });

  it.each<[string, string | undefined]>([
    ["  design ", "d"],
    ["c", "c"],
    ["COPY", "c"],
    ["Missing", undefined],
    ["", undefined],
  ])("findLabelByName %j", (text, id) => {
    expect(findLabelByName(LABELS, text)?.id).toBe(id);
  });

  it("prefers a label whose id is the text over one whose name is", () => {
    const labels = [label("x", "d", 0), label("d", "Design", 1)];
    expect(findLabelByName(labels, "d")?.id).toBe("d");
  });

  it.each<[number, string]>([
    [0, "violet"],
    [1, "peach"],
    [2, "blue"],
    [4, "cyan"],
    [16, "violet"],
  ])("the label made after %d live ones is %s", (count, colour) => {
    const live = Array.from({ length: count }, (_, i) => label(`l${i}`, `L${i}`, i));
    expect(labelColourFor(live)).toBe(colour);
  });

  it("newLabel trims, picks a colour and orders after the live ones", () => {
    expect(newLabel(LABELS, "  Bug  ", "id", NOW)).toStrictEqual({ id: "id", name: "Bug", color: "blue", order: 3, updatedAt: NOW });
    expect(newLabel([], "Bug", "id", NOW, "slate")).toMatchObject({ color: "slate", order: 0 });
  });

  it.each<[string[] | undefined, string, string[]]>([
    [undefined, "a", ["a"]],
    [["a", "b"], "a", ["b"]],
    [["a"], "b", ["a", "b"]],
  ])("toggleId %j %s", (ids, id, result) => {
    const input = ids && deepFreeze(ids);
    expect(toggleId(input, id)).toEqual(result);
  });

  it("liveLabelIds keeps the ids that name a given label, in their order", () => {
    expect(liveLabelIds(LABELS, ["gone", "c", "d"])).toEqual(["c", "d"]);
    expect(liveLabelIds(LABELS, undefined)).toEqual([]);
  });
});

describe("sections", () => {
  const SECTIONS = deepFreeze([section("s2", "A", "Later", 1), section("s1", "A", "Now", 0), section("t1", "B", "Now", 0)]);

  it("liveSections sorts by order and skips deleted ones", () => {
    const d = doc({ sections: [...SECTIONS, section("x", "A", "X", -1, true)] });
    expect(liveSections(d).map((s) => s.id)).toEqual(["s1", "t1", "s2"]);
  });

  it("sectionsOfProject", () => {
    expect(sectionsOfProject(SECTIONS, "A").map((s) => s.id)).toEqual(["s2", "s1"]);
    expect(sectionsOfProject(SECTIONS, null)).toEqual([]);
  });

  it.each<[string, string | null, string | null | undefined, string | null]>([
    ["in its project's section", "A", "s1", "s1"],
    ["a section of another project", "B", "s1", null],
    ["no project", null, "s1", null],
    ["no section", "A", null, null],
    ["a deleted section", "A", "dead", null],
  ])("sectionOf: %s", (_, projectId, sectionId, expected) => {
    const sections = [...SECTIONS, section("dead", "A", "Old", 3, true)];
    expect(sectionOf(todo("t", { projectId, sectionId }), sections)?.id ?? null).toBe(expected);
  });

  it.each<[string, string, string, Section | null]>([
    ["a new name", "A", "  Review ", { id: "id", projectId: "A", name: "Review", order: 2, updatedAt: NOW }],
    ["the name of another project's section", "B", "later", { id: "id", projectId: "B", name: "later", order: 1, updatedAt: NOW }],
    ["a name of the same project in other letters", "A", "LATER", null],
    ["an empty name", "A", "  ", null],
    ["the first section of a project", "C", "Now", { id: "id", projectId: "C", name: "Now", order: 0, updatedAt: NOW }],
  ])("newSection: %s", (_, projectId, name, expected) => {
    expect(newSection(SECTIONS, projectId, name, "id", NOW)).toStrictEqual(expected);
  });
});
