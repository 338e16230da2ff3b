"""How the list feels with a big document (not a test): from a tick on a done box to the next
frame, the longest task while the completed to-do leaves the list 320 ms later (with view
transitions on and off), and the frame times of a mouse drag across 50 rows of a 500-row list
with the time from the drop to the repaint. Everything is measured inside the real program's
page, whose clock is the engine's own.
Bars: tick to frame <= 16 ms of script; no task over 50 ms as the change lands; drag frames
p95 <= 33 ms; drop to repaint <= 100 ms. It also prints what a bare repaint of the window and of
the list area costs, with a short and a long list, as the floor under those figures.
Usage: list_rows.py BUILD_DIR [RUNS]"""

import json
import os
import statistics
import sys
import time
from pathlib import Path

# The harness reads the build folder when it is imported.
os.environ["QUORBEL_BUILD"] = str(Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve())
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Desktop, Driver, seed_store, store_file, wait_for  # noqa: E402
from big_document import make_document  # noqa: E402

ROWS = "[data-testid=todo-titles] [data-todo-id]"


class CompositedDesktop(Desktop):
    """The desktop with WebKit allowed to composite, which view transitions need."""

    def env(self, bus=True) -> dict:
        env = super().env(bus)
        env.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)
        return env


TICK = """
const [runs] = arguments;
const frame = () => new Promise((r) => requestAnimationFrame(r));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const out = { script: [], frame: [], landing: [], transitions: typeof document.startViewTransition === 'function' };
for (let i = 0; i < runs; i++) {
  const box = document.querySelector('%s:not([data-completing]) [data-slot=checkbox][data-state=unchecked]');
  if (!box) break;
  await frame();
  const t0 = performance.now();
  box.click();
  await null;  // the framework's own update runs in the microtask the click queued
  const t1 = performance.now();
  await frame();
  const t2 = performance.now();
  // The longest task while the change lands: the largest gap of a message loop that runs
  // whenever the page is free.
  let last = performance.now(), longest = 0, on = true;
  const ch = new MessageChannel();
  ch.port1.onmessage = () => {
    const now = performance.now();
    if (now - t0 >= 300) longest = Math.max(longest, now - last);
    last = now;
    if (on) ch.port2.postMessage(0);
  };
  ch.port2.postMessage(0);
  await sleep(1100);
  on = false;
  out.script.push(t1 - t0);
  out.frame.push(t2 - t0);
  out.landing.push(longest);
}
done(out);
""" % ROWS

# The list draws only the rows near the view, so the drag is the user's: carried to the list's
# bottom edge, held there while the list scrolls, and let go on the row 50 places down once it
# is on screen. Frames are timed from the pick-up to the drop.
DRAG = """
const [fromId, toId] = arguments;
const frame = () => new Promise((r) => requestAnimationFrame(r));
const row = (id) => document.querySelector(`[data-todo-id="${id}"]`);
const area = document.querySelector('.root-list-area');
area.scrollTop = 0;
await frame(); await frame();
const from = row(fromId);
let p = from.previousElementSibling; while (p && !p.hasAttribute('data-todo-id')) p = p.previousElementSibling;
const before = p ? p.getAttribute('data-todo-id') : null;
const a = from.getBoundingClientRect(), box = area.getBoundingClientRect();
const x = a.left + a.width / 3, y0 = a.top + a.height / 2;
const ev = (type, target, y) => target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, buttons: type === 'mouseup' ? 0 : 1, clientX: x, clientY: y }));
ev('mousedown', from, y0);
const frames = [];
let last = null, moving = true;
const tick = (t) => { if (last !== null) frames.push(t - last); last = t; if (moving) requestAnimationFrame(tick); };
requestAnimationFrame(tick);
const edge = box.bottom - 6;
for (let i = 1; i <= 30; i++) { ev('mousemove', document, y0 + ((edge - y0) * i) / 30); await frame(); }
const dragging = document.documentElement.hasAttribute('data-dragging');
// Held at the edge until the target row has come up into the list's lower half.
const holdUntil = performance.now() + 20000;
let y = edge;
while (performance.now() < holdUntil) {
  const t = row(toId);
  if (t) {
    const r = t.getBoundingClientRect();
    if (r.bottom < box.bottom - box.height / 4) break;
  }
  ev('mousemove', document, y);
  await frame();
}
const t = row(toId);
const r = t ? t.getBoundingClientRect() : null;
const y1 = r ? r.top + r.height / 2 : y;
for (let i = 1; i <= 10; i++) { ev('mousemove', document, edge + ((y1 - edge) * i) / 10); await frame(); }
moving = false;
const tUp = performance.now();
ev('mouseup', document, y1);
// Dropped: the carried row has left its place (it lands by the target, give or take one).
const after = () => { const el = row(fromId); let n = el && el.previousElementSibling; while (n && !n.hasAttribute('data-todo-id')) n = n.previousElementSibling; return !!el && (n ? n.getAttribute('data-todo-id') : null) !== before; };
const deadline = tUp + 5000;
while (!after() && performance.now() < deadline) await new Promise((r) => setTimeout(r, 0));
await frame();
done({ frames, dropToPaint: performance.now() - tUp, moved: after(), dragging, reached: !!t, rows: document.querySelectorAll('%s').length });
""" % ROWS


