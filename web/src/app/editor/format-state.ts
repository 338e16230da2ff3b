// Which formats the caret is in: what the toolbar shows pressed.
import type { EditorState } from "@milkdown/prose/state";
import { linkType } from "./editor-links";

export interface FormatState {
  bold: boolean;
  italic: boolean;
  heading: boolean;
  bullet: boolean;
  ordered: boolean;
  checklist: boolean;
  link: boolean;
}

export const NO_FORMAT: FormatState = {
  bold: false,
  italic: false,
  heading: false,
  bullet: false,
  ordered: false,
  checklist: false,
  link: false,
};

export function sameFormat(a: FormatState, b: FormatState): boolean {
  return (Object.keys(a) as (keyof FormatState)[]).every((key) => a[key] === b[key]);
}

function markActive(state: EditorState, name: string): boolean {
  const type = state.schema.marks[name];
  if (!type) return false;
  const { from, to, empty, $from } = state.selection;
  if (empty) return Boolean(type.isInSet(state.storedMarks ?? $from.marks()));
  return state.doc.rangeHasMark(from, to, type);
}

export function formatState(state: EditorState): FormatState {
  const { $from } = state.selection;
  let bullet = false;
  let ordered = false;
  let checklist = false;
  for (let depth = $from.depth; depth > 0; depth--) {
    const node = $from.node(depth);
    if (node.type.name !== "list_item") continue;
    const list = $from.node(depth - 1);
    if (node.attrs.checked != null) checklist = true;
    else if (list.type.name === "ordered_list") ordered = true;
    else bullet = true;
    break;
  }
  return {
    bold: markActive(state, "strong"),
    italic: markActive(state, "emphasis"),
    heading: $from.parent.type.name === "heading" && $from.parent.attrs.level === 2,
    bullet,
    ordered,
    checklist,
    link: markActive(state, linkType(state.schema).name),
  };
}
