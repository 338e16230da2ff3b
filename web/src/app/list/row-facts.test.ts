import { describe, expect, it } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import type { Label } from "../../lib/todo-list";
import {
  boxStatus,
  dueMark,
  estimateMark,
  isTicked,
  labelChips,
  noteKind,
  rowLabel,
  rowTone,
  sourceMark,
  startsText,
  statusChip,
  subtaskCounter,
} from "./row-facts";

const DAY = 24 * 3600 * 1000;
const NOW = new Date(2026, 5, 10, 12, 0, 0).getTime();
const iso = (ms: number) => new Date(ms).toISOString();

describe("row tone and label", () => {
  it.each([
    ["plain", todo("a", { title: "Pay rent" }), "plain", "Pay rent"],
    ["urgent", todo("a", { title: "Pay rent", urgent: true }), "urgent", "Pay rent, urgent"],
    ["due", todo("a", { title: "Pay rent", dueAt: iso(NOW + DAY) }), "remind", "Pay rent"],
    ["urgent and due", todo("a", { title: "Pay rent", urgent: true, dueAt: iso(NOW) }), "urgent", "Pay rent, urgent"],
    ["in review", todo("a", { title: "Pay rent", review: { at: iso(NOW), url: null } }), "waiting", "Pay rent, in review"],
    ["urgent in review", todo("a", { title: "Pay rent", urgent: true, review: { at: iso(NOW), url: null } }), "waiting", "Pay rent, in review"],
    ["done with a review", todo("a", { title: "Pay rent", done: true, completedAt: iso(NOW), review: { at: iso(NOW), url: null } }), "plain", "Pay rent"],
  ] as const)("%s", (_, t, tone, label) => {
    expect(rowTone(t)).toBe(tone);
    expect(rowLabel(t)).toBe(label);
  });
});

describe("label chips", () => {
  const labels: Label[] = ["Home", "Work", "Errands", "Later"].map((name, order) => ({ id: name, name, color: "red", order }));
  it.each([
    [1, false, ["Home"], null],
    [2, false, ["Home", "Work"], null],
    [3, false, ["Home", "Work"], { text: "+1", title: "Errands" }],
    [4, false, ["Home", "Work"], { text: "+2", title: "Errands, Later" }],
    [1, true, ["Home"], null],
    [2, true, ["Home"], { text: "+1", title: "Work" }],
    [3, true, ["Home"], { text: "+2", title: "Work, Errands" }],
  ] as const)("%i labels, touch %s", (n, touch, shown, more) => {
    const chips = labelChips(labels.slice(0, n), touch);
    expect(chips.shown.map((l) => l.name)).toEqual(shown);
    expect(chips.more).toEqual(more);
  });
});

describe("sub-task counter", () => {
  it.each([
    [{ done: 1, total: 3 }, false, "1/3", "1 of 3 sub-tasks done — show them", false],
    [{ done: 1, total: 3 }, true, "1/3", "1 of 3 sub-tasks done — hide them", false],
    [{ done: 2, total: 2 }, false, "2/2", "2 of 2 sub-tasks done — show them", true],
    [{ done: 0, total: 1 }, true, "0/1", "0 of 1 sub-tasks done — hide them", false],
  ])("%o expanded %s", (progress, expanded, text, label, complete) => {
    expect(subtaskCounter(progress, expanded)).toEqual({ text, label, complete });
  });
});

describe("the row's marks", () => {
  it("ticks the box when done, completing or previewed as completed, never for ghosts or reopened previews", () => {
    const open = todo("a");
    const done = todo("a", { done: true, completedAt: iso(NOW) });
    expect(isTicked(open, false, null, false)).toBe(false);
    expect(isTicked(done, false, null, false)).toBe(true);
    expect(isTicked(open, true, null, false)).toBe(true);
    expect(isTicked(open, false, "completed", false)).toBe(true);
    expect(isTicked(done, false, "reopened", false)).toBe(false);
    expect(isTicked(done, false, null, true)).toBe(false);
  });

  it.each([
    [{}, undefined],
    [{ phase: { is: "backlog" as const, at: iso(NOW) } }, "backlog"],
    [{ phase: { is: "in_progress" as const, at: iso(NOW) } }, "in_progress"],
    [{ review: { at: iso(NOW), url: null } }, "in_review"],
  ])("the box of %o looks like %s", (fields, status) => {
    expect(boxStatus(todo("a", fields))).toBe(status);
  });

  it("shows Starts only while the start lies ahead of an open to-do", () => {
    const later = new Date(2026, 5, 10, 18, 0, 0);
    expect(startsText(todo("a", { startAt: later.toISOString() }), NOW)).toBe(
      `Starts ${later.toLocaleDateString(undefined, { month: "short", day: "numeric" })}`,
    );
    expect(startsText(todo("a", { startAt: iso(NOW - 1000) }), NOW)).toBeNull();
    expect(startsText(todo("a", { startAt: later.toISOString(), done: true, completedAt: iso(NOW) }), NOW)).toBeNull();
  });

  it.each([
    [{}, null],
    [{ note: "Call first" }, "note"],
    [{ note: "See www.example.com, then call" }, "link"],
    [{ attachments: [{ id: "1", url: "https://example.com", name: null, addedAt: iso(NOW) }] }, "link"],
    [{ attachments: [{ id: "1", url: "blob:x", name: "a.png", addedAt: iso(NOW), file: { id: "f", size: 1, type: "image/png" } }] }, "note"],
  ])("note indicator for %o is %s", (fields, kind) => {
    expect(noteKind(todo("a", fields))).toBe(kind);
  });

  it("names the tracker by key, else by app", () => {
    expect(sourceMark(todo("a", { source: { app: "jira", id: "1", key: "OPS-4", url: "u", status: "todo" } }))).toEqual({ text: "OPS-4", title: "From Jira" });
    expect(sourceMark(todo("a", { source: { app: "asana", id: "1", url: "u", status: "todo" } }))).toEqual({ text: "Asana", title: "From Asana" });
  });

  it("writes the estimate short with the long form as its title", () => {
    expect(estimateMark(todo("a", { estimate: 90 }))).toEqual({ text: "1.5h", title: "Estimate: 1.5 hours" });
    expect(estimateMark(todo("a"))).toBeNull();
  });

  it("chips a custom status in force, or Cancelled", () => {
    const customs = [{ id: "w", name: "Waiting", like: "todo" as const, order: 0 }];
    expect(statusChip(todo("a", { step: { id: "w", at: iso(NOW) } }), customs)).toBe("Waiting");
    expect(statusChip(todo("a", { done: true, completedAt: iso(NOW), cancelled: { at: iso(NOW) } }), customs)).toBe("Cancelled");
    expect(statusChip(todo("a"), customs)).toBeNull();
  });

  it("marks an overdue due time, except while in review", () => {
    expect(dueMark(todo("a", { dueAt: iso(NOW - DAY * 3) }), NOW)?.overdue).toBe(true);
    expect(dueMark(todo("a", { dueAt: iso(NOW - DAY * 3), review: { at: iso(NOW), url: null } }), NOW)?.overdue).toBe(false);
    expect(dueMark(todo("a", { dueAt: iso(NOW + DAY) }), NOW)).toEqual({ text: "Tomorrow", overdue: false });
  });
});
