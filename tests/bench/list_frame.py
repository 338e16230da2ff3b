"""Search and view-switch benchmark (not a test) in the real program.
Search: 2,000 open to-dos with 500-character notes and two attachments each; eight keys typed
into the sidebar's search field, each timed from the key's event to the frame after the list
has been redrawn; the bar is a 95th percentile of at most 50 ms.
Views: the 1,000-to-do list of big_document.py; clicks on the sidebar's entries in turn, each
timed from the click's event to the frame after; the bar is at most 100 ms (95th percentile).
Prints the figures and whether they keep within the bars; it never fails.
Usage: list_frame.py BUILD_DIR [ROUNDS]"""

import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Desktop, Driver, seed_store, wait_for  # noqa: E402

from big_document import iso, make_document  # noqa: E402

SEARCH_BAR_MS = 50.0
VIEW_BAR_MS = 100.0
KEYS = "contract"

# Times each `kind` event (keydown or click) to the frame after React's commit: the window's
# listener runs after React's own (a discrete event commits at once), a frame callback then
# comes before the paint, and a task queued from it runs once that frame is out.
WATCH = """
window.__lapses = [];
const kind = arguments[0];
window.addEventListener(kind, (event) => {
  const t0 = event.timeStamp;
  requestAnimationFrame(() => setTimeout(() => window.__lapses.push(performance.now() - t0), 0));
});"""


def p95(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(0.95 * (len(ordered) - 1))))]


def search_document(now_ms: int) -> dict:
    doc = make_document(now_ms, live=2000, subtasks=0)
    filler = ("Notes from the call: the figures need another look before they go out, and the "
              "appendix wants the new numbers. ") * 6
    for n, todo in enumerate(t for t in doc["todos"] if not t["done"] and not t.get("deleted")):
        todo["note"] = (filler + f" Item {n}.")[:500]
        todo["attachments"] = [
            {"id": f"a{n}", "url": f"https://files.example/{n}/scan.pdf", "name": f"scan-{n}.pdf", "addedAt": iso(now_ms)},
            {"id": f"b{n}", "url": f"https://docs.example/d/{n}", "name": None, "addedAt": iso(now_ms)},
        ]
    return doc


def start(build: Path, desktop: Desktop, doc: dict) -> Driver:
    seed_store(desktop, {"data": doc})
    driver = Driver(desktop, binary=build / "quorbel-automation")
    driver.wait_ready("main")
    wait_for(lambda: driver.eval("main", "return document.querySelectorAll('[data-todo-id]').length > 0"),
             what="the stored list drawn")
    driver.invoke("main", "plugin:window|set_size", {"label": "main", "width": 1000, "height": 760})
    wait_for(lambda: driver.eval("main", "return window.innerWidth") == 1000, what="the window's size")
    return driver


def lapses(driver: Driver, count: int):
    wait_for(lambda: driver.eval("main", "return window.__lapses.length") >= count, what="the timings")
    return driver.eval("main", "return window.__lapses")


def bench_search(build: Path, rounds: int):
    figures = []
    for _ in range(rounds):
        desktop = Desktop()
        try:
            driver = start(build, desktop, search_document(int(time.time() * 1000)))
            try:
                field = driver.element("main", "[data-slot=sidebar-search] input")
                driver.eval("main", WATCH, "keydown")
                for key in KEYS:
                    driver._request("POST", driver._s(f"/element/{field}/value"), {"text": key})
                    time.sleep(0.2)
                figures += lapses(driver, len(KEYS))
            finally:
                driver.close()
        finally:
            desktop.close()
    return figures


def bench_views(build: Path, rounds: int):
    figures = []
    for _ in range(rounds):
        desktop = Desktop()
        try:
            driver = start(build, desktop, make_document(int(time.time() * 1000)))
            try:
                entries = driver._request("POST", driver._s("/elements"), {
                    "using": "css selector", "value": "[data-slot=sidebar-content] [data-slot=sidebar-menu-button]"})["value"]
                ids = [next(iter(e.values())) for e in entries][:10]
                driver.eval("main", WATCH, "click")
                for eid in ids:
                    driver._request("POST", driver._s(f"/element/{eid}/click"), {})
                    time.sleep(0.3)
                figures += lapses(driver, len(ids))
            finally:
                driver.close()
        finally:
            desktop.close()
    return figures


def report(name: str, figures, bar: float):
    high = p95(figures)
    print(f"{name}: {len(figures)} samples, median {statistics.median(figures):.1f} ms, "
          f"95th percentile {high:.1f} ms, max {max(figures):.1f} ms "
          f"({'within' if high <= bar else 'OVER'} the {bar:.0f} ms bar)")


def main():
    build = Path(sys.argv[1]).resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    report("search, key to painted list", bench_search(build, rounds), SEARCH_BAR_MS)
    report("view switch, click to paint", bench_views(build, rounds), VIEW_BAR_MS)


if __name__ == "__main__":
    main()
