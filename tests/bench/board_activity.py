"""Board and activity benchmark (not a test) in the real program.
Board: 500 open to-dos and 300 done in the last 7 days on the board; a mouse drag of a To do
card across the other columns and back, its frame times from pick-up to drop; the bar is a
95th percentile of at most 33 ms.
Activity: the 1,000-to-do list of big_document.py with its 3,000 done or deleted records; the
Done tab clicked open, timed from the click's event to the frame after; the bar is at most
100 ms (95th percentile).
Prints the figures and whether they keep within the bars; it never fails.
Usage: board_activity.py BUILD_DIR [ROUNDS]"""

import random
import statistics
import sys
import time
import uuid
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Desktop, Driver, seed_store, wait_for  # noqa: E402

from big_document import DAY_MS, iso, make_document  # noqa: E402

DRAG_BAR_MS = 33.0
OPEN_BAR_MS = 100.0

DRAG = """
const frame = () => new Promise((r) => requestAnimationFrame(r));
const column = (label) => document.querySelector(`[data-slot=board-column][aria-label="${label}"]`);
// A mouse comes over a card before it presses it: the card under it then takes the drag.
column('To do').querySelector('[data-slot=board-card]').dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
await frame(); await frame();
const card = column('To do').querySelector('[data-slot=board-card]');
const a = card.getBoundingClientRect();
const x0 = a.left + 30, y0 = a.top + a.height / 2;
const ev = (type, target, x, y) => target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, buttons: type === 'mouseup' ? 0 : 1, clientX: x, clientY: y }));
ev('mousedown', card, x0, y0);
const frames = [];
let last = null, moving = true;
const tick = (t) => { if (last !== null) frames.push(t - last); last = t; if (moving) requestAnimationFrame(tick); };
requestAnimationFrame(tick);
const path = [];
const stops = ['In progress', 'In review', 'Backlog', 'To do'].map((label) => { const r = column(label).getBoundingClientRect(); return [Math.min(innerWidth - 20, r.left + r.width / 2), y0]; });
let [px, py] = [x0, y0];
for (const [tx, ty] of stops) { for (let i = 1; i <= 20; i++) path.push([px + ((tx - px) * i) / 20, py + ((ty - py) * i) / 20]); [px, py] = [tx, ty]; }
let over = new Set();
for (const [x, y] of path) { ev('mousemove', document, x, y); await frame(); const o = document.querySelector('[data-slot=board-column][data-over]'); if (o) over.add(o.getAttribute('aria-label')); }
const dragging = !!document.querySelector('[data-slot=board][data-dragging]');
moving = false;
ev('mouseup', document, px, py);
await frame(); await frame();
done({ frames, dragging, over: [...over], cards: document.querySelectorAll('[data-slot=board-card]').length });
"""

# Times each click to the frame after React's commit (as the list benchmark does).
WATCH = """
window.__lapses = [];
window.addEventListener('click', (event) => {
  if (!event.target.closest('[data-tab=done]')) return;
  const t0 = event.timeStamp;
  requestAnimationFrame(() => setTimeout(() => window.__lapses.push(performance.now() - t0), 0));
});"""


class CompositedDesktop(Desktop):
    """The desktop with WebKit compositing, as the program runs outside the tests."""

    def env(self, bus=True) -> dict:
        env = super().env(bus)
        env.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)
        return env


def p95(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(0.95 * (len(ordered) - 1))))]


def report(name: str, figures, bar: float):
    if not figures:
        print(f"{name}: no samples")
        return
    high = p95(figures)
    print(f"{name}: {len(figures)} samples, median {statistics.median(figures):.1f} ms, "
          f"95th percentile {high:.1f} ms, max {max(figures):.1f} ms "
          f"({'within' if high <= bar else 'OVER'} the {bar:.0f} ms bar)")


def board_document(now_ms: int) -> dict:
    doc = make_document(now_ms, live=500, subtasks=0, finished=0)
    rng = random.Random(7)
    for n in range(300):
        at = now_ms - int(rng.uniform(0.01, 6.9) * DAY_MS)
        doc["todos"].append({"id": str(uuid.UUID(int=rng.getrandbits(128), version=4)), "title": f"Finished item {n}",
                             "projectId": None, "parentId": None, "order": 10_000 + n, "done": True,
                             "completedAt": iso(at), "urgent": False, "dueAt": None, "createdAt": iso(at - DAY_MS),
                             "updatedAt": iso(at)})
    return doc


def start(build: Path, desktop: Desktop, doc: dict, settings: dict) -> Driver:
    seed_store(desktop, {"data": doc})
    driver = Driver(desktop, binary=build / "quorbel-automation")
    driver.wait_ready("main")
    driver.reload("main", "for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem('quorbel:' + k, v)", settings)
    driver.invoke("main", "plugin:window|set_size", {"label": "main", "width": 1400, "height": 800})
    wait_for(lambda: driver.eval("main", "return window.innerWidth") == 1400, what="the window's size")
    return driver


def bench_drag(build: Path, rounds: int, kind=Desktop):
    frames = []
    for _ in range(rounds):
        desktop = kind()
        try:
            driver = start(build, desktop, board_document(int(time.time() * 1000)),
                           {"view": "board", "activityMode": "tabs", "showActivity": "0"})
            try:
                wait_for(lambda: driver.eval("main", "return document.querySelectorAll('[data-slot=board-card]').length")
                         >= 300, what="the board")
                time.sleep(1)
                for _ in range(3):
                    result = driver.eval_async("main", DRAG, timeout=120)
                    if not result["dragging"] or len(result["over"]) < 3:
                        print(f"  a drag did not take (dragging {result['dragging']}, over {result['over']})")
                    frames += result["frames"]
                    time.sleep(0.5)
            finally:
                driver.close()
        finally:
            desktop.close()
    return frames


def bench_open(build: Path, rounds: int, kind=Desktop):
    figures = []
    for _ in range(rounds):
        desktop = kind()
        try:
            driver = start(build, desktop, make_document(int(time.time() * 1000)),
                           {"activityMode": "tabs", "showActivity": "0", "view": "list"})
            try:
                done = driver.element("main", "[data-tab=done]")
                driver.eval("main", WATCH)
                for _ in range(6):
                    driver._request("POST", driver._s(f"/element/{done}/click"), {})
                    time.sleep(0.4)
                    driver.click("main", "[data-tab=todo]")
                    time.sleep(0.4)
                    done = driver.element("main", "[data-tab=done]")
                wait_for(lambda: driver.eval("main", "return window.__lapses.length") >= 6, what="the timings")
                figures += driver.eval("main", "return window.__lapses")
            finally:
                driver.close()
        finally:
            desktop.close()
    return figures


def main():
    build = Path(sys.argv[1]).resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    # The tests' desktop paints without compositing; the program composites where it can.
    for kind, label in ((Desktop, "without compositing"), (CompositedDesktop, "composited")):
        try:
            report(f"board drag, 500 open and 300 done cards, frame times ({label})", bench_drag(build, rounds, kind), DRAG_BAR_MS)
            report(f"activity panel, 3,000 done or deleted records, click to paint ({label})", bench_open(build, rounds, kind),
                   OPEN_BAR_MS)
        except Exception as error:  # noqa: BLE001 - a desktop that cannot composite says so and the run goes on
            print(f"{label}: not measured ({error})")


if __name__ == "__main__":
    main()
