// Which list the main window shows, and the decisions that follow from it.

import type { Project, Todo } from "../../lib/todo-list";

export const ALL = "__all";
export const UNFILED = "__unfiled";

/** "__all", "__unfiled", or a project's id. */
export type ViewId = string;

export function isProjectView(view: ViewId): boolean {
  return view !== ALL && view !== UNFILED;
}

/** A view whose project is gone (deleted here, in the other window, or by sync) shows everything. */
export function liveView(view: ViewId, projects: readonly Project[]): ViewId {
  if (!isProjectView(view)) return view;
  return projects.some((project) => project.id === view) ? view : ALL;
}

/** The project a new to-do starts in: the one being viewed, else the last one used if it still exists. */
export function composerDefaultProject(
  view: ViewId,
  lastProject: string | null,
  projects: readonly Project[],
): string | null {
  if (isProjectView(view)) return view;
  return lastProject && projects.some((project) => project.id === lastProject) ? lastProject : null;
}

/** The project's name as Say it knows the view; null for the two built-in views. */
export function viewName(view: ViewId, projects: readonly Project[]): string | null {
  if (!isProjectView(view)) return null;
  return projects.find((project) => project.id === view)?.name ?? null;
}

/** Colour key of a new project: the palette walked in steps of five from the tenth colour. */
export function newProjectColour(liveProjectCount: number, palette: readonly { key: string }[]): string {
  return palette[(liveProjectCount * 5 + 9) % palette.length].key;
}

/** Live done to-dos with a completion time: what "Clear activity" removes. */
export function clearableCount(todos: readonly Todo[]): number {
  let n = 0;
  for (const todo of todos) if (!todo.deleted && todo.done && todo.completedAt) n += 1;
  return n;
}
