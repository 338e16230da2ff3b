// The fields of a to-do being written by hand, apart from the stored to-do: its owner turns
// them into fields to add, or compares them with the stored to-do to save.
import { useCallback, useMemo, useRef, useState } from "react";
import type { PaletteKey, Priority, Repeat, Todo } from "../../lib/todo-list";
import { normaliseLink } from "../../lib/todo-links";

export interface TodoDraft {
  title: string;
  projectId: string | null;
  urgent: boolean;
  priority: Priority | null;
  dueAt: string | null;
  startAt: string | null;
  estimate: number | null;
  repeat: Repeat | null;
  note: string;
  inReview: boolean;
  reviewUrl: string;
  /** The project row is in new-project mode. */
  creatingProject: boolean;
  newName: string;
  newColor: PaletteKey;
}

/** The fields a draft shares with a stored to-do. */
export const COMPARABLE_FIELDS = [
  "title",
  "projectId",
  "urgent",
  "priority",
  "dueAt",
  "startAt",
  "estimate",
  "repeat",
  "note",
  "inReview",
  "reviewUrl",
] as const;

export type ComparableField = (typeof COMPARABLE_FIELDS)[number];
export type ComparableDraft = Pick<TodoDraft, ComparableField>;

/** What a finished new to-do hands to `addTodo`. */
export interface FinishedTodo {
  title: string;
  projectId: string | null;
  urgent: boolean;
  priority: Priority | null;
  dueAt: string | null;
  startAt: string | null;
  estimate: number | null;
  repeat: Repeat | null;
  note: string | null;
}

/** Creates a project and gives its id. */
export type CreateProject = (name: string, color: PaletteKey) => string;

export function emptyDraft(projectId: string | null = null): TodoDraft {
  return {
    title: "",
    projectId,
    urgent: false,
    priority: null,
    dueAt: null,
    startAt: null,
    estimate: null,
    repeat: null,
    note: "",
    inReview: false,
    reviewUrl: "",
    creatingProject: false,
    newName: "",
    newColor: "emerald",
  };
}

export function draftFromTodo(todo: Todo): ComparableDraft {
  return {
    title: todo.title,
    projectId: todo.projectId ?? null,
    urgent: todo.urgent === true,
    priority: todo.priority ?? null,
    dueAt: todo.dueAt ?? null,
    startAt: todo.startAt ?? null,
    estimate: todo.estimate ?? null,
    repeat: todo.repeat ?? null,
    note: todo.note ?? "",
    inReview: todo.review != null,
    reviewUrl: todo.review?.url ?? "",
  };
}

export function normalisedDraft(draft: TodoDraft | ComparableDraft): ComparableDraft {
  return {
    title: draft.title.trim(),
    projectId: draft.projectId,
    urgent: draft.urgent,
    priority: draft.priority,
    dueAt: draft.dueAt,
    startAt: draft.startAt,
    estimate: draft.estimate,
    repeat: draft.repeat,
    note: draft.note.trim(),
    inReview: draft.inReview,
    reviewUrl: normaliseLink(draft.reviewUrl) ?? "",
  };
}

/** Equal when their JSON texts are, a missing value counting as null. */
export function sameDraftValue(a: unknown, b: unknown): boolean {
  return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
}

/**
 * The patch that takes changes made elsewhere into an open draft: a field changed in the store
 * replaces the local edit of it; a field nobody else touched keeps what was typed.
 */
export function draftOutsideChanges(draft: TodoDraft, before: Todo, after: Todo): Partial<TodoDraft> {
  const was = draftFromTodo(before);
  const now = draftFromTodo(after);
  const mine = normalisedDraft(draft);
  const patch: Partial<TodoDraft> = {};
  for (const field of COMPARABLE_FIELDS) {
    if (sameDraftValue(was[field], now[field])) continue;
    if (sameDraftValue(mine[field], now[field])) continue;
    (patch as Record<ComparableField, unknown>)[field] = now[field];
  }
  return patch;
}

export function canSubmitDraft(draft: TodoDraft): boolean {
  return draft.title.trim() !== "";
}

/** The fields of the new to-do, or null when the title is empty; may create the asked-for project. */
export function finishDraft(draft: TodoDraft, createProject: CreateProject): FinishedTodo | null {
  const title = draft.title.trim();
  if (!title) return null;
  let projectId = draft.projectId;
  if (draft.creatingProject) {
    const name = draft.newName.trim();
    projectId = name ? createProject(name, draft.newColor) : null;
  }
  const note = draft.note.trim();
  return {
    title,
    projectId,
    urgent: draft.urgent,
    priority: draft.priority,
    dueAt: draft.dueAt,
    startAt: draft.startAt,
    estimate: draft.estimate,
    repeat: draft.repeat,
    note: note || null,
  };
}

export interface TodoDraftApi {
  d: TodoDraft;
  /** Merges fields into the draft; later writes win. Stable. */
  patch(fields: Partial<TodoDraft>): void;
  /** A to-do's fields over an empty draft of its project, or an empty draft of the given project. Stable. */
  reset(todo?: Todo | null, projectId?: string | null): void;
  canSubmit: boolean;
  finish(createProject: CreateProject, draft?: TodoDraft): FinishedTodo | null;
}

export function useTodoDraft(): TodoDraftApi {
  const [d, setDraft] = useState<TodoDraft>(() => emptyDraft(null));
  const current = useRef(d);
  current.current = d;

  const patch = useCallback((fields: Partial<TodoDraft>) => {
    setDraft((draft) => {
      const next = { ...draft, ...fields };
      current.current = next;
      return next;
    });
  }, []);

  const reset = useCallback((todo?: Todo | null, projectId: string | null = null) => {
    const next = todo ? { ...emptyDraft(todo.projectId ?? null), ...draftFromTodo(todo) } : emptyDraft(projectId);
    current.current = next;
    setDraft(next);
  }, []);

  // Reads the latest draft, so a submit right after a patch in the same event sees it.
  const finish = useCallback(
    (createProject: CreateProject, draft?: TodoDraft) => finishDraft(draft ?? current.current, createProject),
    [],
  );

  return useMemo(() => ({ d, patch, reset, canSubmit: canSubmitDraft(d), finish }), [d, patch, reset, finish]);
}
