// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { TextSelection } from "@milkdown/prose/state";
import type { EditorView } from "@milkdown/prose/view";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { DescriptionField } from "../form/description-field";
import { noteEditorOf } from "./create-editor";
import { Description } from "./description";
import { loadDescription } from "./load-description";

afterEach(cleanup);

// jsdom lays nothing out; ProseMirror measures ranges to scroll the caret into view.
beforeAll(() => {
  const none = () => Object.assign([], { item: () => null }) as unknown as DOMRectList;
  Range.prototype.getClientRects = none;
  Range.prototype.getBoundingClientRect = () => new DOMRect(0, 0, 0, 0);
  if (typeof ClipboardEvent === "undefined") {
    (globalThis as { ClipboardEvent?: unknown }).ClipboardEvent = class extends Event {
      clipboardData = null;
    };
  }
});

function viewOf(): EditorView {
  const view = noteEditorOf(document.querySelector(".ProseMirror"))?.view;
  if (!view) throw new Error("no editor view");
  return view;
}

async function mount(value: string, more: Partial<Parameters<typeof Description>[0]> = {}) {
  const onChange = vi.fn();
  const utils = render(<Description value={value} onChange={onChange} {...more} />);
  await waitFor(() => expect(document.querySelector('[data-slot="description"][data-state="ready"]')).toBeTruthy());
  return { onChange, ...utils };
}

function select(from: number, to: number) {
  const view = viewOf();
  act(() => {
    view.focus();
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, from, to)));
  });
}

const last = (fn: ReturnType<typeof vi.fn>) => (fn.mock.calls.at(-1)?.[0] as string | undefined)?.trimEnd();

