// @vitest-environment jsdom
// What the note editor writes, and that reading it back gives the same document.
import type { Node as ProseNode } from "@milkdown/prose/model";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createNoteEditor, type NoteEditor } from "./create-editor";
import { escapeMarkdownText, isBareAutolink } from "./markdown-text";

let note: NoteEditor;

beforeAll(async () => {
  const root = document.createElement("div");
  document.body.append(root);
  note = await createNoteEditor(root, "", {
    onDocChange() {},
    onStateChange() {},
    onLinkKey() {},
    placeholder: () => "",
    readOnly: () => false,
  });
});
afterAll(() => note.destroy());

// Inline content: a string is text, BR a hard break, {link} a linked text.
const BR = { br: true } as const;
type Inline = string | typeof BR | { text: string; href: string; title?: string };
function inline(parts: Inline[]) {
  return parts.map((part) => {
    if (typeof part === "string") return { type: "text", text: part };
    if ("br" in part) return { type: "hardbreak", attrs: { isInline: false } };
    return { type: "text", text: part.text, marks: [{ type: "link", attrs: { href: part.href, title: part.title ?? null } }] };
  });
}
const paragraph = (...parts: Inline[]) => ({ type: "paragraph", content: inline(parts) });
const heading = (level: number, ...parts: Inline[]) => ({ type: "heading", attrs: { level }, content: inline(parts) });
// Built lazily: the table is read before the editor exists.
const docOf = (...blocks: object[]) => () => note.view.state.schema.nodeFromJSON({ type: "doc", content: blocks });

const tightList = (...items: object[]) => ({
  type: "bullet_list",
  attrs: { spread: false },
  content: items.map((item) => ({ type: "list_item", attrs: { label: "•", listType: "bullet", spread: false, checked: null }, content: [item] })),
});

// Heading ids are derived from the text, so they are left out of the comparison.
function shape(json: Record<string, unknown>): unknown {
  const { attrs, content, ...rest } = json as { attrs?: Record<string, unknown>; content?: Record<string, unknown>[] };
  const kept = attrs ? Object.fromEntries(Object.entries(attrs).filter(([key]) => key !== "id")) : undefined;
  return { ...rest, ...(kept ? { attrs: kept } : {}), ...(content ? { content: content.map(shape) } : {}) };
}
const readBack = (markdown: string) => shape(note.parse(markdown).toJSON());
const docOfJson = (doc: ProseNode) => shape(doc.toJSON());

