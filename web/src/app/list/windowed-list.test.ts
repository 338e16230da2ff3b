import { describe, expect, it } from "vitest";
import type { Todo } from "../../lib/todo-list";
import type { ListGroup, ListRow } from "./open-list-builder";
import { FIRST_DRAWN, WHOLE_LIST, drawnIndexes, firstDrawn, listEntries } from "./windowed-list";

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
    ["a window's rows and the margin below", 700, 36, 24],
    ["compact rows in the same window", 700, 32, 26],
    ["at most the cap in a tall window", 2160, 36, FIRST_DRAWN],
    ["the cap with no layout to go by", 0, 36, FIRST_DRAWN],
    ["the cap without a row height", 700, 0, FIRST_DRAWN],
  ])("draws %s", (_, height, rowHeight, expected) => {
    expect(firstDrawn(height, rowHeight)).toBe(expected);
  });
});
