// The note editor's engine: CommonMark and GFM with our own text and link writing, hard
// breaks as plain line breaks, headings 1 to 3, links that never follow a plain click.
import {
  Editor,
  defaultValueCtx,
  editorViewCtx,
  editorViewOptionsCtx,
  parserCtx,
  remarkStringifyOptionsCtx,
  rootCtx,
  schemaCtx,
  serializerCtx,
} from "@milkdown/core";
import type { Ctx } from "@milkdown/ctx";
import { history } from "@milkdown/plugin-history";
import { commonmark, headingSchema, linkSchema, wrapInHeadingInputRule } from "@milkdown/preset-commonmark";
import { gfm } from "@milkdown/preset-gfm";
import { dropCursor } from "@milkdown/prose/dropcursor";
import { gapCursor } from "@milkdown/prose/gapcursor";
import { inputRules, textblockTypeInputRule } from "@milkdown/prose/inputrules";
import { DOMParser as ProseDOMParser, type Node as ProseNode } from "@milkdown/prose/model";
import { Plugin, PluginKey, type EditorState } from "@milkdown/prose/state";
import { Decoration, DecorationSet, type EditorView } from "@milkdown/prose/view";
import { $prose, $remark } from "@milkdown/utils";
import { whenIdle } from "../../lib/when-idle";
import { openLink } from "../kit/open-link";
import { linkPasted, pasteLinkOverSelection, typedLinkRule } from "./editor-links";
import { httpsForBareWww, lineBreaksAreBreaks, markdownHandlers } from "./markdown-text";

export interface EditorHooks {
  /** The document changed (typed, pasted, a command): not called for `setMarkdown`. */
  onDocChange(view: EditorView): void;
  /** The selection or focus moved: the toolbar's pressed states follow. */
  onStateChange(view: EditorView): void;
  /** Ctrl+K: open the link popover. */
  onLinkKey(): void;
  placeholder: () => string;
  readOnly: () => boolean;
}

export interface NoteEditor {
  editor: Editor;
  ctx: Ctx;
  view: EditorView;
  markdown(doc?: ProseNode): string;
  parse(markdown: string): ProseNode;
  /** Replaces the document without reporting a change. */
  setMarkdown(markdown: string): void;
  destroy(): Promise<void>;
}

const outside = new PluginKey("outside-change");

const editors = new WeakMap<Element, NoteEditor>();

/** The editor whose editable element this is (for tests and measurements). */
export function noteEditorOf(element: Element | null): NoteEditor | undefined {
  return element ? editors.get(element) : undefined;
}

const readLineBreaks = $remark("lineBreaksAreBreaks", () => lineBreaksAreBreaks);
const readBareWww = $remark("httpsForBareWww", () => httpsForBareWww);

// Text typed right after a link is not part of it.
const linkEndsAtItsText = linkSchema.extendSchema((previous) => (ctx) => ({ ...previous(ctx), inclusive: false }));