# What a repaint costs here, whatever the page does: the window's or the list area's background
# changed, timed from the change to the end of the frame that paints it. Without compositing
# (Xvfb) WebKit paints in software, and these set a floor under every figure above.
PAINT = """
const [sel] = arguments;
const frame = () => new Promise((r) => requestAnimationFrame(r));
const out = [];
for (let i = 0; i < 8; i++) {
  await frame(); await new Promise((r) => setTimeout(r, 80));
  const el = document.querySelector(sel);
  const t0 = performance.now();
  el.style.backgroundColor = i % 2 ? 'rgba(255,0,0,0.05)' : 'rgba(0,0,255,0.05)';
  await frame();
  await new Promise((r) => setTimeout(r, 0));
  out.push(performance.now() - t0);
  el.style.backgroundColor = '';
}
done(out);
"""


def paint_floor(live: int):
    desktop = Desktop()
    try:
        app = start(desktop, make_document(live=live, subtasks=0, finished=0), rows=min(live, 10))
        time.sleep(1)
        result = {what: app.eval_async("main", PAINT, sel, timeout=60)
                  for what, sel in (("whole window", "body"), ("list area", ".root-list-area"))}
        app.close()
        return result
    finally:
        desktop.close()


def pct(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def line(what, values, bar=None, unit="ms", every=False):
    """`every`: the bar holds for each value, not for the median."""
    if not values:
        print(f"{what}: no samples")
        return
    med = statistics.median(values)
    judged = max(values) if every else med
    verdict = "" if bar is None else (" (bar %g %s%s: %s)" % (bar, unit, " for each" if every else "",
                                                              "met" if judged <= bar else "MISSED"))
    print(f"{what}: median {med:.1f} {unit} (min {min(values):.1f}, max {max(values):.1f}, n={len(values)}){verdict}")


def open_order(document) -> list:
    """The open to-dos' ids in the order the list shows them."""
    live = [t for t in document["todos"] if not t.get("done") and not t.get("deleted") and not t.get("parentId")]
    return [t["id"] for t in sorted(live, key=lambda t: t["order"])]


def stored_order(desktop, old: list) -> list:
    """The order once the drop has been saved (the same order if nothing moved)."""
    deadline = time.monotonic() + 5
    while True:
        stored = json.loads(store_file(desktop).read_text())["data"]
        order = open_order(json.loads(stored) if isinstance(stored, str) else stored)
        if order != old or time.monotonic() > deadline:
            return order
        time.sleep(0.1)


def start(desktop, document, rows=10) -> Driver:
    seed_store(desktop, {"data": document})
    app = Driver(desktop)
    app.wait_ready("main")
    wait_for(lambda: app.eval("main", f"return document.querySelectorAll('{ROWS}').length") >= rows, what="the rows")
    return app


def tick(build: Path, runs: int, composited: bool):
    desktop = CompositedDesktop() if composited else Desktop()
    try:
        app = start(desktop, make_document())
        time.sleep(3.0)  # past the start-up warm-up, whose tasks are not the tick's
        result = app.eval_async("main", TICK, runs, timeout=120)
        app.close()
        return result
    finally:
        desktop.close()


def drag(build: Path, runs: int):
    desktop = Desktop()
    try:
        document = make_document(live=500, subtasks=0, finished=0)
        app = start(desktop, document)
        frames, drops = [], []
        order = open_order(document)
        for _ in range(runs):
            result = app.eval_async("main", DRAG, order[2], order[2 + 50], timeout=120)
            if not (result["dragging"] and result["moved"] and result["reached"]):
                print(f"  a drag did not take (dragging {result['dragging']}, target reached {result['reached']}, "
                      f"moved {result['moved']})")
            frames += result["frames"]
            drops.append(result["dropToPaint"])
            order = stored_order(desktop, order)
        rows = len(order)
        app.close()
        return frames, drops, rows
    finally:
        desktop.close()


def main():
    build = Path(os.environ["QUORBEL_BUILD"])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 12

    print("List rows, 1,000 open to-dos:")
    for composited in (False, True):
        label = "view transitions on" if composited else "view transitions off"
        try:
            result = tick(build, runs, composited)
        except Exception as error:  # noqa: BLE001 - a desktop without GL cannot composite; say so and go on
            print(f"  {label}: not measured ({error})")
            continue
        if composited and not result["transitions"]:
            print(f"  {label}: the page has none here (WebKit did not composite), skipped")
            continue
        line(f"  {label}: tick script", result["script"], 16)
        line(f"  {label}: tick to next frame", result["frame"])
        line(f"  {label}: longest task as the change lands", result["landing"], 50, every=True)

    frames, drops, rows = drag(build, max(3, runs // 3))
    print(f"Drag across 50 rows of a {rows}-row list:")
    if frames:
        p95 = pct(frames, 95)
        print(f"  frame times: median {statistics.median(frames):.1f} ms, p95 {p95:.1f} ms, n={len(frames)} "
              f"(bar p95 33 ms: {'met' if p95 <= 33 else 'MISSED'})")
    line("  drop to repaint", drops, 100)

    print("Repaint alone, change to painted frame (no bar; the floor under the figures above):")
    for live in (12, 1000):
        for what, values in paint_floor(live).items():
            line(f"  {live} open to-dos, {what}", values)


if __name__ == "__main__":
    main()
