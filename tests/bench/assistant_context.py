"""Say it on a big list, measured inside the real program's page (not a test): building the
request's snapshot of 5,000 to-dos (1,000 of them sub-tasks), 60 projects and 100 labels, and its
text; then a 50-call answer on that list, its preview recomputed as each call arrives, and the
undo of the kept batch. Bars: building the snapshot <= 15 ms median; each recompute <= 16 ms;
the undo <= 50 ms.
Usage: assistant_context.py BUILD_DIR [RUNS]"""

import os
import statistics
import sys
from pathlib import Path

# The harness reads the build folder when it is imported.
os.environ["QUORBEL_BUILD"] = str(Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve())
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Desktop, Driver  # noqa: E402
from test_assistant_core import load_assistant  # noqa: E402

BAR_MS = 15
RECOMPUTE_BAR_MS = 16
UNDO_BAR_MS = 50


def line(what, values, bar=None):
    med = statistics.median(values)
    verdict = "" if bar is None else f" (bar {bar} ms: {'met' if med <= bar else 'MISSED'})"
    print(f"{what}: median {med:.2f} ms (min {min(values):.2f}, max {max(values):.2f}, n={len(values)}){verdict}")


def main():
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    desktop = Desktop()
    try:
        app = Driver(desktop)
        app.wait_ready("main")
        load_assistant(app)
        result = app.eval_async("main", """
            const a = window.__quorbelAssistant;
            const list = a.makeAssistantList(5000, 60, 100);
            // Idle the page's own start-up work out of the way first.
            setTimeout(() => {
              const context = a.timeContext(list, arguments[0]);
              const calls = a.makeCalls(list);
              a.timeProposal(list, calls);  // the engine warmed up on the same work once
              const runs = [1, 2, 3].map(() => a.timeProposal(list, calls));
              done({ ...context, proposals: runs });
            }, 500);""", runs, timeout=300)
        app.close()
    finally:
        desktop.close()
    print(f"Say it request context, 5,000 to-dos (1,000 sub-tasks), 60 projects, 100 labels "
          f"({result['tasks']} open entries, {result['chars']} characters of text):")
    both = [b + t for b, t in zip(result["build"], result["text"])]
    line("  building the context", result["build"], BAR_MS)
    print(f"  the first build on a fresh page (engine and zone offsets cold): {result['first']:.0f} ms")
    line("  its text", result["text"])
    line("  both", both)
    proposals = result["proposals"]
    recompute = [t for run in proposals for t in run["recompute"]]
    worst = max(recompute)
    print(f"A 50-call answer on that list ({proposals[0]['keepable']} keepable), 3 runs:")
    print(f"  each recompute as a call arrives: median {statistics.median(recompute):.2f} ms, slowest {worst:.2f} ms "
          f"(bar {RECOMPUTE_BAR_MS} ms each: {'met' if worst <= RECOMPUTE_BAR_MS else 'MISSED'})")
    line("  every call again after unticking the first", [run["untickFirst"] for run in proposals])
    line("  undo of the kept batch", [run["undo"] for run in proposals], UNDO_BAR_MS)


if __name__ == "__main__":
    main()
