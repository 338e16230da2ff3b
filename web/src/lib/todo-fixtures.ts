// Small builders for the document tests. Inputs are frozen so that any change to what a
// rule was given fails loudly instead of passing unnoticed.
import type { Stamp, Todo } from "./todo-list";

export const CREATED = "2026-01-01T00:00:00.000Z";
export const STAMPED = "2026-06-01T12:00:00.000Z";

export function todo(id: string, fields: Partial<Todo> = {}): Todo {
  return {
    id,
    title: id,
    projectId: null,
    parentId: null,
    order: 0,
    done: false,
    completedAt: null,
    urgent: false,
    priority: null,
    dueAt: null,
    repeat: null,
    note: null,
    createdAt: CREATED,
    updatedAt: CREATED,
    ...fields,
  };
}

export function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const v of Object.values(value)) deepFreeze(v);
  }
  return value;
}

/** A stamp that marks what it touched and counts its calls. */
export function testStamp(at = STAMPED): Stamp & { calls: number } {
  const stamp = ((record: object, fields: object) => {
    stamp.calls++;
    return { ...record, ...fields, updatedAt: at };
  }) as Stamp & { calls: number };
  stamp.calls = 0;
  return stamp;
}

/** Records of `after` that are not the very objects of `before`. */
export function changed<T>(before: readonly T[], after: readonly T[]): T[] {
  const old = new Set(before);
  return after.filter((r) => !old.has(r));
}

export function byId<T extends { id: string }>(list: readonly T[], id: string): T {
  const found = list.find((r) => r.id === id);
  if (!found) throw new Error(`no record ${id}`);
  return found;
}
