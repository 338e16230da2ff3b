import { describe, expect, it } from "vitest";
import { firstLinkIn, isInReview, normaliseLink, reviewRecord, splitLinks, type LinkSegment } from "./todo-links";
import { todo } from "./todo-fixtures";

const NOW = "2026-06-01T10:00:00.000Z";

describe("links", () => {
  it.each<[string | null | undefined, string | null]>([
    ["see https://example.com/a, then", "https://example.com/a"],
    ["(www.example.com/x).", "https://www.example.com/x"],
    ["WWW.Example.com", "https://WWW.Example.com"],
    ['quoted "http://a.example/b"', "http://a.example/b"],
    ["<https://a.example/p?q=1>", "https://a.example/p?q=1"],
    ["first http://one.example then http://two.example", "http://one.example"],
    ["nohttp://x.example", null],
    ["no link here", null],
    [null, null],
    [undefined, null],
  ])("firstLinkIn %j", (text, link) => {
    expect(firstLinkIn(text)).toBe(link);
  });

  it.each<[string, string | null | undefined]>([
    ["", null],
    ["   ", null],
    ["example.com/docs/page", "https://example.com/docs/page"],
    ["localhost.test:8080#top", "https://localhost.test:8080#top"],
    ["sub.my_host-1.example?x", "https://sub.my_host-1.example?x"],
    ["http://a.example", "http://a.example"],
    ["HTTPS://A.example/x", "HTTPS://A.example/x"],
    ["www.example.com", "https://www.example.com"],
    ["two words", undefined],
    ["see www.example.com/pr/4, thanks", "https://www.example.com/pr/4"],
    ["localhost", undefined],
    ["http://", undefined],
    ["mailto:a@b.example", undefined],
  ])("normaliseLink %j", (text, link) => {
    expect(normaliseLink(text)).toBe(link);
  });

  it.each<[string, LinkSegment[]]>([
    ["", []],
    ["plain", [{ text: "plain", url: null }]],
    [
      "See www.a.example/x, and (https://b.example).",
      [
        { text: "See ", url: null },
        { text: "www.a.example/x", url: "https://www.a.example/x" },
        { text: ", and (", url: null },
        { text: "https://b.example", url: "https://b.example" },
        { text: ").", url: null },
      ],
    ],
    [
      "http://a.example! http://b.example",
      [
        { text: "http://a.example", url: "http://a.example" },
        { text: "! ", url: null },
        { text: "http://b.example", url: "http://b.example" },
      ],
    ],
  ])("splitLinks %j", (text, segments) => {
    expect(splitLinks(text)).toEqual(segments);
    expect(splitLinks(text).map((s) => s.text).join("")).toBe(text);
  });
});

describe("review", () => {
  it.each<[string, Parameters<typeof todo>[1], boolean]>([
    ["open with a review", { review: { at: NOW, url: null } }, true],
    ["done with a review", { review: { at: NOW, url: null }, done: true }, false],
    ["no review", { review: null }, false],
  ])("isInReview: %s", (_, fields, expected) => {
    expect(isInReview(todo("t", fields))).toBe(expected);
  });

  it("reviewRecord keeps an existing review's time", () => {
    expect(reviewRecord(todo("t", { review: { at: "2026-01-01T00:00:00.000Z", url: "x" } }), "y", NOW)).toEqual({ at: "2026-01-01T00:00:00.000Z", url: "y" });
    expect(reviewRecord(todo("t"), null, NOW)).toEqual({ at: NOW, url: null });
  });
});
