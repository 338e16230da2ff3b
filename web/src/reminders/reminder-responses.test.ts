import { describe, expect, it } from "vitest";
import { deepFreeze, todo } from "../lib/todo-fixtures";
import { applyReminderResponses, readReminderResponses, type ReminderResponse } from "./reminder-responses";

const UNTIL = Date.parse("2026-03-01T10:00:00.000Z");
const todos = deepFreeze([
  todo("open1"),
  todo("open2"),
  todo("done", { done: true, completedAt: "2026-03-01T08:00:00.000Z" }),
  todo("deleted", { deleted: true }),
]);
const r = (id: string, kind: ReminderResponse["kind"], until: number | null = null): ReminderResponse => ({ id, kind, until });

describe("applyReminderResponses", () => {
  it.each<[string, ReminderResponse[], ReturnType<typeof applyReminderResponses>]>([
    ["nothing", [], { open: null, finish: [], move: [] }],
    [
      "done with a snooze for the same to-do: done, not moved",
      [r("open1", "snooze", UNTIL), r("open1", "done")],
      { open: null, finish: ["open1"], move: [] },
    ],
    [
      "done twice: finished once, in first-seen order",
      [r("open2", "done"), r("open1", "done"), r("open2", "done")],
      { open: null, finish: ["open2", "open1"], move: [] },
    ],
    [
      "two opens: the last live one",
      [r("open1", "open"), r("open2", "open"), r("missing", "open"), r("deleted", "open")],
      { open: "open2", finish: [], move: [] },
    ],
    ["an open of a done to-do still opens it", [r("done", "open")], { open: "done", finish: [], move: [] }],
    [
      "snoozes: each one in queue order, so the last wins",
      [r("open1", "snooze", UNTIL), r("open1", "snooze", UNTIL + 3_600_000)],
      {
        open: null,
        finish: [],
        move: [
          { id: "open1", dueAt: "2026-03-01T10:00:00.000Z" },
          { id: "open1", dueAt: "2026-03-01T11:00:00.000Z" },
        ],
      },
    ],
    [
      "gone, deleted or done to-dos are dropped",
      [
        r("missing", "done"),
        r("deleted", "done"),
        r("done", "done"),
        r("missing", "snooze", UNTIL),
        r("deleted", "snooze", UNTIL),
        r("done", "snooze", UNTIL),
      ],
      { open: null, finish: [], move: [] },
    ],
    ["a snooze without a time is dropped", [r("open1", "snooze", null)], { open: null, finish: [], move: [] }],
  ])("%s", (_, responses, expected) => {
    expect(applyReminderResponses(deepFreeze(responses), todos)).toEqual(expected);
  });
});

describe("readReminderResponses", () => {
  it("keeps responses and drops what is not one", () => {
    expect(
      readReminderResponses([
        { id: "a", kind: "done", until: null },
        { id: "b", kind: "snooze", until: 1772359200000.0 },
        { id: "c", kind: "open" },
        { id: "d", kind: "later", until: null },
        { kind: "done" },
        "done",
        null,
      ]),
    ).toEqual([r("a", "done"), r("b", "snooze", 1772359200000), r("c", "open")]);
    expect(readReminderResponses(null)).toEqual([]);
  });
});
