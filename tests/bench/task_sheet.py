"""Task sheet benchmark (not a test) in the real program: with the 1,000-to-do document loaded, a
to-do's sheet is open and a 40-character text is typed one key at a time into its title, then
into its note. The keys come in bursts of five with a pause just past the sheet's typing pause
between, so the sheet's save of the field, the render of the list it changes and the debounced
write of the whole document fall among the keys. Each key is timed from its keydown to the frame
after it. The bar is at most 50 ms for every key.
Prints the figures and whether they keep within the bar; it never fails.
Usage: task_sheet.py BUILD_DIR [ROUNDS]"""

import json
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from big_document import make_document  # noqa: E402
from harness import Desktop, Driver, seed_store, store_file, wait_for  # noqa: E402

BAR_MS = 50.0
BURST = 5
PAUSE_S = 0.31  # a beat past the sheet's 300 ms typing pause
TEXT = " and the figures for the spring plan ok"
assert len(TEXT) == 39

WATCH = """
window.__frames = [];
window.addEventListener('keydown', (event) => { const s = event.timeStamp;
  requestAnimationFrame(() => setTimeout(() => window.__frames.push(performance.now() - s), 0)); }, true);"""


def p95(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(0.95 * (len(ordered) - 1))))]


def one_round(build: Path, field: str) -> tuple[list[float], bool]:
    desktop = Desktop()
    try:
        doc = make_document()
        seed_store(desktop, {"data": doc})
        target = next(t for t in doc["todos"] if not t.get("done") and not t.get("parentId") and not t.get("deleted"))
        driver = Driver(desktop, binary=build / "quorbel-automation")
        try:
            driver.wait_ready("main")
            wait_for(lambda: driver.eval("main", "return !!window.__quorbelRoot"), what="the main window's root")
            time.sleep(3.0)  # past the start-up warm-up of the editor and the date parser
            driver.eval("main", "window.__quorbelRoot.ops.openTodo(arguments[0])", target["id"])
            css = "[data-slot=sheet-content] textarea[aria-label=Title]" if field == "title" else "[data-slot=sheet-content] .ProseMirror"
            element = driver.element("main", css)
            time.sleep(1.0)
            driver.eval("main", "const f = document.querySelector(arguments[0]); f.focus();", css)
            driver.eval("main", WATCH)
            # A person types a beat after the field takes focus, when its focus ring has drawn in.
            time.sleep(0.5)
            for n, key in enumerate(TEXT):
                if n and n % BURST == 0:
                    time.sleep(PAUSE_S)
                driver._request("POST", driver._s(f"/element/{element}/value"), {"text": key})
            wait_for(lambda: driver.eval("main", "return window.__frames.length") >= len(TEXT), what="the timings")
            frames = driver.eval("main", "return window.__frames")

            def saved():
                stored = json.loads(store_file(desktop).read_text())["data"]
                now = next(t for t in stored["todos"] if t["id"] == target["id"])
                return TEXT.strip() in (now.get("title") or "") + (now.get("note") or "")

            try:
                wait_for(saved, timeout=10, what="the typed text on disk")
                landed = True
            except TimeoutError:
                landed = False
            return frames, landed
        finally:
            driver.close()
    finally:
        desktop.close()


def report(build: Path, rounds: int, field: str):
    frames, landed = [], True
    for _ in range(rounds):
        f, ok = one_round(build, field)
        frames += f
        landed = landed and ok
    worst = max(frames)
    print(f"task sheet, typing in the {field} on the 1,000-to-do document: {len(frames)} keys over {rounds} rounds")
    print(f"  keydown to next frame: median {statistics.median(frames):.1f} ms, p95 {p95(frames):.1f} ms, "
          f"max {worst:.1f} ms (bar {BAR_MS:.0f} ms per key): {'met' if worst <= BAR_MS else 'NOT met'}")
    if not landed:
        print("  (the typed text did not reach the store file: the figures may not include its save)")


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    report(build, rounds, "title")
    report(build, rounds, "note")


if __name__ == "__main__":
    main()
