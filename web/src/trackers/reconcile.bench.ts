// The reconcile on a 5,000-to-do list: a poll that changes nothing (300 imported to-dos of
// the tracker already in step) must hand the same list back and stay well under a frame;
// the first import of 300 items is timed too.
import { bench, describe } from "vitest";
import { makeDocument, median } from "../lib/bench-fixtures";
import type { Todo, TodoList } from "../lib/todo-list";
import { jiraConnector } from "./jira";
import { importTrackerItems } from "./reconcile";
import type { TrackerItem } from "./tracker-types";

const SITE = "acme.atlassian.net";
const items: TrackerItem[] = Array.from({ length: 300 }, (_, i) => ({
  id: String(10_000 + i),
  key: `OPS-${i}`,
  title: `Jira issue ${i}`,
  note: `Details of OPS-${i}`,
  url: `https://${SITE}/browse/OPS-${i}`,
  due: i % 3 === 0 ? { day: "2026-07-01" } : null,
  priority: 3,
  status: i % 4 === 0 ? "in_progress" : "todo",
  site: SITE,
}));

let n = 0;
const newId = () => `bench-${++n}`;
// 4,700 to-dos of a large document, so the list holds 5,000 once the 300 came in.
const big = makeDocument(9_000);
const base: TodoList = { ...big, todos: big.todos.slice(0, 4_700) };
const first = importTrackerItems("jira", jiraConnector.norm, base, items, "2026-06-02T10:00:00.000Z", newId);
const inStep: TodoList = first.data;
const imported = inStep.todos.filter((t: Todo) => t.source?.app === "jira").length;

describe(`reconcile on ${inStep.todos.length.toLocaleString("en")} to-dos (${imported} imported)`, () => {
  const samples: Record<string, number[]> = { unchanged: [], first: [] };
  let unchangedSame = true;
  bench(
    "a poll that changes nothing",
    () => {
      const t = performance.now();
      const result = importTrackerItems("jira", jiraConnector.norm, inStep, items, "2026-06-02T10:05:00.000Z", newId);
      samples.unchanged.push(performance.now() - t);
      if (result.data !== inStep || result.push.length > 0) unchangedSame = false;
    },
    { time: 800 },
  );
  bench(
    "the first import of 300 items",
    () => {
      const t = performance.now();
      importTrackerItems("jira", jiraConnector.norm, base, items, "2026-06-02T10:00:00.000Z", newId);
      samples.first.push(performance.now() - t);
    },
    {
      time: 800,
      teardown: (_task: unknown, mode?: string) => {
        if (mode !== "run") return;
        console.log(
          `[bench] reconcile on ${inStep.todos.length} to-dos: unchanged poll median ${median(samples.unchanged).toFixed(3)} ms ` +
            `(same list back: ${unchangedSame}), first import of 300 median ${median(samples.first).toFixed(3)} ms`,
        );
      },
    },
  );
});
