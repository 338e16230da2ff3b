// A large list for timing the request context, and the timing itself. Shared by the Vitest
// bench and the bench that runs the same code inside the real program's page.
import type { Label, Project, Todo, TodoList } from "../lib/todo-list";
import { buildAssistantContext, contextText } from "./context";

function id(kind: string, n: number): string {
  const h = ((n * 2654435761) >>> 0).toString(16).padStart(8, "0");
  return `${h}-${kind.padEnd(4, "0").slice(0, 4)}-4${(n % 4096).toString(16).padStart(3, "0")}-8000-${n.toString(16).padStart(12, "0")}`;
}

const iso = (ms: number) => new Date(ms).toISOString();

/** `todos` to-dos (a fifth of them sub-tasks), `projects` projects and `labels` labels. */
export function makeAssistantList(todos = 5_000, projects = 60, labels = 100, now = Date.UTC(2026, 9, 29, 19, 5)): TodoList {
  const ps: Project[] = [];
  for (let i = 0; i < projects; i++) {
    ps.push({ id: id("proj", i), name: `Project ${i}`, description: i % 3 ? null : `What project ${i} is for`, color: "sky", order: projects - i, updatedAt: iso(now) });
  }
  const ls: Label[] = [];
  for (let i = 0; i < labels; i++) ls.push({ id: id("labl", i), name: `Label ${i}`, color: "teal", order: i, updatedAt: iso(now) });
  const ts: Todo[] = [];
  const subtasks = Math.round(todos / 5);
  const tops = todos - subtasks;
  for (let i = 0; i < tops; i++) {
    const done = i % 4 === 0;
    ts.push({
      id: id("todo", i),
      title: `Follow up on item ${i} with the team before the review`,
      projectId: ps[i % projects].id,
      parentId: null,
      order: tops - i,
      done,
      completedAt: done ? iso(now - 3_600_000) : null,
      urgent: i % 17 === 0,
      priority: i % 4 === 1 ? "high" : null,
      dueAt: i % 2 ? iso(now + (i - tops / 2) * 3_600_000) : null,
      repeat: i % 11 === 0 ? { every: 1, unit: "week" } : null,
      note: i % 6 === 0 ? "Notes with a link https://example.com/some/path\n\nand a second line." : null,
      labels: i % 3 === 1 ? [ls[i % labels].id, ls[(i * 7) % labels].id] : undefined,
      review: i % 23 === 0 ? { at: iso(now), url: null } : null,
      createdAt: iso(now - 86_400_000),
      updatedAt: iso(now - 86_400_000),
      ...(i % 29 === 0 ? { deleted: true, deletedAt: iso(now) } : {}),
    });
  }
  // Sub-tasks spread over the parents and listed away from them, as a list that grew looks.
  for (let i = 0; i < subtasks; i++) {
    const parent = ts[(i * 37) % tops];
    ts.push({
      id: id("subt", i),
      title: `Step ${i}`,
      projectId: parent.projectId,
      parentId: parent.id,
      order: i % 7,
      done: i % 3 === 0,
      completedAt: i % 3 === 0 ? iso(now) : null,
      urgent: false,
      dueAt: null,
      createdAt: iso(now),
      updatedAt: iso(now),
    });
  }
  return { version: 1, todos: ts, projects: ps, labels: ls };
}

export interface ContextTimings {
  /** The first build, with the engine and the zone's offsets still cold. */
  first: number;
  build: number[];
  text: number[];
  tasks: number;
  chars: number;
}

/** Times building the context and its text `runs` times after a few warm-up runs. */
export function timeContext(list: TodoList, runs: number, tz = "America/New_York", now = "2026-10-29T19:05:00.000Z"): ContextTimings {
  const out: ContextTimings = { first: 0, build: [], text: [], tasks: 0, chars: 0 };
  for (let i = 0; i < runs + 5; i++) {
    const t0 = performance.now();
    const context = buildAssistantContext(list, "Project 3", tz, now);
    const t1 = performance.now();
    const text = contextText(context, "Push everything overdue to Monday");
    const t2 = performance.now();
    if (i === 0) out.first = t1 - t0;
    if (i >= 5) {
      out.build.push(t1 - t0);
      out.text.push(t2 - t1);
    }
    out.tasks = context.tasks.length;
    out.chars = text.length;
  }
  return out;
}