describe("a written note reads back as the same document", () => {
  it.each([
    ["a dash item after a break", docOf(paragraph("a", BR, "- x")), "a\n\\- x"],
    ["a plus item after a break", docOf(paragraph("a", BR, "+ x")), "a\n\\+ x"],
    ["a star item after a break", docOf(paragraph("a", BR, "* x")), "a\n\\* x"],
    ["a heading mark after a break", docOf(paragraph("a", BR, "# x")), "a\n\\# x"],
    ["a numbered item after a break", docOf(paragraph("a", BR, "1. x")), "a\n1\\. x"],
    ["a numbered item with a bracket", docOf(paragraph("1) x")), "1\\) x"],
    ["a dash line under a line", docOf(paragraph("a", BR, "---")), "a\n\\---"],
    ["an equals line under a line", docOf(paragraph("a", BR, "===")), "a\n\\==="],
    ["a quote mark after a break", docOf(paragraph("a", BR, "> x")), "a\n&gt; x"],
    ["a table under a line", docOf(paragraph("| a | b |", BR, "| --- | --- |")), null],
    ["a dash at the start", docOf(paragraph("- x")), "\\- x"],
    ["a number in a list item", docOf(tightList(paragraph("1. x"))), "- 1\\. x"],
    ["a dash after a break in a list item", docOf(tightList(paragraph("a", BR, "- x"))), "- a\n  \\- x"],
    ["a rule on its own", docOf(paragraph("---")), "\\---"],
    ["four spaces at the start", docOf(paragraph("    x")), "&#32;   x"],
    ["four spaces after a break", docOf(paragraph("a", BR, "    x")), "a\n&#32;   x"],
    ["a closing bracket in link text", docOf(paragraph({ text: "a]b", href: "https://example.com" })), "[a\\]b](https://example.com)"],
    ["a heading ending in a hash", docOf(heading(2, "C #")), "## C \\#"],
    ["a heading that is only hashes", docOf(heading(1, "##")), "# \\##"],
    ["a heading ending in C#", docOf(heading(2, "C#")), "## C#"],
    ["star-wrapped words", docOf(paragraph("*not bold*")), "\\*not bold\\*"],
    ["snake case", docOf(paragraph("snake_case_name")), "snake_case_name"],
    ["a leading underscore", docOf(paragraph("_leading")), "\\_leading"],
    ["a less-than between words", docOf(paragraph("a < b")), "a < b"],
    ["a tag", docOf(paragraph("<div>")), "&lt;div>"],
    ["an ampersand", docOf(paragraph("salt & pepper")), "salt & pepper"],
    ["an entity typed as text", docOf(paragraph("&amp;")), "&amp;amp;"],
    ["a bare address", docOf(paragraph("see ", { text: "https://example.com/a_b", href: "https://example.com/a_b" })), "see https://example.com/a_b"],
    ["a www address", docOf(paragraph({ text: "www.example.com", href: "https://www.example.com" })), "www.example.com"],
    ["a link with other text", docOf(paragraph({ text: "the docs", href: "https://example.com" })), "[the docs](https://example.com)"],
    ["an address ending in a full stop", docOf(paragraph({ text: "https://example.com.", href: "https://example.com." })), "[https://example.com.](https://example.com.)"],
    ["a link with a title", docOf(paragraph({ text: "https://e.com", href: "https://e.com", title: "E" })), '[https://e.com](https://e.com "E")'],
    ["two lines", docOf(paragraph("one", BR, "two")), "one\ntwo"],
  ])("%s", (_name, build, written) => {
    const doc = build();
    const markdown = note.markdown(doc);
    if (written !== null) expect(markdown.trimEnd()).toBe(written);
    expect(readBack(markdown)).toEqual(docOfJson(doc));
  });

  // Short runs of the characters Markdown cares about, from a fixed seed, in four places: two
  // lines of a paragraph, a heading, a list item and a link's text. Trailing white space is
  // left out: readers drop it at a line's end, and writing it as an entity would clutter notes.
  it("reads back 1,500 runs of Markdown's own characters typed as text", () => {
    const characters = [..."ab -+*_#=`~><&;1.)[]()|:\\!x\t$^\"'/wht@"];
    let seed = 42;
    const next = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff;
    const run = () => Array.from({ length: 1 + Math.floor(next() * 8) }, () => characters[Math.floor(next() * characters.length)]).join("").replace(/[ \t]+$/, "");
    const failures: string[] = [];
    for (let k = 0; failures.length < 5 && k < 1500; k++) {
      const [a, b] = [run(), run()];
      if (!a.trim() || !b.trim()) continue;
      const whole = (a + b).trim();
      const shape = [
        () => docOf(paragraph(a, BR, b)),
        () => docOf(heading(2, whole)),
        () => docOf(tightList(paragraph(a, BR, b))),
        () => docOf(paragraph("see ", { text: whole, href: "https://example.com/x" }, " ok")),
      ][k % 4];
      const doc = shape()();
      const markdown = note.markdown(doc);
      if (JSON.stringify(readBack(markdown)) !== JSON.stringify(docOfJson(doc))) failures.push(JSON.stringify([a, b, markdown]));
    }
    expect(failures).toEqual([]);
  });

  it("reads a single line break as a line break", () => {
    const doc = note.parse("one\ntwo");
    expect(doc.firstChild?.child(1).type.name).toBe("hardbreak");
    expect(note.markdown(doc).trimEnd()).toBe("one\ntwo");
  });
});

describe("escapeMarkdownText", () => {
  it.each([
    ["a\\b", "a\\\\b"],
    ["`x`", "\\`x\\`"],
    ["~x~", "\\~x\\~"],
    ["[x]", "\\[x]"],
    ["a_b", "a_b"],
    ["ä_ö", "ä_ö"],
    ["名_前", "名_前"],
    ["a_", "a\\_"],
    ["_a", "\\_a"],
    ["a _ b", "a \\_ b"],
    ["&#123;", "&amp;#123;"],
    ["&#x1F;", "&amp;#x1F;"],
    ["&copy;", "&amp;copy;"],
    ["& x;", "& x;"],
    ["&copy", "&copy"],
    ["<b", "&lt;b"],
    ["</", "&lt;/"],
    ["<!", "&lt;!"],
    ["<?", "&lt;?"],
    ["< 3", "< 3"],
    ["<3", "<3"],
    [">x", "&gt;x"],
    ["x>y", "x>y"],
  ])("%j is written %j", (text, want) => {
    expect(escapeMarkdownText(text)).toBe(want);
  });
});

describe("isBareAutolink", () => {
  it.each([
    ["https://a.com", "https://a.com", true],
    ["HTTPS://a.com", "HTTPS://a.com", true],
    ["https://a.com", "https://b.com", false],
    ["www.a.com", "https://www.a.com", true],
    ["www.a.com", "http://www.a.com", true],
    ["www.a.com", "https://a.com", false],
    ["me@a.com", "mailto:me@a.com", true],
    ["me@a.com", "https://a.com", false],
    ["https://a.com.", "https://a.com.", false],
    ["https://a.com)", "https://a.com)", false],
    ["a b", "a b", false],
    ["", "", false],
    ["docs", "https://docs", false],
  ])("%j for %j is %s", (text, address, want) => {
    expect(isBareAutolink(text, address)).toBe(want);
  });
});