describe("Description", () => {
  it("leaves the note and its selection alone while it warms up idle", async () => {
    const { onChange } = await mount("- one *two*");
    const view = viewOf();
    const before = { doc: view.state.doc, selection: view.state.selection.toJSON() };
    await act(() => new Promise((done) => setTimeout(done, 400)));
    expect(view.state.doc).toBe(before.doc);
    expect(view.state.selection.toJSON()).toEqual(before.selection);
    expect(view.dom.textContent).toBe("one two");
    expect(onChange).not.toHaveBeenCalled();
  });

  it("is a text box named Description with the formatting toolbar", async () => {
    await mount("hello");
    expect(screen.getByRole("textbox", { name: "Description" }).classList.contains("fr-prose")).toBe(true);
    const bar = screen.getByRole("toolbar", { name: "Formatting" });
    const names = Array.from(bar.querySelectorAll("button")).map((b) => b.getAttribute("aria-label"));
    expect(names).toEqual(["Bold", "Italic", "Heading", "Bulleted list", "Numbered list", "Checklist", "Link"]);
  });

  it.each([
    ["Bold", "**hello**"],
    ["Italic", "*hello*"],
    ["Heading", "## hello"],
    ["Bulleted list", "- hello"],
    ["Numbered list", "1. hello"],
    ["Checklist", "- [ ] hello"],
  ])("%s formats the selection, shows pressed, and toggles back", async (name, written) => {
    const { onChange } = await mount("hello");
    select(1, 6);
    const button = screen.getByRole("button", { name });
    fireEvent.click(button);
    expect(last(onChange)).toBe(written);
    await waitFor(() => expect(button.getAttribute("aria-pressed")).toBe("true"));
    fireEvent.click(button);
    expect(last(onChange)).toBe("hello");
  });

  it("makes one item of each selected paragraph", async () => {
    const { onChange } = await mount("a\n\nb");
    select(1, 5);
    fireEvent.click(screen.getByRole("button", { name: "Bulleted list" }));
    expect(last(onChange)).toBe("- a\n- b");
    fireEvent.click(screen.getByRole("button", { name: "Checklist" }));
    expect(last(onChange)).toBe("- [ ] a\n- [ ] b");
    fireEvent.click(screen.getByRole("button", { name: "Numbered list" }));
    expect(last(onChange)).toBe("1. a\n2. b");
  });

  it("switches a bulleted list to a checklist and a numbered list", async () => {
    const { onChange } = await mount("- one\n- two");
    select(3, 3);
    fireEvent.click(screen.getByRole("button", { name: "Checklist" }));
    expect(last(onChange)).toBe("- [ ] one\n- [ ] two");
    fireEvent.click(screen.getByRole("button", { name: "Numbered list" }));
    expect(last(onChange)).toBe("1. one\n2. two");
  });

  it("adds, edits and removes a link", async () => {
    const { onChange } = await mount("hello world");
    select(1, 6);
    fireEvent.click(screen.getByRole("button", { name: "Link" }));
    const field = await screen.findByRole("textbox", { name: "Link" });
    expect(screen.getByRole("button", { name: "Add link" }).hasAttribute("disabled")).toBe(true);
    fireEvent.change(field, { target: { value: "example.com/docs" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(last(onChange)).toBe("[hello](https://example.com/docs) world");
    await waitFor(() => expect(screen.queryByRole("textbox", { name: "Link" })).toBeNull());

    select(3, 3);
    fireEvent.keyDown(viewOf().dom, { key: "k", ctrlKey: true });
    const edit = await screen.findByRole("textbox", { name: "Link" });
    expect((edit as HTMLInputElement).value).toBe("https://example.com/docs");
    fireEvent.change(edit, { target: { value: "https://example.org" } });
    fireEvent.click(screen.getByRole("button", { name: "Save link" }));
    expect(last(onChange)).toBe("[hello](https://example.org) world");

    select(3, 3);
    fireEvent.click(screen.getByRole("button", { name: "Link" }));
    const remove = await screen.findByRole("textbox", { name: "Link" });
    fireEvent.change(remove, { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "Remove link" }));
    expect(last(onChange)).toBe("hello world");
  });

  it("marks text that is not a link and stays open", async () => {
    const { onChange } = await mount("hello");
    select(6, 6);
    fireEvent.keyDown(viewOf().dom, { key: "k", ctrlKey: true });
    const field = await screen.findByRole("textbox", { name: "Link" });
    fireEvent.change(field, { target: { value: "two words" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect(screen.getByRole("textbox", { name: "Link" })).toBe(field);
    expect(onChange).not.toHaveBeenCalled();
  });

  it("inserts an address at a caret outside a link as a link to itself", async () => {
    const { onChange } = await mount("");
    select(1, 1);
    fireEvent.click(screen.getByRole("button", { name: "Link" }));
    const field = await screen.findByRole("textbox", { name: "Link" });
    fireEvent.change(field, { target: { value: "https://example.com" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(last(onChange)).toBe("https://example.com");
  });

  it("links an address typed before a space, and addresses in pasted text", async () => {
    const { onChange } = await mount("go to");
    const view = viewOf();
    select(6, 6);
    act(() => view.dispatch(view.state.tr.insertText(" www.example.com", 6)));
    act(() => {
      const typed = view.someProp("handleTextInput", (f) => f(view, 22, 22, " ", () => view.state.tr));
      if (!typed) view.dispatch(view.state.tr.insertText(" ", 22));
    });
    const linked = view.state.doc.firstChild!.child(1);
    expect(linked.text).toBe("www.example.com");
    expect(linked.marks[0]?.attrs.href).toBe("https://www.example.com");
    act(() => view.pasteText("and https://example.org/a."));
    expect(last(onChange)).toBe("go to www.example.com and https://example.org/a.");
    const pasted = view.state.doc.firstChild!.child(3);
    expect([pasted.text, pasted.marks[0]?.attrs.href]).toEqual(["https://example.org/a", "https://example.org/a"]);
  });

  it("takes a value from outside without reporting it as a change", async () => {
    const { onChange, rerender } = await mount("first");
    rerender(<Description value={"second **one**"} onChange={onChange} />);
    await waitFor(() => expect(viewOf().state.doc.textContent).toBe("second one"));
    expect(onChange).not.toHaveBeenCalled();
  });

  it("builds one editor when mounted twice in strict mode", async () => {
    render(
      <StrictMode>
        <Description value="hello" onChange={() => {}} />
      </StrictMode>,
    );
    await waitFor(() => expect(document.querySelector('[data-slot="description"][data-state="ready"]')).toBeTruthy());
    await act(() => new Promise((done) => setTimeout(done, 100)));
    expect(document.querySelectorAll(".ProseMirror")).toHaveLength(1);
  });

  it("turns a first-level heading into a second-level one, and that back into text", async () => {
    const { onChange } = await mount("# Title");
    select(3, 3);
    const heading = screen.getByRole("button", { name: "Heading" });
    await waitFor(() => expect(heading.getAttribute("aria-pressed")).toBe("false"));
    fireEvent.click(heading);
    expect(last(onChange)).toBe("## Title");
    fireEvent.click(heading);
    expect(last(onChange)).toBe("Title");
  });

  it("is plain text when read-only", async () => {
    await mount("hello", { readOnly: true });
    expect(screen.queryByRole("toolbar")).toBeNull();
    expect(screen.queryByRole("textbox", { name: "Description" })).toBeNull();
    expect(viewOf().editable).toBe(false);
  });

  it("focuses at the end through its handle", async () => {
    const handle = { current: null as { focus(): void } | null };
    await mount("hello", { ref: handle });
    act(() => handle.current?.focus());
    expect(viewOf().state.selection.from).toBe(viewOf().state.doc.content.size - 1);
  });

  describe("a key typed into an empty line", () => {
    const type = (data: string, init: InputEventInit = {}) => {
      const event = new InputEvent("beforeinput", { inputType: "insertText", data, bubbles: true, cancelable: true, ...init });
      act(() => {
        viewOf().dom.dispatchEvent(event);
      });
      return event;
    };

    it("is written by the editor, the caret let go before the line's break goes and put back after the text", async () => {
      const { onChange } = await mount("");
      const view = viewOf();
      select(1, 1);
      const breakAtRelease: boolean[] = [];
      const original = Selection.prototype.removeAllRanges;
      const release = vi.spyOn(Selection.prototype, "removeAllRanges").mockImplementation(function (this: Selection) {
        breakAtRelease.push(!!view.dom.querySelector("br"));
        original.call(this);
      });
      try {
        expect(type("a").defaultPrevented).toBe(true);
      } finally {
        release.mockRestore();
      }
      expect(breakAtRelease).toEqual([true]);
      expect(view.state.doc.textContent).toBe("a");
      expect(view.state.selection.from).toBe(2);
      const caret = document.getSelection()!;
      expect([caret.rangeCount, caret.anchorNode?.textContent, caret.anchorOffset]).toEqual([1, "a", 1]);
      expect(last(onChange)).toBe("a");
    });

    it.each([
      ["a line with text", "ab", 3, {}],
      ["a composition", "", 1, { isComposing: true }],
      ["a line break", "", 1, { data: "\n" }],
    ])("leaves %s to the browser", async (_, value, at, init) => {
      await mount(value);
      select(at, at);
      const event = type("x", init);
      expect(event.defaultPrevented).toBe(false);
      expect(viewOf().state.doc.textContent).toBe(value);
    });

    it("leaves it to the browser when the page's caret has moved on before the editor read it", async () => {
      await mount("one");
      const view = viewOf();
      act(() => view.dispatch(view.state.tr.insert(view.state.doc.content.size, view.state.schema.nodes.paragraph.create())));
      const empty = view.state.doc.child(0).nodeSize + 1;
      select(empty, empty);
      document.getSelection()!.collapse(view.dom.querySelector("p")!.firstChild!, 1);
      expect(type("x").defaultPrevented).toBe(false);
      expect(view.state.doc.textContent).toBe("one");
    });
  });
});

describe("loading", () => {
  it("joins one load and holds the editor's place until it is there", async () => {
    expect(loadDescription()).toBe(loadDescription());
    render(<DescriptionField value="note" onChange={() => {}} placeholder="Add a description…" />);
    await waitFor(() => expect(screen.getByRole("textbox", { name: "Description" })).toBeTruthy());
    expect(document.querySelector('[data-slot="description-pending"]')).toBeNull();
  });
});
