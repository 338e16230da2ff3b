// The main window's own settings in local storage; unreadable storage means the defaults.

import { readLocal, writeLocal } from "../../lib/local-storage";

export const VIEW_KEY = "quorbel:view";
export const SHOW_ACTIVITY_KEY = "quorbel:showActivity";
export const LAST_PROJECT_KEY = "quorbel:lastProject";

export type ListFace = "board" | "list";

export function readListFace(): ListFace {
  return readLocal(VIEW_KEY) === "board" ? "board" : "list";
}

export function writeListFace(face: ListFace): void {
  writeLocal(VIEW_KEY, face);
}

export function readShowActivity(): boolean {
  return readLocal(SHOW_ACTIVITY_KEY) === "1";
}

export function writeShowActivity(open: boolean): void {
  writeLocal(SHOW_ACTIVITY_KEY, open ? "1" : "0");
}

export function readLastProject(): string | null {
  const id = readLocal(LAST_PROJECT_KEY);
  return id ? id : null;
}

/** Null removes the key: the last to-do added had no project. */
export function writeLastProject(projectId: string | null): void {
  writeLocal(LAST_PROJECT_KEY, projectId);
}
