// Merge and fingerprint against the cost of reading the same document, at two sizes.
// The ratios are printed after the last task of each size; they are measured here from the
// samples of this run, so machine speed cancels out.
import { bench, describe } from "vitest";
import { makeDocument, median } from "./bench-fixtures";
import { listFingerprint, mergeTodoLists } from "./merge";
import type { TodoList } from "./todo-list";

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
