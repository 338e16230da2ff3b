// Reconciling copies of the task list: record by record, the later `updatedAt` wins.
// Every top-level array of records with text ids is a collection, whatever its key, so
// records written by a newer version survive a round trip through an older one.
import { DAY_MS } from "./relative-dates";
import type { RecordBase, TodoList } from "./todo-list";

export const PURGE_DAYS = 90;

type Doc = Record<string, unknown>;
type AnyRecord = RecordBase & Record<string, unknown>;

function asDoc(value: unknown): Doc {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Doc) : {};
}

export function isRecord(value: unknown): value is AnyRecord {
  return typeof value === "object" && value !== null && typeof (value as AnyRecord).id === "string";
}

export function isRecordArray(value: unknown): value is AnyRecord[] {
  if (!Array.isArray(value)) return false;
  for (let i = 0; i < value.length; i++) if (!isRecord(value[i])) return false;
  return true;
}

function collectionsOf(doc: Doc): string[] {
  const keys: string[] = [];
  for (const key of Object.keys(doc)) if (isRecordArray(doc[key])) keys.push(key);
  return keys;
}

/** The keys that hold a record collection in any of the documents, sorted. */
export function recordCollections(...docs: unknown[]): string[] {
  const keys = new Set<string>();
  for (const doc of docs) for (const key of collectionsOf(asDoc(doc))) keys.add(key);
  return [...keys].sort();
}

/** Milliseconds of `updatedAt`: 0 when unstamped, NaN (never greater, never equal) when unreadable. */
export function updatedAtMs(record: { updatedAt?: unknown }): number {
  const at = record?.updatedAt;
  if (at === undefined || at === null || at === "") return 0;
  return typeof at === "string" ? Date.parse(at) : NaN;
}

const ZERO = 48;

function digits(s: string, from: number, count: number): number {
  let n = 0;
  for (let i = from; i < from + count; i++) {
    const c = s.charCodeAt(i) - ZERO;
    if (c < 0 || c > 9) return -1;
    n = n * 10 + c;
  }
  return n;
}

/**
 * True for a time in the exact form `toISOString` writes, with fields every engine accepts.
 * Such texts order as their times do, so two of them compare without parsing; anything
 * else goes through `Date.parse`.
 */
function isPlainStamp(s: unknown): s is string {
  if (typeof s !== "string" || s.length !== 24) return false;
  if (s[4] !== "-" || s[7] !== "-" || s[10] !== "T" || s[13] !== ":" || s[16] !== ":" || s[19] !== "." || s[23] !== "Z") {
    return false;
  }
  const month = digits(s, 5, 2);
  const day = digits(s, 8, 2);
  const hour = digits(s, 11, 2);
  const minute = digits(s, 14, 2);
  const second = digits(s, 17, 2);
  return (
    digits(s, 0, 4) >= 0 &&
    month >= 1 && month <= 12 &&
    day >= 1 && day <= 28 &&
    hour >= 0 && hour <= 23 &&
    minute >= 0 && minute <= 59 &&
    second >= 0 && second <= 59 &&
    digits(s, 20, 3) >= 0
  );
}

function incomingWins(incoming: AnyRecord, filed: AnyRecord): boolean {
  const a = incoming.updatedAt;
  const b = filed.updatedAt;
  if (isPlainStamp(a) && isPlainStamp(b)) return a >= b;
  return updatedAtMs(incoming) >= updatedAtMs(filed);
}

/** Equal as JSON would write them: key order and keys holding undefined don't count. */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    if (a.length !== other.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameJson(a[i], other[i])) return false;
    return true;
  }
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  let count = 0;
  for (const key in x) {
    if (x[key] === undefined) continue;
    if (!sameJson(x[key], y[key])) return false;
    count++;
  }
  for (const key in y) if (y[key] !== undefined) count--;
  return count === 0;
}

// A tie goes to the incoming record, unless it is the same record: then the local one is
// kept, so a copy of the list's own save merges to the list itself.
function replaces(incoming: AnyRecord, filed: AnyRecord): boolean {
  if (!incomingWins(incoming, filed)) return false;
  return incoming.updatedAt !== filed.updatedAt || !sameJson(incoming, filed);
}

// Both sides are known to hold records only.
function mergeValid<T extends RecordBase>(a: readonly T[], b: readonly T[]): T[] {
  if (b.length === 0) {
    // Still collapse duplicates of the local side.
    if (new Set(a.map((r) => r.id)).size === a.length) return a as T[];
  }
  const index = new Map<string, number>();
  const out: T[] = [];
  let changed = false;
  for (const r of a) {
    const at = index.get(r.id);
    if (at === undefined) {
      index.set(r.id, out.length);
      out.push(r);
    } else {
      out[at] = r;
      changed = true;
    }
  }
  // Two copies of one document list their records in the same order; while they do, the
  // record at the same place is the one to compare with, and the map lookup is skipped.
  const aligned = !changed;
  for (let i = 0; i < b.length; i++) {
    const r = b[i];
    const at = aligned && i < a.length && a[i].id === r.id ? i : index.get(r.id);
    if (at === undefined) {
      index.set(r.id, out.length);
      out.push(r);
      changed = true;
    } else if (out[at] !== r && replaces(r as AnyRecord, out[at] as AnyRecord)) {
      out[at] = r;
      changed = true;
    }
  }
  if (!changed) return a as T[];
  if (out.length === b.length && out.every((r, i) => r === b[i])) return b as T[];
  return out;
}

