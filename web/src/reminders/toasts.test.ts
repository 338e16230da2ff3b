import { describe, expect, it } from "vitest";
import { dueLabel, timeAgo } from "../lib/relative-dates";
import { moreWaitingText, readToastList, stackToasts, toastDueTime, toastWhenText, type ToastItem } from "./toasts";

const DUE = Date.UTC(2024, 5, 3, 15, 0);

function toast(over: Partial<ToastItem> = {}): ToastItem {
  return {
    id: "quorbel:t1:2024-06-03T15:00:00.000Z",
    todo: "t1",
    title: "Call the bank",
    body: "",
    at: DUE,
    repeating: false,
    ...over,
  };
}

describe("stackToasts", () => {
  it("shows the three newest and counts the rest", () => {
    const list = [1, 5, 3, 4, 2].map((n) => toast({ id: `t${n}`, at: n * 1000 }));
    const { cards, more } = stackToasts(list);
    expect(cards.map((t) => t.id)).toEqual(["t5", "t4", "t3"]);
    expect(more).toBe(2);
    expect(list.map((t) => t.id)).toEqual(["t1", "t5", "t3", "t4", "t2"]); // input untouched
  });

  it("keeps the given order for equal times and never counts below zero", () => {
    const list = [toast({ id: "a" }), toast({ id: "b" })];
    expect(stackToasts(list)).toEqual({ cards: list, more: 0 });
    expect(stackToasts([])).toEqual({ cards: [], more: 0 });
  });
});

describe("toastDueTime", () => {
  it.each([
    ["the to-do's due text", "quorbel:t1:2024-06-03T15:00:00.000Z", DUE],
    ["a snoozed copy's milliseconds", "quorbel:t1:snooze-1717430400000", 1717430400000],
    ["a snoozed copy with a fraction", "quorbel:t1:snooze-1717430400000.5", 1717430400000.5],
    ["a zone offset", "quorbel:t1:2024-06-03T17:00:00+02:00", DUE],
    ["a suffix that is no date", "quorbel:t1:whenever", 42],
    ["a bare number", "quorbel:t1:12", 42],
    ["snooze- without digits", "quorbel:t1:snooze-soon", 42],
    ["an impossible date", "quorbel:t1:2024-13-45T99:00:00Z", 42],
    ["no second colon", "quorbel:t1", 42],
    ["a test notification", "quorbel-1717430400000000000", 42],
  ])("reads %s", (_what, id, due) => {
    expect(toastDueTime(toast({ id, at: 42 }))).toBe(due);
  });
});

describe("toastWhenText", () => {
  it("says Test reminder without a to-do", () => {
    expect(toastWhenText(toast({ todo: null, id: "quorbel-1" }), DUE)).toBe("Test reminder");
    expect(toastWhenText(toast({ todo: "" }), DUE)).toBe("Test reminder");
  });

  it("adds the time ago only from a minute past due", () => {
    const item = toast();
    expect(toastWhenText(item, DUE)).toBe(`Due ${dueLabel(DUE, DUE)}`);
    expect(toastWhenText(item, DUE + 59_999)).toBe(`Due ${dueLabel(DUE, DUE + 59_999)}`);
    expect(toastWhenText(item, DUE + 60_000)).toBe(`Due ${dueLabel(DUE, DUE + 60_000)} · 1 min ago`);
    const later = DUE + 3 * 3_600_000;
    expect(toastWhenText(item, later)).toBe(`Due ${dueLabel(DUE, later)} · ${timeAgo(DUE, later)}`);
  });

  it("words a snoozed copy by its new time, not the notification's", () => {
    const snoozedTo = DUE + 3_600_000;
    const item = toast({ id: `quorbel:t1:snooze-${snoozedTo}`, at: DUE - 86_400_000 });
    expect(toastWhenText(item, snoozedTo + 30_000)).toBe(`Due ${dueLabel(snoozedTo, snoozedTo + 30_000)}`);
  });
});

describe("moreWaitingText", () => {
  it("counts the waiting toasts", () => {
    expect(moreWaitingText(2)).toBe("2 more waiting");
  });
});

describe("readToastList", () => {
  it("takes the native list as it comes", () => {
    const item = { id: "quorbel:t1:x", todo: "t1", title: "A", body: "B", at: 1.0, repeating: true };
    expect(readToastList([item])).toEqual([item]);
  });

  it("refuses what is not a list and mends damaged entries", () => {
    expect(readToastList(null)).toBeNull();
    expect(readToastList({ id: "x" })).toBeNull();
    expect(readToastList([null, 3, { title: "no id" }, { id: "x", at: "soon", repeating: "yes" }])).toEqual([
      { id: "x", todo: null, title: "", body: "", at: 0, repeating: false },
    ]);
  });
});
