// Builders for the benchmarks: large documents that are the same on every run.
import type { TodoList } from "./todo-list";

function uuid(n: number): string {
  const h = ((n * 2654435761) >>> 0).toString(16).padStart(8, "0") + n.toString(16).padStart(12, "0");
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-4${h.slice(13, 16)}-8${h.slice(17, 20)}-${h.slice(8, 20)}`;
}

function iso(n: number): string {
  return new Date(Date.UTC(2025, 0, 1) + n * 61_000).toISOString();
}

/**
 * A list shaped like a busy user's: mostly to-dos and their history, some of both deleted.
 * With `statusesAndShare`, also four custom statuses and one shared project.
 */
export function makeDocument(records: number, { statusesAndShare = false } = {}): TodoList {
  const projects: Record<string, unknown>[] = [];
  const labels: Record<string, unknown>[] = [];
  const sections: Record<string, unknown>[] = [];
  const statuses: Record<string, unknown>[] = [];
  const todos: Record<string, unknown>[] = [];
  const entries: Record<string, unknown>[] = [];
  let n = 0;
  for (let p = 0; p < 40; p++, n++) projects.push({ id: uuid(n), name: `Project ${p}`, color: "sky", order: p, updatedAt: iso(n) });
  for (let l = 0; l < 30; l++, n++) labels.push({ id: uuid(n), name: `Label ${l}`, color: "teal", order: l, updatedAt: iso(n) });
  for (let s = 0; s < 30; s++, n++) {
    sections.push({ id: uuid(n), projectId: projects[s % 40].id, name: `Section ${s}`, order: s, updatedAt: iso(n) });
  }
  const shares: Record<string, unknown>[] = [];
  if (statusesAndShare) {
    for (let s = 0; s < 4; s++, n++) statuses.push({ id: uuid(n), name: `Step ${s}`, like: "todo", order: s, updatedAt: iso(n) });
    shares.push({ id: uuid(n++), kind: "project", targetId: projects[3].id, key: "k", url: "https://sync.example.com", me: uuid(n++), updatedAt: iso(n) });
  }
  const todoCount = Math.round((records - n) * 0.6);
  for (let i = 0; i < todoCount; i++, n++) {
    const done = i % 3 === 0;
    todos.push({
      id: uuid(n),
      title: `Follow up on item ${i} with the team before the review`,
      projectId: projects[i % 40].id,
      parentId: i % 5 === 4 ? todos[i - 1].id : null,
      order: i,
      done,
      completedAt: done ? iso(n + 5) : null,
      urgent: i % 17 === 0,
      priority: i % 4 === 0 ? "high" : null,
      dueAt: i % 2 ? iso(n + 90_000) : null,
      repeat: i % 11 === 0 ? { every: 1, unit: "week" } : null,
      note: i % 6 === 0 ? "Notes with a link https://example.com/some/path and a second line." : null,
      labels: i % 3 === 1 ? [labels[i % 30].id] : undefined,
      createdAt: iso(n),
      updatedAt: iso(n + 10),
      ...(i % 13 === 0 ? { deleted: true, deletedAt: iso(n + 10) } : {}),
    });
  }
  const todoIds = todos.map((t) => t.id as string);
  while (n < records) {
    entries.push({ id: uuid(n), todoId: todoIds[n % todoIds.length], at: iso(n), kind: "priority", from: "none", to: "high", updatedAt: iso(n) });
    n++;
  }
  const list = statusesAndShare
    ? { version: 1, todos, projects, labels, sections, statuses, entries, shares }
    : { version: 1, todos, projects, labels, sections, entries };
  return JSON.parse(JSON.stringify(list)) as TodoList;
}

export function median(samples: number[]): number {
  const s = [...samples].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}
