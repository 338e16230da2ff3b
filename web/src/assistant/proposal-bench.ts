// A 50-call answer on a big list, for timing the preview as the calls stream in and the undo
// of the kept batch. Shared by the Vitest bench and the bench inside the real program's page.
import type { Todo, TodoList } from "../lib/todo-list";
import { applyWithUndo, buildProposal, opIdSource, undoBatch, type AssistantOp } from "./proposals";

export const BENCH_CLOCK = { now: "2026-10-29T19:05:00.000Z", tz: "America/New_York" };

/** Fifty calls of every kind on the open to-dos of `list`. */
export function makeCalls(list: TodoList, count = 50): AssistantOp[] {
  const open = list.todos.filter((t: Todo) => !t.done && !t.deleted && !t.parentId);
  const calls: AssistantOp[] = [];
  for (let i = 0; i < count; i++) {
    const target = open[(i * 61) % open.length].id;
    const id = `call_${i}`;
    switch (i % 10) {
      case 0:
        calls.push({ id, tool: "create_project", input: { name: `New project ${i}` } });
        break;
      case 1:
      case 2:
        calls.push({ id, tool: "add_task", input: { title: `New task ${i}`, project: i % 20 === 1 ? `New project ${i - 1}` : "Project 2", due: "2026-11-02T15:00", labels: ["Label 3", `Fresh ${i}`] } });
        break;
      case 3:
        calls.push({ id, tool: "add_task", input: { title: `Plan ${i}`, subtasks: ["One", "Two", "Three"], priority: "high" } });
        break;
      case 4:
      case 5:
        calls.push({ id, tool: "update_task", input: { id: target, title: `Renamed ${i}`, due: "2026-11-03", add_labels: ["Label 7"] } });
        break;
      case 6:
        calls.push({ id, tool: "update_task", input: { id: target, status: "in_progress", priority: "urgent" } });
        break;
      case 7:
      case 8:
        calls.push({ id, tool: "complete_task", input: { id: target } });
        break;
      default:
        calls.push({ id, tool: "delete_task", input: { id: target } });
    }
  }
  return calls;
}

export interface ProposalTimings {
  /** One recompute per call as it arrives, with every call up to it. */
  recompute: number[];
  undo: number;
  keepable: number;
}

export function timeProposal(list: TodoList, calls: readonly AssistantOp[]): ProposalTimings & { untickFirst: number } {
  const ids = opIdSource();
  const recompute: number[] = [];
  let keepable = 0;
  for (let k = 1; k <= calls.length; k++) {
    const t0 = performance.now();
    keepable = buildProposal(list, calls.slice(0, k), new Set(), BENCH_CLOCK, ids).keepable;
    recompute.push(performance.now() - t0);
  }
  // Unticking the first call runs every other call again.
  const t1 = performance.now();
  buildProposal(list, calls, new Set([calls[0].id]), BENCH_CLOCK, ids);
  const untickFirst = performance.now() - t1;
  const { data, batch } = applyWithUndo(list, calls, BENCH_CLOCK, ids, "2026-10-29T19:06:00.000Z");
  const t0 = performance.now();
  undoBatch(data, batch, "2026-10-29T19:10:00.000Z");
  return { recompute, undo: performance.now() - t0, keepable, untickFirst };
}
