// A 50-call proposal on 5,000 to-dos. Bars: each recompute as a call streams in within 16 ms,
// and the undo of the kept batch within 50 ms.
import { bench, describe } from "vitest";
import { makeAssistantList } from "./context-bench";
import { makeCalls, timeProposal } from "./proposal-bench";

describe("a 50-call proposal on 5,000 to-dos", () => {
  const list = makeAssistantList();
  const calls = makeCalls(list);
  bench(
    "the preview recomputed as each call arrives, then keep and undo",
    () => {
      timeProposal(list, calls);
    },
    {
      time: 2000,
      teardown: (_task: unknown, mode?: string) => {
        if (mode !== "run") return;
        timeProposal(list, calls);
        const t = timeProposal(list, calls);
        const worst = Math.max(...t.recompute);
        console.log(
          `[bench] 50-call proposal on 5,000 to-dos (${t.keepable} keepable): slowest recompute ${worst.toFixed(2)} ms ` +
            `(bar 16 ms: ${worst <= 16 ? "met" : "MISSED"}), all again after unticking the first ${t.untickFirst.toFixed(2)} ms, undo ${t.undo.toFixed(2)} ms (bar 50 ms: ${t.undo <= 50 ? "met" : "MISSED"})`,
        );
      },
    },
  );
});
