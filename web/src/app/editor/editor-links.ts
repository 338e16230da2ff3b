// Links in the note: typed and pasted addresses become links, and the link around the caret
// can be read, set or removed.
import type { Mark, MarkType, Node as ProseNode, Schema } from "@milkdown/prose/model";
import { Fragment, Slice } from "@milkdown/prose/model";
import type { EditorState, Transaction } from "@milkdown/prose/state";
import { InputRule } from "@milkdown/prose/inputrules";
import { normaliseLink, splitLinks } from "../../lib/todo-links";

export const linkType = (schema: Schema): MarkType => schema.marks.link;

/** The extent of the link mark around a position, or null outside a link. */
export function linkRangeAt(state: EditorState, pos: number): { from: number; to: number; mark: Mark } | null {
  const type = linkType(state.schema);
  const $pos = state.doc.resolve(pos);
  const parent = $pos.parent;
  const start = $pos.start();
  // The link at the caret: the text before it, else the text after it.
  const index = $pos.index();
  const before = $pos.textOffset > 0 ? index : index - 1;
  const candidates = [before, index].filter((i) => i >= 0 && i < parent.childCount);
  for (const i of candidates) {
    const mark = type.isInSet(parent.child(i).marks);
    if (!mark) continue;
    let from = i;
    let to = i + 1;
    while (from > 0 && mark.isInSet(parent.child(from - 1).marks)) from--;
    while (to < parent.childCount && mark.isInSet(parent.child(to).marks)) to++;
    let offset = start;
    for (let k = 0; k < from; k++) offset += parent.child(k).nodeSize;
    let end = offset;
    for (let k = from; k < to; k++) end += parent.child(k).nodeSize;
    return { from: offset, to: end, mark };
  }
  return null;
}

/** The address of the link at the caret (or over the selection's start), or empty text. */
export function linkAtSelection(state: EditorState): string {
  const { from, empty } = state.selection;
  const range = linkRangeAt(state, from);
  if (range) return String(range.mark.attrs.href ?? "");
  if (!empty) {
    let href = "";
    state.doc.nodesBetween(from, state.selection.to, (node) => {
      const mark = linkType(state.schema).isInSet(node.marks);
      if (mark && !href) href = String(mark.attrs.href ?? "");
    });
    return href;
  }
  return "";
}

export type LinkOutcome = "invalid" | "removed" | "inserted" | "linked" | "unchanged";

/** Applies the link popover's text; "invalid" leaves the document alone. */
export function applyLink(state: EditorState, text: string, dispatch: (tr: Transaction) => void): LinkOutcome {
  const href = normaliseLink(text);
  if (href === undefined) return "invalid";
  const type = linkType(state.schema);
  const { from, to, empty } = state.selection;
  const around = linkRangeAt(state, from);
  if (href === null) {
    const range = empty ? around : { from, to };
    if (!range) return "unchanged";
    dispatch(state.tr.removeMark(range.from, range.to, type));
    return "removed";
  }
  if (empty && !around) {
    const marks = (state.storedMarks ?? state.selection.$from.marks()).filter((m) => m.type !== type);
    const node = state.schema.text(href, [...marks, type.create({ href })]);
    dispatch(state.tr.replaceSelectionWith(node, false).removeStoredMark(type));
    return "inserted";
  }
  const range = empty && around ? around : { from, to };
  dispatch(state.tr.removeMark(range.from, range.to, type).addMark(range.from, range.to, type.create({ href })));
  return "linked";
}

/** Typing a space after an address links it (https when it has no scheme). */
export function typedLinkRule(schema: Schema): InputRule {
  const type = linkType(schema);
  return new InputRule(/(?:^|[\s(])((?:https?:\/\/|www\.)[^\s<>"']+)\s$/i, (state, match, start, end) => {
    const $start = state.doc.resolve(start);
    if ($start.parent.type.spec.code) return null;
    const typed = match[0].slice(-1);
    const raw = match[1];
    const [first] = splitLinks(raw);
    if (!first?.url) return null;
    const urlFrom = start + match[0].lastIndexOf(raw, match[0].length - 1);
    const urlTo = urlFrom + first.text.length;
    if (state.doc.rangeHasMark(urlFrom, urlTo, type)) return null;
    const code = schema.marks.inlineCode;
    if (code && state.doc.rangeHasMark(urlFrom, urlTo, code)) return null;
    const marks = $start.marks().filter((m) => m.type !== type);
    return state.tr.addMark(urlFrom, urlTo, type.create({ href: first.url })).insert(end, schema.text(typed, marks));
  });
}

function linkText(fragment: Fragment, schema: Schema): Fragment {
  const type = linkType(schema);
  const out: ProseNode[] = [];
  fragment.forEach((node) => {
    if (node.isText) {
      if (type.isInSet(node.marks) || node.marks.some((m) => m.type.spec.code)) {
        out.push(node);
        return;
      }
      for (const part of splitLinks(node.text ?? "")) {
        out.push(schema.text(part.text, part.url ? [...node.marks, type.create({ href: part.url })] : node.marks));
      }
      return;
    }
    out.push(node.type.spec.code ? node : node.copy(linkText(node.content, schema)));
  });
  return Fragment.fromArray(out);
}

/** Addresses in pasted text become links. */
export function linkPasted(slice: Slice, schema: Schema): Slice {
  return new Slice(linkText(slice.content, schema), slice.openStart, slice.openEnd);
}

/** A single address pasted over a selection links the selection instead of replacing it. */
export function pasteLinkOverSelection(state: EditorState, text: string, dispatch: (tr: Transaction) => void): boolean {
  if (state.selection.empty) return false;
  const t = text.trim();
  if (!t || /\s/.test(t)) return false;
  const href = normaliseLink(t);
  if (!href) return false;
  const type = linkType(state.schema);
  const { from, to } = state.selection;
  dispatch(state.tr.removeMark(from, to, type).addMark(from, to, type.create({ href })));
  return true;
}
