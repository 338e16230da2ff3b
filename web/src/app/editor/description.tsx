// The note as rich text that reads and writes Markdown. The component renders once per outside
// change, not per keystroke: only the toolbar's pressed states come from the editor's state.
import { Selection } from "@milkdown/prose/state";
import { clsx } from "clsx";
import { useEffect, useImperativeHandle, useRef, useState, type Ref } from "react";
import { createNoteEditor, type NoteEditor } from "./create-editor";
import { applyLink, linkAtSelection } from "./editor-links";
import { toggleBold, toggleHeading, toggleItalic, toggleList } from "./format-commands";
import { DescriptionToolbar, type ToolbarAction } from "./description-toolbar";
import { formatState, NO_FORMAT, sameFormat, type FormatState } from "./format-state";
import { LinkPopover } from "./link-popover";
import "./description.css";

export interface DescriptionHandle {
  /** Focuses the text with the caret at the end. */
  focus(): void;
}

export interface DescriptionProps {
  value: string;
  onChange: (markdown: string) => void;
  placeholder?: string;
  ref?: Ref<DescriptionHandle>;
  readOnly?: boolean;
  autoFocus?: boolean;
  className?: string;
}

function focusEnd(note: NoteEditor) {
  const { view } = note;
  view.focus();
  view.dispatch(view.state.tr.setSelection(Selection.atEnd(view.state.doc)));
}

export function Description({ value, onChange, placeholder = "", ref, readOnly = false, autoFocus = false, className }: DescriptionProps) {
  const host = useRef<HTMLDivElement>(null);
  const [note, setNote] = useState<NoteEditor | null>(null);
  const live = useRef<NoteEditor | null>(null);
  const remembered = useRef(value);
  const latest = useRef({ onChange, placeholder, readOnly });
  latest.current = { onChange, placeholder, readOnly };
  const [pressed, setPressed] = useState<FormatState>(NO_FORMAT);
  const [link, setLink] = useState<{ initial: string } | null>(null);
  const linkOpen = useRef(false);
  linkOpen.current = link !== null;

  useEffect(() => {
    let alive = true;
    const root = host.current;
    if (!root) return;
    const openLinkPopover = () => {
      const current = live.current;
      if (!current || latest.current.readOnly) return;
      setLink({ initial: linkAtSelection(current.view.state) });
    };
    const made = createNoteEditor(root, remembered.current, {
      onDocChange() {
        const current = live.current;
        if (!current) return;
        const markdown = current.markdown();
        remembered.current = markdown;
        latest.current.onChange(markdown);
      },
      onStateChange(view) {
        const next = view.hasFocus() ? formatState(view.state) : NO_FORMAT;
        setPressed((previous) => (sameFormat(previous, next) ? previous : next));
      },
      onLinkKey: openLinkPopover,
      placeholder: () => latest.current.placeholder,
      readOnly: () => latest.current.readOnly,
    });
    made.then(
      (created) => {
        if (!alive) {
          void created.destroy();
          return;
        }
        live.current = created;
        setNote(created);
        if (autoFocus && !latest.current.readOnly) focusEnd(created);
      },
      (error: unknown) => console.error("[quorbel] The note editor did not start:", error),
    );
    return () => {
      alive = false;
      const current = live.current;
      live.current = null;
      if (current) void current.destroy();
    };
    // The editor is built once; later props reach it through refs and the effects below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // A value from outside (another window, another device) replaces the document quietly.
  useEffect(() => {
    if (!note || value === remembered.current) return;
    remembered.current = value;
    note.setMarkdown(value);
  }, [note, value]);

  useEffect(() => {
    // Editable and the text box attributes are read through the hooks; a state update re-reads them.
    note?.view.updateState(note.view.state);
  }, [note, readOnly]);

  useImperativeHandle(ref, () => ({
    focus() {
      if (live.current) focusEnd(live.current);
    },
  }), []);

  const act = (action: ToolbarAction) => {
    if (!note) return;
    if (action === "link") {
      setLink({ initial: linkAtSelection(note.view.state) });
      return;
    }
    if (!note.view.hasFocus()) note.view.focus();
    if (action === "bold") toggleBold(note);
    else if (action === "italic") toggleItalic(note);
    else if (action === "heading") toggleHeading(note);
    else toggleList(note, action);
  };

  const closeLink = () => {
    setLink(null);
    note?.view.focus();
  };

  const editable = !readOnly;
  const shownPressed = link ? { ...pressed, link: true } : pressed;
  return (
    <div
      data-slot="description"
      data-state={note ? "ready" : "loading"}
      data-readonly={readOnly || undefined}
      className={clsx("fr-description", editable && "fr-description-editable", className)}
    >
      {editable && note && (
        <LinkPopover
          open={link !== null}
          initial={link?.initial ?? ""}
          onClose={closeLink}
          onApply={(text) => {
            const outcome = applyLink(note.view.state, text, note.view.dispatch);
            if (outcome === "invalid") return false;
            closeLink();
            return true;
          }}
        >
          <div>
            <DescriptionToolbar pressed={shownPressed} onAction={act} />
          </div>
        </LinkPopover>
      )}
      <div ref={host} className="fr-description-host" />
    </div>
  );
}
