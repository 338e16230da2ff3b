import { describe, expect, it } from "vitest";
import type { Todo } from "../../lib/todo-list";
import type { ListGroup, ListRow } from "./open-list-builder";
import { FIRST_DRAWN, WHOLE_LIST, drawnIndexes, firstDrawn, heldIndexes, listEntries } from "./windowed-list";

const row = (id: string): ListRow => ({ todo: { id } as Todo, depth: 0 });
const group = (index: number, label: string): ListGroup => ({ index, label, count: 0 });

describe("listEntries", () => {
  it("puts each heading before the row at its index and an end group after the last row", () => {
    const entries = listEntries([row("a"), row("b")], [group(0, "Top"), group(1, "Mid"), group(2, "Empty")]);
    expect(entries.map((e) => (e.kind === "row" ? e.key : `${e.group.label}${e.first ? "*" : ""}`))).toEqual([
      "Top*", "a", "Mid", "b", "Empty",
    ]);
  });
});

describe("drawnIndexes", () => {
  const range = (startIndex: number, endIndex: number, count: number) => ({ startIndex, endIndex, overscan: 2, count });
  it.each([
    ["a short list whole", range(0, 3, 10), [], Array.from({ length: 10 }, (_, i) => i)],
    ["the view and its margin", range(100, 103, 500), [], [98, 99, 100, 101, 102, 103, 104, 105]],
    ["pinned rows far away, in order", range(100, 101, 500), [3, 400], [3, 98, 99, 100, 101, 102, 103, 400]],
    ["a pinned row already drawn once", range(100, 101, 500), [100, -1, 900], [98, 99, 100, 101, 102, 103]],
  ])("draws %s", (_, given, pinned, expected) => {
    expect(drawnIndexes(given, pinned)).toEqual(expected);
  });
  it("draws a list one longer than the whole-list size in windows", () => {
    expect(drawnIndexes(range(0, 1, WHOLE_LIST + 1), [])).toEqual([0, 1, 2, 3]);
  });
});

describe("firstDrawn", () => {
  it.each([
    ["the rows that fit, with their gaps", 578, 36, 2, 16],
    ["compact rows in the same height", 578, 32, 2, 17],
    ["a row cut by the edge counts", 580, 36, 2, 16],
    ["at most the cap in a tall view", 2160, 36, 2, FIRST_DRAWN],
    ["the cap with no height to go by", 0, 36, 2, FIRST_DRAWN],
    ["the cap without a row height", 700, 0, 2, FIRST_DRAWN],
  ])("draws %s", (_, height, rowHeight, gap, expected) => {
    expect(firstDrawn(height, rowHeight, gap)).toBe(expected);
  });
});

describe("heldIndexes", () => {
  const range = (startIndex: number, endIndex: number, count: number) => ({ startIndex, endIndex, overscan: 2, count });
  const long = range(100, 103, 500);
  const drawn = drawnIndexes(long, [3]);
  it.each([
    ["only the view and the pinned row", new Set([3]), [3, 100, 101, 102, 103]],
    ["margin rows already drawn stay", new Set([3, 99, 104]), [3, 99, 100, 101, 102, 103, 104]],
  ])("keeps %s", (_, keep, expected) => {
    expect(heldIndexes(long, drawn, keep)).toEqual(expected);
  });
  it("leaves a short list whole", () => {
    const short = range(0, 3, WHOLE_LIST);
    expect(heldIndexes(short, drawnIndexes(short, []), new Set())).toHaveLength(WHOLE_LIST);
  });
});
