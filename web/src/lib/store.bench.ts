// One change through the store on a large list: the operation, its stamp, the history lines
// and the save scheduling, which together must stay within a few milliseconds of script.
// Medians of the measured runs are printed after the last task of each size.
import { bench, describe } from "vitest";
import { makeDocument, median } from "./bench-fixtures";
import type { TodoList } from "./todo-list";
import { createTodoStore, type TodoStore } from "./todo-store";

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
    const doc = makeDocument(size, { statusesAndShare: true });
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
