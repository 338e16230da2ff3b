// One change through the store on a large list: the operation, its stamp, the history lines
// and the save scheduling, which together must stay within a few milliseconds of script.
// Medians of the measured runs are printed after the last task of each size.
import { bench, describe } from "vitest";
import type { TodoList } from "./todo-list";
import { createTodoStore, type TodoStore } from "./use-todo-list";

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

function median(samples: number[]): number {
  const s = [...samples].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

async function storeOver(doc: TodoList): Promise<TodoStore> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const store = createTodoStore({
    loadOnce: async () => doc,
    watch: () => () => {},
    // What the page's save scheduling costs per change: a timer restarted, nothing written.
    scheduleSave: () => {
      clearTimeout(timer);
      timer = setTimeout(() => {}, 300);
    },
    saveNow: async () => {},
    replaceLoaded: () => {},
    events: null,
  });
  await store.start();
  return store;
}

for (const size of [5_000, 50_000]) {
  describe(`${size.toLocaleString("en")} records, one change through the store`, async () => {
    const doc = makeDocument(size);
    const store = await storeOver(doc);
    const middle = doc.todos[Math.floor(doc.todos.length / 2) + 1];
    const shared = doc.todos.find((t) => !t.deleted && !t.parentId && t.projectId === doc.shares![0].targetId)!;
    const label = doc.labels![0].id;
    let flip = false;
    const tasks: Array<[string, () => void]> = [
      ["priority change (history line)", () => store.updateTodo(middle.id, { priority: (flip = !flip) ? "low" : "medium" })],
      ["tick on and off (no line)", () => store.toggleDone(middle.id)],
      ["status pick (history line)", () => store.setStatus(middle.id, (flip = !flip) ? "in_progress" : "backlog")],
      ["labels (history line)", () => store.updateTodo(middle.id, { labels: (flip = !flip) ? [label] : [] })],
      ["due change on a shared to-do (line + member tag)", () => store.updateTodo(shared.id, { dueAt: new Date(Date.now() + Math.random() * 1e9).toISOString() })],
      ["add a to-do", () => void store.addTodo({ title: "Bench", projectId: null })],
      ["add a comment", () => store.addComment(middle.id, "A comment")],
    ];
    const samples = tasks.map(() => [] as number[]);

    tasks.forEach(([name, run], k) => {
      let measuring = false;
      bench(
        name,
        () => {
          const t = performance.now();
          run();
          if (measuring) samples[k].push(performance.now() - t);
        },
        {
          time: 800,
          setup: (_task: unknown, mode?: string) => {
            measuring = mode === "run";
          },
          teardown: (_task: unknown, mode?: string) => {
            if (mode !== "run" || k !== tasks.length - 1) return;
            const lines = tasks.map(([label], i) => `  ${label}: median ${median(samples[i]).toFixed(3)} ms, worst ${Math.max(...samples[i]).toFixed(2)} ms`);
            console.log(`[bench] ${size} records, one change through the store:\n${lines.join("\n")}`);
          },
        },
      );
    });
  });
}