const headingRule = $prose((ctx) =>
  inputRules({ rules: [textblockTypeInputRule(/^(#{1,3})\s$/, headingSchema.type(ctx), (match) => ({ level: match[1].length }))] }),
);

function placeholderPlugin(text: () => string) {
  return new Plugin({
    props: {
      decorations(state: EditorState) {
        const { doc } = state;
        const first = doc.firstChild;
        if (doc.childCount !== 1 || !first || first.type.name !== "paragraph" || first.content.size > 0) return null;
        const label = text();
        if (!label) return null;
        return DecorationSet.create(doc, [Decoration.node(0, first.nodeSize, { class: "fr-placeholder", "data-placeholder": label })]);
      },
    },
  });
}

/** Builds the editor inside `root`; resolves once it can be typed in. */
export async function createNoteEditor(root: HTMLElement, markdown: string, hooks: EditorHooks): Promise<NoteEditor> {
  let hadFocusOnPress = false;
  const outsideFlag = { current: false };

  const behaviour = $prose(
    (ctx) =>
      new Plugin({
        view: () => ({
          update(view, previous) {
            if (!view.state.doc.eq(previous.doc) && !outsideFlag.current) hooks.onDocChange(view);
            hooks.onStateChange(view);
          },
        }),
        props: {
          handleKeyDown(_view, event) {
            if ((event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === "k") {
              if (hooks.readOnly()) return false;
              event.preventDefault();
              hooks.onLinkKey();
              return true;
            }
            return false;
          },
          handlePaste(view, event) {
            const text = event.clipboardData?.getData("text/plain") ?? "";
            return pasteLinkOverSelection(view.state, text, view.dispatch);
          },
          transformPasted(slice) {
            return linkPasted(slice, ctx.get(schemaCtx));
          },
          handleDOMEvents: {
            beforeinput(view, event) {
              return typeIntoEmptyLine(view, event as InputEvent);
            },
            mousedown(view, event) {
              hadFocusOnPress = view.hasFocus();
              const item = (event.target as HTMLElement | null)?.closest?.('li[data-item-type="task"]');
              if (!item || hooks.readOnly() || event.target !== item) return false;
              // The box is drawn before the item's text: a press left of the text ticks it.
              const box = item.getBoundingClientRect();
              const text = (item.firstElementChild as HTMLElement | null)?.getBoundingClientRect();
              if (text && event.clientX >= text.left) return false;
              if (event.clientX < box.left - 40) return false;
              const pos = view.posAtDOM(item, 0) - 1;
              const node = view.state.doc.nodeAt(pos);
              if (!node || node.type.name !== "list_item") return false;
              event.preventDefault();
              view.dispatch(view.state.tr.setNodeMarkup(pos, undefined, { ...node.attrs, checked: !node.attrs.checked }));
              return true;
            },
            click(view, event) {
              const anchor = (event.target as HTMLElement | null)?.closest?.("a[href]") as HTMLAnchorElement | null;
              if (!anchor || !view.dom.contains(anchor)) return false;
              event.preventDefault();
              if (hooks.readOnly() || !hadFocusOnPress || event.ctrlKey || event.metaKey) openLink(anchor.getAttribute("href") ?? "");
              return true;
            },
            focus(view) {
              hooks.onStateChange(view);
              return false;
            },
            blur(view) {
              hooks.onStateChange(view);
              return false;
            },
          },
        },
      }),
  );

  const typedLinks = $prose((ctx) => inputRules({ rules: [typedLinkRule(ctx.get(schemaCtx))] }));
  const cursors = [$prose(() => dropCursor()), $prose(() => gapCursor())];
  const placeholder = $prose(() => placeholderPlugin(hooks.placeholder));

  const editor = Editor.make()
    .config((ctx) => {
      ctx.set(rootCtx, root);
      ctx.set(defaultValueCtx, markdown);
      ctx.update(editorViewOptionsCtx, (previous) => ({
        ...previous,
        editable: () => !hooks.readOnly(),
        attributes: (): Record<string, string> =>
          hooks.readOnly()
            ? { class: "fr-prose" }
            : { class: "fr-prose", role: "textbox", "aria-multiline": "true", "aria-label": "Description", spellcheck: "true" },
      }));
      ctx.update(remarkStringifyOptionsCtx, (previous) => ({
        ...previous,
        bullet: "-" as const,
        handlers: { ...previous.handlers, ...markdownHandlers },
      }));
    })
    .use(commonmark.filter((plugin) => plugin !== wrapInHeadingInputRule))
    .use(gfm)
    .use(linkEndsAtItsText)
    .use(history)
    .use([readLineBreaks, readBareWww].flat())
    .use([headingRule, behaviour, typedLinks, placeholder, ...cursors]);

  await editor.create();
  const ctx = editor.ctx;
  const view = ctx.get(editorViewCtx);
  const serialise = ctx.get(serializerCtx);
  const parse = ctx.get(parserCtx);

  const made: NoteEditor = {
    editor,
    ctx,
    view,
    markdown: (doc = view.state.doc) => serialise(doc),
    parse: (text) => parse(text),
    setMarkdown(text) {
      const doc = parse(text);
      if (!doc) return;
      outsideFlag.current = true;
      try {
        const { state } = view;
        view.dispatch(state.tr.replaceWith(0, state.doc.content.size, doc.content).setMeta(outside, true).setMeta("addToHistory", false));
      } finally {
        outsideFlag.current = false;
      }
    },
    destroy: async () => {
      editors.delete(view.dom);
      await editor.destroy();
    },
  };
  editors.set(view.dom, made);
  whenIdle(() => {
    if (!view.isDestroyed) warmUp(view, serialise);
  }, 500, 150);
  return made;
}

/**
 * A key typed into an empty line. WebKit repaints the whole window when the line's break is
 * removed while the caret stands on it, and the browser's own typing does just that. Here the
 * editor writes the text instead, with the caret let go first; it puts the caret back after.
 * Input rules see the text as they would a typed key.
 */
function typeIntoEmptyLine(view: EditorView, event: InputEvent): boolean {
  if (event.inputType !== "insertText" || !event.data || /[\r\n]/.test(event.data)) return false;
  if (event.isComposing || view.composing || !view.editable) return false;
  const { selection } = view.state;
  const line = selection.$from.parent;
  if (!selection.empty || !line.isTextblock || line.content.size > 0) return false;
  // The page's caret may have moved on before the editor read it: the browser types there.
  const dom = view.dom.ownerDocument.getSelection();
  if (!dom?.anchorNode || !view.dom.contains(dom.anchorNode) || !dom.isCollapsed) return false;
  if (view.posAtDOM(dom.anchorNode, dom.anchorOffset) !== selection.from) return false;
  event.preventDefault();
  const { from, to } = selection;
  const text = event.data;
  const insert = () => view.state.tr.insertText(text, from, to).scrollIntoView();
  dom.removeAllRanges();
  if (!view.someProp("handleTextInput", (handle) => handle(view, from, to, text, insert))) {
    view.dispatch(insert());
  }
  if (!dom.rangeCount) view.focus();
  return true;
}

/**
 * The first keystroke would otherwise pay for compiling the DOM reader, the transform steps and
 * the Markdown writer. Each runs once here, on copies: the live document and view are untouched.
 */
function warmUp(view: EditorView, serialise: (doc: ProseNode) => string) {
  try {
    const { state } = view;
    const typed = state.apply(state.tr.insertText(" a"));
    const sample = document.createElement("div");
    sample.innerHTML = "<p>a <em>b</em></p><ul><li><p>c</p></li></ul>";
    ProseDOMParser.fromSchema(state.schema).parse(sample, { preserveWhitespace: true });
    serialise(typed.doc);
  } catch {
    // A warm-up only saves time; the editor works the same without it.
  }
}
