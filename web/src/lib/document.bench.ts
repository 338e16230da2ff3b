// Merge and fingerprint against the cost of reading the same document, at two sizes.
// The ratios are printed after the last task of each size; they are measured here from the
// samples of this run, so machine speed cancels out.
import { bench, describe } from "vitest";
import { listFingerprint, mergeTodoLists } from "./merge";
import type { TodoList } from "./todo-list";

function uuid(n: number): string {
  const h = (n * 2654435761 >>> 0).toString(16).padStart(8, "0") + n.toString(16).padStart(12, "0");
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-4${h.slice(13, 16)}-8${h.slice(17, 20)}-${h.slice(8, 20)}`;
}

function iso(n: number): string {
  return new Date(Date.UTC(2025, 0, 1) + n * 61_000).toISOString();
}

/** A list shaped like a busy user's: mostly to-dos and their history, some of both deleted. */
function makeDocument(records: number): TodoList {
  const projects: Record<string, unknown>[] = [];
  const labels: Record<string, unknown>[] = [];
  const sections: Record<string, unknown>[] = [];
  const todos: Record<string, unknown>[] = [];
  const entries: Record<string, unknown>[] = [];
  let n = 0;
  for (let p = 0; p < 40; p++, n++) {
    projects.push({ id: uuid(n), name: `Project ${p}`, color: "sky", order: p, updatedAt: iso(n) });
  }
  for (let l = 0; l < 30; l++, n++) labels.push({ id: uuid(n), name: `Label ${l}`, color: "teal", order: l, updatedAt: iso(n) });
  for (let s = 0; s < 30; s++, n++) {
    sections.push({ id: uuid(n), projectId: projects[s % 40].id, name: `Section ${s}`, order: s, updatedAt: iso(n) });
  }
  const rest = records - n;
  const todoCount = Math.round(rest * 0.6);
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
    entries.push({
      id: uuid(n),
      todoId: todoIds[n % todoIds.length],
      at: iso(n),
      kind: "priority",
      from: "none",
      to: "high",
      updatedAt: iso(n),
    });
    n++;
  }
  return JSON.parse(JSON.stringify({ version: 1, todos, projects, labels, sections, entries })) as TodoList;
}

function median(samples: number[]): number {
  const s = [...samples].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

for (const size of [5_000, 50_000]) {
  describe(`${size.toLocaleString("en")} records`, () => {
    const text = JSON.stringify(makeDocument(size));
    const local = JSON.parse(text) as TodoList;
    const incoming = JSON.parse(text) as TodoList;
    const samples = { parse: [] as number[], merge: [] as number[], fingerprint: [] as number[] };
    let sink: unknown;

    // Own timings of the measured runs (warm-up excluded), for the ratios below.
    const timed = (into: number[], run: () => unknown) => {
      let measuring = false;
      return {
        fn: () => {
          const t = performance.now();
          sink = run();
          if (measuring) into.push(performance.now() - t);
        },
        options: {
          time: 1500,
          setup: (_task: unknown, mode?: string) => {
            measuring = mode === "run";
          },
        },
      };
    };

    const parse = timed(samples.parse, () => JSON.parse(text));
    const merge = timed(samples.merge, () => mergeTodoLists(local, incoming));
    const fingerprint = timed(samples.fingerprint, () => listFingerprint(local));

    bench("JSON.parse of the document", parse.fn, parse.options);
    bench("mergeTodoLists of two copies", merge.fn, merge.options);
    bench("listFingerprint", fingerprint.fn, {
      ...fingerprint.options,
      teardown: (_task: unknown, mode?: string) => {
        if (mode !== "run") return;
        const p = median(samples.parse);
        const m = median(samples.merge);
        const f = median(samples.fingerprint);
        console.log(
          `[bench] ${size} records, ${(text.length / 1e6).toFixed(1)} MB: JSON.parse ${p.toFixed(2)} ms, ` +
            `merge ${m.toFixed(2)} ms (ratio ${(m / p).toFixed(3)}), fingerprint ${f.toFixed(2)} ms (ratio ${(f / p).toFixed(3)})`,
        );
        void sink;
      },
    });
  });
}