/**
 * Union by id, later stamp wins, ties go to `b` unless the two are the same record. Local
 * order is kept and new records of `b` follow. Gives back `a` (or `b`) itself when the result
 * is exactly that array.
 */
export function mergeRecords<T extends RecordBase>(a: readonly T[], b: readonly T[]): T[] {
  const left = isRecordArray(a) ? a : Array.isArray(a) ? (a as unknown[]).filter(isRecord) as unknown as T[] : [];
  const right = isRecordArray(b) ? b : Array.isArray(b) ? (b as unknown[]).filter(isRecord) as unknown as T[] : [];
  return mergeValid(left, right);
}

function collectionMap(doc: Doc): Map<string, AnyRecord[]> {
  return new Map(collectionsOf(doc).map((key) => [key, doc[key] as AnyRecord[]]));
}

export function mergeTodoLists(local: TodoList, incoming: TodoList): TodoList {
  const l = asDoc(local);
  const r = asDoc(incoming);
  const lc = collectionMap(l);
  const rc = collectionMap(r);
  const result: Doc = { ...l, ...r };
  for (const key of new Set([...lc.keys(), ...rc.keys()])) result[key] = mergeValid(lc.get(key) ?? [], rc.get(key) ?? []);
  result.version = largerVersion(l.version, r.version);

  // Hand back the local document itself when the merge brought nothing, so callers can skip work.
  const keys = Object.keys(result);
  if (keys.length === Object.keys(l).length && keys.every((k) => k in l && result[k] === l[k])) return local;
  return result as TodoList;
}

function largerVersion(a: unknown, b: unknown): number {
  const okA = typeof a === "number" && Number.isFinite(a);
  const okB = typeof b === "number" && Number.isFinite(b);
  if (okA && okB) return Math.max(a, b);
  if (okA) return a;
  if (okB) return b;
  return 1;
}

function stampText(value: unknown): string {
  if (value === undefined || value === null) return "";
  return typeof value === "string" ? value : String(value);
}

/**
 * `listFingerprint(a) === listFingerprint(b)`, without building and sorting the lines when
 * the two list the same records in the same order, as two copies of one save do.
 */
export function sameFingerprint(a: TodoList, b: TodoList): boolean {
  const x = asDoc(a);
  const y = asDoc(b);
  const records = (d: Doc, key: string) => (isRecordArray(d[key]) ? (d[key] as AnyRecord[]) : []);
  for (const key of new Set([...collectionsOf(x), ...collectionsOf(y)])) {
    const xs = records(x, key);
    const ys = records(y, key);
    if (xs.length !== ys.length) return listFingerprint(a) === listFingerprint(b);
    for (let i = 0; i < xs.length; i++) {
      const p = xs[i];
      const q = ys[i];
      if (p.id !== q.id || stampText(p.updatedAt) !== stampText(q.updatedAt) || !p.deleted !== !q.deleted) {
        return listFingerprint(a) === listFingerprint(b);
      }
    }
  }
  return true;
}

/** One sorted line per record (`key/id@updatedAt`, `!` when deleted): equal texts, equal records. */
export function listFingerprint(doc: TodoList): string {
  const d = asDoc(doc);
  const lines: string[] = [];
  for (const key of collectionsOf(d)) {
    const prefix = key + "/";
    for (const r of d[key] as AnyRecord[]) {
      lines.push(prefix + r.id + "@" + stampText(r.updatedAt) + (r.deleted ? "!" : ""));
    }
  }
  lines.sort();
  return lines.join("\n");
}

function nowMs(now: number | string | Date | undefined): number {
  if (now === undefined) return Date.now();
  if (typeof now === "number") return now;
  if (typeof now === "string") return Date.parse(now);
  return now instanceof Date ? now.getTime() : NaN;
}

/** Drops deleted records last changed 90 days or more before `now`, and the entries of purged to-dos. */
export function purgeTodoList(doc: TodoList, now?: number | string | Date): TodoList {
  const d = asDoc(doc);
  const ms = nowMs(now);
  // An unreadable clock would make every deleted record look ancient; drop nothing instead.
  if (!Number.isFinite(ms)) return doc;
  const cutoff = ms - PURGE_DAYS * DAY_MS;

  const result: Doc = { ...d };
  let changed = false;
  for (const key of collectionsOf(d)) {
    const records = d[key] as AnyRecord[];
    const kept = records.filter((r) => !r.deleted || updatedAtMs(r) > cutoff);
    if (kept.length !== records.length) {
      result[key] = kept;
      changed = true;
    }
  }

  const todos = result.todos;
  const entries = result.entries;
  if (isRecordArray(todos) && isRecordArray(entries)) {
    const ids = new Set(todos.map((t) => t.id));
    const kept = entries.filter((e) => typeof e.todoId !== "string" || ids.has(e.todoId));
    if (kept.length !== entries.length) {
      result.entries = kept;
      changed = true;
    }
  }
  return changed ? (result as TodoList) : doc;
}

/** Every live record becomes deleted at `time`; records already deleted keep their stamp. */
export function markAllDeleted(doc: TodoList, time: string): TodoList {
  const d = asDoc(doc);
  const result: Doc = { ...d };
  for (const key of collectionsOf(d)) {
    const records = d[key] as AnyRecord[];
    if (records.some((r) => !r.deleted)) {
      result[key] = records.map((r) => (r.deleted ? r : { ...r, deleted: true, updatedAt: time }));
    }
  }
  return result as TodoList;
}
