"""The Say it request context on a big list, measured inside the real program's page (not a
test): building the snapshot of 5,000 to-dos (1,000 of them sub-tasks), 60 projects and 100
labels, and its text. Bar: building it <= 15 ms median.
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
            setTimeout(() => done(a.timeContext(list, arguments[0])), 500);""", runs, timeout=300)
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


if __name__ == "__main__":
    main()
