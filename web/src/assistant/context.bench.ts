// The request context on a big list: 5,000 to-dos (1,000 of them sub-tasks), 60 projects and
// 100 labels. Bar: building it and its text within 15 ms (median).
import { bench, describe } from "vitest";
import { median } from "../lib/bench-fixtures";
import { buildAssistantContext, contextText } from "./context";
import { makeAssistantList } from "./context-bench";

describe("request context, 5,000 to-dos", () => {
  const list = makeAssistantList();
  const samples: number[] = [];
  let measuring = false;
  bench(
    "buildAssistantContext and contextText",
    () => {
      const t = performance.now();
      contextText(buildAssistantContext(list, "Project 3", "America/New_York", "2026-10-29T19:05:00.000Z"), "Push everything overdue to Monday");
      if (measuring) samples.push(performance.now() - t);
    },
    {
      time: 1500,
      setup: (_task: unknown, mode?: string) => {
        measuring = mode === "run";
      },
      teardown: (_task: unknown, mode?: string) => {
        if (mode !== "run" || samples.length === 0) return;
        const m = median(samples);
        console.log(`[bench] request context on 5,000 to-dos: median ${m.toFixed(2)} ms (bar 15 ms: ${m <= 15 ? "met" : "MISSED"})`);
      },
    },
  );
});
