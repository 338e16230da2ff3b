import { describe, expect, it } from "vitest";
import { emptyWords, type EmptyFacts } from "./list-empty";

const base: EmptyFacts = { query: null, view: "__all", viewName: null, anyLiveTodo: true, projectHasDone: false };

describe("emptyWords for the tabs", () => {
  it.each<[Partial<EmptyFacts>, string, string]>([
    [{ tab: "review" }, "Nothing out for review", "When you send something to be looked at, right-click its to-do and choose Status, then In review."],
    [{ tab: "review", touch: true }, "Nothing out for review", "When you send something to be looked at, hold its to-do and choose Status, then In review."],
    [{ tab: "backlog" }, "Nothing in the backlog", "To set something aside for later, right-click its to-do and choose Status, then Backlog."],
    [{ tab: "backlog", touch: true }, "Nothing in the backlog", "To set something aside for later, hold its to-do and choose Status, then Backlog."],
    [{ tab: "backlog", query: "milk" }, "Nothing matches “milk”", "Try another word, or clear the search."],
    [{ tab: "todo" }, "All clear", "Nothing left to do."],
  ])("%j", (facts, title, description) => {
    const words = emptyWords({ ...base, ...facts });
    expect(words.title).toBe(title);
    expect(words.description).toBe(description);
  });
});
