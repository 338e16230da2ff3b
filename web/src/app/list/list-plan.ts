// The list's decisions that need no page: which features a row gets from the handlers it was
// given, and what a drop does.

import { reorderedIds } from "../../lib/todo-tree";
import type { ListGroup, ListRow } from "./open-list-builder";

export interface FeatureHandlers {
  onSetPriority?: unknown;
  onSendForReview?: unknown;
  onSetStatus?: unknown;
  onShowNote?: unknown;
  lockOrder?: boolean;
}

export interface RowFeatures {
  contextMenu: boolean;
  actionSheet: boolean;
  swipe: boolean;
  noteButton: boolean;
}

export function rowFeatures(
  handlers: FeatureHandlers,
  row: { touch: boolean; ghost: boolean; preview: boolean },
): RowFeatures {
  const menu = !!handlers.onSetPriority && !!handlers.onSendForReview && !!handlers.onSetStatus;
  return {
    contextMenu: menu && !row.touch && !row.ghost && !row.preview && !handlers.lockOrder,
    actionSheet: !!handlers.onSetPriority,
    swipe: !!handlers.onShowNote,
    noteButton: !!handlers.onShowNote,
  };
}

/** The index of the group each row belongs to (−1 before the first heading). */
export function groupOfRow(rowCount: number, groups: readonly ListGroup[]): number[] {
  const starts = [...groups].map((g, i) => ({ index: g.index, i })).sort((a, b) => a.index - b.index || a.i - b.i);
  const out: number[] = [];
  let g = -1;
  let next = 0;
  for (let r = 0; r < rowCount; r++) {
    while (next < starts.length && starts[next].index <= r) g = next++;
    out.push(g);
  }
  return out;
}

/**
 * The id sequence handed to the store after dropping `draggedId` on `targetId`, or null
 * when the drop changes nothing (another group, a sub-task outside its parent, itself).
 */
export function dropPlan(
  rows: readonly ListRow[],
  groups: readonly ListGroup[],
  draggedId: string,
  targetId: string | null | undefined,
): string[] | null {
  if (!targetId || targetId === draggedId) return null;
  const from = rows.findIndex((r) => r.todo.id === draggedId);
  const to = rows.findIndex((r) => r.todo.id === targetId);
  if (from < 0 || to < 0) return null;
  const groupOf = groupOfRow(rows.length, groups);
  if (groupOf[from] !== groupOf[to]) return null;
  const mine = rows.filter((_, i) => groupOf[i] === groupOf[from]);
  return reorderedIds([...mine], draggedId, targetId);
}
