"""Start-up benchmark (not a test), with an empty store and with a stored list of 1,000 to-dos
(big_document.py), the two kinds of start taken in turn: median time from process start to the
main page's first contentful paint over N starts of each, and the proportional set size of the
app's whole process tree with both windows loaded: one second after the popover's page is ready,
and once start-up has settled (the web process's first full collection and the heap hand-back
are done by then). Prints whether the large list keeps within its bars; it never fails.
Usage: startup.py BUILD_DIR [N]

PSS divides shared pages among every process that maps them, the X server's included, so the
figure moves with whatever else runs; run it on an otherwise idle machine."""

import json
import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Desktop, Driver, process_started_ms, seed_store, store_file  # noqa: E402

from big_document import check, make_document  # noqa: E402

SETTLED_AFTER_S = 15.0
PAINT_RATIO_BAR = 1.3
SETTLED_PSS_BAR_MB = 230.0

# Waits for the first contentful paint, which may come after the load event; a page that
# draws no content has none, and the end of its load event stands in.
FIRST_PAINT = """
const fcp = () => performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
const finish = () => {
  const entry = fcp();
  if (entry) return done([performance.timeOrigin + entry.startTime, 'first contentful paint']);
  const nav = performance.getEntriesByType('navigation')[0];
  done([performance.timeOrigin + nav.loadEventEnd, 'load event end']);
};
if (fcp()) finish();
else {
  new PerformanceObserver(() => { if (fcp()) finish(); }).observe({ type: 'paint', buffered: true });
  setTimeout(finish, 10000);
}"""


def descendants(pid: int) -> list[int]:
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        for task in Path(f"/proc/{p}/task").glob("*"):
            try:
                todo.extend(int(c) for c in (task / "children").read_text().split())
            except OSError:
                pass
    return out


def pss_kib(pids) -> int:
    total = 0
    for pid in pids:
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total


class Case:
    def __init__(self, name: str, document: dict | None):
        self.name, self.document = name, document
        self.paints, self.kinds, self.psses, self.settled, self.problems = [], set(), [], [], []


def start_once(build: Path, case: Case):
    desktop = Desktop()
    try:
        if case.document is not None:
            seed_store(desktop, {"data": case.document})
        driver = Driver(desktop, binary=build / "quorbel-automation")
        driver.wait_ready("main")
        pid = driver.app_pid()
        # The page's time origin is wall-clock, so compare with the wall-clock process start.
        paint, kind = driver.eval_async("main", FIRST_PAINT)
        if paint and pid:
            case.paints.append(paint - process_started_ms(pid))
            case.kinds.add(kind)
        driver.wait_ready("popover")
        loaded = time.monotonic()
        time.sleep(1.0)
        if pid:
            case.psses.append(pss_kib(descendants(pid)) / 1024.0)
            time.sleep(max(0.0, SETTLED_AFTER_S - (time.monotonic() - loaded)))
            case.settled.append(pss_kib(descendants(pid)) / 1024.0)
        if case.document is not None:
            check_loaded(driver, desktop, case)
        driver.close()
    finally:
        desktop.close()


def check_loaded(driver: Driver, desktop: Desktop, case: Case):
    """Notes a start whose pages did not take the stored list (which would make its figures moot)."""
    if "[quorbel] load failed" in driver.app_log():
        case.problems.append("a page could not read the stored list")
    stored = json.loads(store_file(desktop).read_text())
    if any(key.startswith("data.unreadable") for key in stored):
        case.problems.append("the stored list was kept aside as unreadable")
    if len(stored.get("data", {}).get("todos", [])) != len(case.document["todos"]):
        case.problems.append("the stored list was written over")


def median_text(values, unit: str, digits=0) -> str:
    if not values:
        return "-"
    return (f"{statistics.median(values):.{digits}f} {unit} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    os.environ["QUORBEL_BUILD"] = str(build)
    now = int(time.time() * 1000)
    document = make_document(now)
    counts = check(document, now)
    empty, big = Case("empty store", None), Case("1,000 to-dos", document)
    for i in range(runs):
        # Taken in turn, first one then the other, so a drift of the machine hits both alike.
        for case in (empty, big) if i % 2 == 0 else (big, empty):
            start_once(build, case)

    print(f"stored list: {counts['live open']} open to-dos ({counts['live open sub-tasks']} sub-tasks), "
          f"{counts['done']} done and {counts['deleted']} deleted records, {counts['projects']} projects, "
          f"{counts['labels']} labels, {len(json.dumps(document)) / 1e6:.1f} MB")
    print(f"median (min-max) of {runs} starts each   {empty.name:>24}   {big.name:>24}")
    kinds = {kind for case in (empty, big) for kind in case.kinds} or {"first paint"}
    rows = [(" / ".join(sorted(kinds)) + " after process start", "paints", "ms", 0),
            ("PSS, both windows loaded, after 1 s", "psses", "MB", 1),
            (f"PSS settled, after {SETTLED_AFTER_S:.0f} s", "settled", "MB", 1)]
    for title, field, unit, digits in rows:
        print(f"{title:<40} {median_text(getattr(empty, field), unit, digits):>24}   "
              f"{median_text(getattr(big, field), unit, digits):>24}")
    if len(kinds) > 1:
        print("note: the two kinds of start measured different paint events, so their ratio is not comparable")
    for case in (empty, big):
        for problem in sorted(set(case.problems)):
            print(f"note ({case.name}): {problem}")
    if empty.paints and big.paints:
        ratio = statistics.median(big.paints) / statistics.median(empty.paints)
        print(f"first paint, 1,000 to-dos / empty store: {ratio:.2f} "
              f"(bar <= {PAINT_RATIO_BAR}: {'met' if ratio <= PAINT_RATIO_BAR else 'NOT met'})")
    else:
        print("first paint: the page reported no paint timing")
    if big.settled:
        settled = statistics.median(big.settled)
        print(f"settled PSS with 1,000 to-dos: {settled:.1f} MB "
              f"(bar <= {SETTLED_PSS_BAR_MB:.0f} MB: {'met' if settled <= SETTLED_PSS_BAR_MB else 'NOT met'})")


if __name__ == "__main__":
    main()
