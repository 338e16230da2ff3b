// The composer's state: the draft, the fields set by hand, the marks read from the title on
// every key, and the submission that cuts the marks out of the stored title.

import { useCallback, useMemo, useRef, useState } from "react";
import type { Project, Todo } from "../../lib/todo-list";
import { useTodoDraft, type TodoDraft } from "../form/todo-draft";
import { applyTypedMarks, cleanTitle, parseTypedMarks, touchedBy, UNTOUCHED, type TouchedFields } from "./typed-marks";

export type ComposerSubmitFields = Partial<Todo> & { title: string };

export interface ComposerOptions {
  projects: readonly Project[];
  defaultProjectId: string | null;
  onSubmit(fields: ComposerSubmitFields, open: boolean): void;
  onCreateProject(name: string, colour: string): string;
}

/** The note to store: the typed note and the title's link, one per line, each only when present. */
export function noteWithLink(note: string, link: string | null): string {
  return [note.trim(), link ?? ""].filter((part) => part !== "").join("\n");
}

export function useComposer({ projects, defaultProjectId, onSubmit, onCreateProject }: ComposerOptions) {
  const draft = useTodoDraft();
  const [touched, setTouched] = useState<TouchedFields>(UNTOUCHED);
  const [noteOpen, setNoteOpen] = useState(false);
  const { d, patch, reset: resetDraft } = draft;

  // Parsed on every key; the marks' dates are read against the time of that key.
  const parsed = useMemo(() => parseTypedMarks(d.title, projects), [d.title, projects]);
  const applied = useMemo(() => applyTypedMarks(d, parsed, touched), [d, parsed, touched]);

  /** A change made by hand: the field no longer follows the title's words. */
  const setByHand = useCallback(
    (fields: Partial<TodoDraft>) => {
      patch(fields);
      setTouched((t) => touchedBy(t, fields));
    },
    [patch],
  );

  const reset = useCallback(() => {
    resetDraft(null, defaultProjectId);
    setTouched(UNTOUCHED);
    setNoteOpen(false);
  }, [resetDraft, defaultProjectId]);

  const latest = useRef({ d, touched, projects, onSubmit, onCreateProject, finish: draft.finish, reset });
  latest.current = { d, touched, projects, onSubmit, onCreateProject, finish: draft.finish, reset };

  /** Adds the to-do; true when one was added. */
  const submit = useCallback((open: boolean): boolean => {
    const now = latest.current;
    // Read again at this moment: a date typed minutes ago means the same words now.
    const fresh = parseTypedMarks(now.d.title, now.projects);
    const { marks, state } = applyTypedMarks(now.d, fresh, now.touched);
    const finished = now.finish(now.onCreateProject, {
      ...state,
      title: cleanTitle(now.d.title, marks),
      note: noteWithLink(now.d.note, fresh.link),
    });
    if (!finished) return false;
    now.onSubmit(finished as ComposerSubmitFields, open);
    if (!open) now.reset();
    return true;
  }, []);

  return {
    draft: d,
    state: applied.state,
    marks: applied.marks,
    link: parsed.link,
    touched,
    noteOpen,
    setNoteOpen,
    setTitle: (title: string) => patch({ title }),
    setNote: (note: string) => patch({ note }),
    setByHand,
    canSubmit: d.title.trim() !== "",
    reset,
    submit,
  };
}

export type ComposerModel = ReturnType<typeof useComposer>;
