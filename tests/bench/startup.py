"""Start-up benchmark (not a test): median time from process start to the main page's first
paint over N starts, and the proportional set size of the app's whole process tree with both
windows loaded: one second after the popover's page is ready, and once start-up has settled
(the web process's first full collection and the heap hand-back are done by then).
Usage: startup.py BUILD_DIR [N]

PSS divides shared pages among every process that maps them, the X server's included, so the
figure moves with whatever else runs; run it on an otherwise idle machine."""

import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Desktop, Driver  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
SETTLED_AFTER_S = 15.0


def process_start_epoch_ms(pid: int) -> float:
    # Field 22 of /proc/PID/stat is the start time in clock ticks after boot.
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    start_ticks = int(fields[19])
    # btime has whole seconds only; now minus uptime pins the boot to about 10 ms.
    boot = time.time() - float(Path("/proc/uptime").read_text().split()[0])
    return (boot + start_ticks / CLOCK_TICKS) * 1000.0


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


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    os.environ["QUORBEL_BUILD"] = str(build)
    paints, psses, settled = [], [], []
    measured = "first paint"
    for _ in range(runs):
        desktop = Desktop()
        try:
            driver = Driver(desktop, binary=build / "quorbel-automation")
            driver.wait_ready("main")
            pid = driver.app_pid()
            # The page's time origin is wall-clock, so compare with the wall-clock process start.
            # First contentful paint where the page has drawn content; an empty page has
            # none, so the end of its load event stands in.
            paint, kind = driver.eval("main", """
                const entry = performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint');
                if (entry) return [performance.timeOrigin + entry.startTime, 'first contentful paint'];
                const nav = performance.getEntriesByType('navigation')[0];
                return [performance.timeOrigin + nav.loadEventEnd, 'load event end'];""")
            if paint and pid:
                paints.append(paint - process_start_epoch_ms(pid))
                measured = kind
            driver.wait_ready("popover")
            loaded = time.monotonic()
            time.sleep(1.0)
            if pid:
                psses.append(pss_kib(descendants(pid)) / 1024.0)
                time.sleep(max(0.0, SETTLED_AFTER_S - (time.monotonic() - loaded)))
                settled.append(pss_kib(descendants(pid)) / 1024.0)
            driver.close()
        finally:
            desktop.close()
    if paints:
        print(f"{measured} after process start: median {statistics.median(paints):.0f} ms "
              f"(min {min(paints):.0f}, max {max(paints):.0f}, n={len(paints)})")
    else:
        print("first paint: the page reported no paint timing")
    if psses:
        print(f"PSS of the app's processes, both windows loaded: median {statistics.median(psses):.1f} MB "
              f"after 1 s, {statistics.median(settled):.1f} MB after {SETTLED_AFTER_S:.0f} s "
              f"(max {max(settled):.1f})")


if __name__ == "__main__":
    main()
