import { it } from "vitest";
import type { TodoList } from "./todo-list";
import { computeActivityEntries } from "./activity";
import { setTodoStatus, liveStatuses, toggleTodoDone, mapTodos } from "./todo-rules";
function uuid(n: number): string {
  const h = ((n * 2654435761) >>> 0).toString(16).padStart(8, "0") + n.toString(16).padStart(12, "0");
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-4${h.slice(13, 16)}-8${h.slice(17, 20)}-${h.slice(8, 20)}`;
}

function iso(n: number): string {
  return new Date(Date.UTC(2025, 0, 1) + n * 61_000).toISOString();
}

/** A busy user's list: mostly to-dos and their history, some deleted, a share or two. */
function makeDocument(records: number): TodoList {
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
  for (let s = 0; s < 4; s++, n++) statuses.push({ id: uuid(n), name: `Step ${s}`, like: "todo", order: s, updatedAt: iso(n) });
  const shares = [
    { id: uuid(n++), kind: "project", targetId: projects[3].id, key: "k", url: "https://sync.example.com", me: uuid(n++), updatedAt: iso(n) },
  ];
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
  return JSON.parse(JSON.stringify({ version: 1, todos, projects, labels, sections, statuses, entries, shares })) as TodoList;
}


function time(label: string, fn: () => unknown, n = 200) {
  for (let i = 0; i < 20; i++) fn();
  const s: number[] = [];
  for (let i = 0; i < n; i++) { const t = performance.now(); fn(); s.push(performance.now() - t); }
  s.sort((a, b) => a - b);
  console.log(label, s[n >> 1].toFixed(3), s[Math.floor(n * 0.9)].toFixed(3));
}
it("prof", () => {
  const doc = makeDocument(50000);
  const todos = doc.todos;
  const mid = todos[Math.floor(todos.length / 2) + 1];
  const stamp = (r: any, f: any) => ({ ...r, ...f, updatedAt: "2026-01-01T00:00:00.000Z" });
  console.log("todos", todos.length, "entries", doc.entries!.length);
  time("slice", () => todos.slice());
  time("mapTodos identity", () => mapTodos(todos, (t) => t));
  time("setTodoStatus", () => setTodoStatus(todos, mid.id, "in_progress", liveStatuses(doc), "2026-01-01T00:00:00.000Z", stamp));
  time("toggle", () => toggleTodoDone(todos, mid.id, "2026-01-01T00:00:00.000Z", stamp));
  const next = { ...doc, todos: todos.map((t) => (t === mid ? { ...t, priority: "low" as const } : t)) };
  time("compute", () => computeActivityEntries(doc, next, "2026-01-01T00:00:00.000Z", () => "x"));
  const same = { ...doc, todos: todos.slice() };
  time("compute no change", () => computeActivityEntries(doc, same, "2026-01-01T00:00:00.000Z", () => "x"));
  time("mapTodos one change", () => mapTodos(todos, (t) => (t === mid ? { ...t } : t)));
  time("mapTodos one change parent check", () => mapTodos(todos, (t) => (t.id === mid.id ? { ...t } : (t.parentId === mid.id && !t.deleted && !t.done) ? {...t} : t)));
  time("findTodo", () => todos.find((t) => t.id === mid.id));
  time("entries copy", () => [...doc.entries!, {}]);
});
