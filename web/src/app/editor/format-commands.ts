// The toolbar's commands, each a toggle of the format at the caret.
import { commandsCtx } from "@milkdown/core";
import { liftListItemCommand, toggleEmphasisCommand, toggleStrongCommand, wrapInHeadingCommand } from "@milkdown/preset-commonmark";
import { wrapInList } from "@milkdown/prose/schema-list";
import type { EditorView } from "@milkdown/prose/view";
import type { NoteEditor } from "./create-editor";
import { formatState } from "./format-state";

export type ListKind = "bullet" | "ordered" | "checklist";

export function toggleBold(note: NoteEditor): void {
  note.ctx.get(commandsCtx).call(toggleStrongCommand.key);
}

export function toggleItalic(note: NoteEditor): void {
  note.ctx.get(commandsCtx).call(toggleEmphasisCommand.key);
}

/** A level-2 heading, or back to a paragraph when the caret is in one. */
export function toggleHeading(note: NoteEditor): void {
  const inSecond = formatState(note.view.state).heading;
  note.ctx.get(commandsCtx).call(wrapInHeadingCommand.key, inSecond ? 0 : 2);
}

function kindOf(view: EditorView): ListKind | null {
  const f = formatState(view.state);
  return f.checklist ? "checklist" : f.ordered ? "ordered" : f.bullet ? "bullet" : null;
}

// Re-types the innermost list around the caret and its items' check state.
function retypeList(view: EditorView, kind: ListKind): boolean {
  const { state } = view;
  const { $from } = state.selection;
  for (let depth = $from.depth; depth > 1; depth--) {
    if ($from.node(depth).type.name !== "list_item") continue;
    const list = $from.node(depth - 1);
    const listPos = $from.before(depth - 1);
    const type = kind === "ordered" ? state.schema.nodes.ordered_list : state.schema.nodes.bullet_list;
    const tr = state.tr;
    if (list.type !== type) tr.setNodeMarkup(listPos, type);
    const checked = kind === "checklist" ? false : null;
    const listType = kind === "ordered" ? "ordered" : "bullet";
    list.forEach((item, offset) => {
      const pos = listPos + 1 + offset;
      const keep = kind === "checklist" && item.attrs.checked != null ? item.attrs.checked : checked;
      tr.setNodeMarkup(pos, undefined, { ...item.attrs, checked: keep, listType });
    });
    view.dispatch(tr);
    return true;
  }
  return false;
}

export function toggleList(note: NoteEditor, kind: ListKind): void {
  const commands = note.ctx.get(commandsCtx);
  const current = kindOf(note.view);
  if (current === kind) {
    commands.call(liftListItemCommand.key);
    return;
  }
  if (current) {
    retypeList(note.view, kind);
    return;
  }
  // One item for each block selected, not one item holding them all.
  const { view } = note;
  const type = kind === "ordered" ? view.state.schema.nodes.ordered_list : view.state.schema.nodes.bullet_list;
  if (!wrapInList(type)(view.state, view.dispatch)) return;
  if (kind === "checklist") retypeList(view, "checklist");
}
