"""Adding a to-do, measured in the real program (not a test): the composer's script per key while
a 60-character title is typed with 100 projects in the list (the marks parsed and highlighted on
every key), and the Quick Add window from the hot key to its input focused and its list painted
with the 1,000-to-do document. The key goes through the X server's test extension, stamped with
the wall clock the page's Date.now() reads too.
Bars: composer <= 16 ms of script per key; hot key to focused and painted <= 100 ms.
Usage: quick_add.py BUILD_DIR [RUNS]"""

import ctypes
import ctypes.util
import os
import statistics
import sys
import time
from pathlib import Path

os.environ["QUORBEL_BUILD"] = str(Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve())
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import X, Desktop, Driver, seed_store, wait_for  # noqa: E402
from big_document import PROJECT_NAMES, make_document  # noqa: E402

ROWS = "[data-testid=todo-titles] [data-todo-id]"
INPUT = "[data-testid=todo-input]"
# 60 characters with a project, a date, a repeat and urgency in them.
TITLE = "Call the landlord for Garden 3 about the tap tomorrow at 3pm!"[:60]

TYPE = """
const [title, input] = arguments;
const frame = () => new Promise((r) => requestAnimationFrame(r));
window.__quorbelRoot.ops.newTodo();
let field = null;
for (let i = 0; i < 300 && !(field = document.querySelector(input)); i++) await frame();
await frame(); await frame(); await frame();
const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
const script = [];
for (let i = 1; i <= title.length; i++) {
  await frame();
  const t0 = performance.now();
  setter.call(field, title.slice(0, i));
  field.dispatchEvent(new InputEvent('input', { bubbles: true, data: title[i - 1], inputType: 'insertText' }));
  await null;  // the framework's own update runs in the microtask the event queued
  script.push(performance.now() - t0);
}
await frame();
done({ script, marks: [...document.querySelectorAll('.title-mark')].map((el) => el.dataset.kind + ':' + el.textContent) });
"""

# Set before each press: the next focus of a freshly built input stamps when it happened and
# when the frame after it was painted.
ARM = """
const [rows, input] = arguments;
window.__quickAddProbe = null;
if (!window.__quickAddArmed) {
  document.addEventListener('focusin', (event) => {
    if (!window.__quickAddArmed || !(event.target instanceof Element) || !event.target.matches(input)) return;
    window.__quickAddArmed = false;
    const focused = Date.now();
    requestAnimationFrame(() => {
      const ch = new MessageChannel();
      ch.port1.onmessage = () => {
        window.__quickAddProbe = { focused, painted: Date.now(), rows: document.querySelectorAll(rows).length };
      };
      ch.port2.postMessage(0);
    });
  }, true);
}
window.__quickAddArmed = true;
return true;
"""


class XTest:
    """Presses keys through the X test extension: no helper process to start per key."""

    def __init__(self, display: str):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.t = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.d = self.x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError(f"cannot open the display {display}")

    def chord(self, *names: str):
        codes = [self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(n.encode())) for n in names]
        for code in codes:
            self.t.XTestFakeKeyEvent(self.d, code, 1, 0)
        for code in reversed(codes):
            self.t.XTestFakeKeyEvent(self.d, code, 0, 0)
        self.x.XFlush(self.d)

    def close(self):
        self.x.XCloseDisplay(self.d)


def pct(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def line(what, values, bar=None, unit="ms"):
    """Median, 95th percentile and the extremes; the bar is held by the 95th percentile (a shared
    machine has the odd collection or neighbour in a run)."""
    if not values:
        print(f"{what}: no samples")
        return
    p95 = pct(values, 95)
    verdict = "" if bar is None else (" (bar p95 %g %s: %s)" % (bar, unit, "met" if p95 <= bar else "MISSED"))
    print(f"{what}: median {statistics.median(values):.1f} {unit}, p95 {p95:.1f} {unit} "
          f"(min {min(values):.1f}, max {max(values):.1f}, n={len(values)}){verdict}")


def composer(runs: int):
    doc = make_document(projects=100)
    for i, project in enumerate(doc["projects"]):
        project["name"] = PROJECT_NAMES[i % len(PROJECT_NAMES)] + ("" if i < len(PROJECT_NAMES) else f" {i // len(PROJECT_NAMES)}")
    doc["projects"][0]["name"] = "Garden 3 extra"  # a longer name that a shorter one is a prefix of
    desktop = Desktop()
    try:
        seed_store(desktop, {"data": doc})
        app = Driver(desktop)
        app.wait_ready("main")
        wait_for(lambda: app.eval("main", f"return document.querySelectorAll('{ROWS}').length") > 20, what="the rows")
        per_key, marks = [], []
        for _ in range(runs):
            result = app.eval_async("main", TYPE, TITLE, INPUT, timeout=120)
            per_key += result["script"]
            marks = result["marks"]
            app.eval("main", "window.__quorbelRoot.ops.setComposerOpen(false)")
            time.sleep(0.5)
        app.close()
        return per_key, marks
    finally:
        desktop.close()


def quick_add(runs: int):
    desktop = Desktop()
    try:
        seed_store(desktop, {"data": make_document()})
        app = Driver(desktop)
        app.wait_ready("main")
        app.wait_ready("popover")
        wait_for(lambda: app.eval("popover", f"return document.querySelectorAll('{ROWS}').length") > 10,
                 what="the Quick Add list")
        x = X(desktop)
        x.move_pointer(1439, 899)
        wid = x.window("popover", app.app_pid())
        keys = XTest(desktop.display)
        latencies, focus_only, rows = [], [], 0
        try:
            for _ in range(runs + 1):
                app.eval("popover", ARM, ROWS, INPUT)
                pressed = time.time() * 1000
                keys.chord("Control_L", "Alt_L", "space")
                probe = wait_for(lambda: app.eval("popover", "return window.__quickAddProbe"), what="the focused input")
                latencies.append(probe["painted"] - pressed)
                focus_only.append(probe["focused"] - pressed)
                rows = probe["rows"]
                x.wait_mapped(wid)
                time.sleep(0.3)
                keys.chord("Control_L", "Alt_L", "space")
                x.wait_mapped(wid, False)
                time.sleep(0.5)
        finally:
            keys.close()
        app.close()
        # The first show also builds the window's first frame; it is reported apart.
        return latencies[1:], focus_only[1:], latencies[0], rows
    finally:
        desktop.close()


def main():
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    per_key, marks = composer(max(2, runs // 2))
    print(f"Composer, 100 projects, a {len(TITLE)}-character title typed key by key (marks {', '.join(marks)}):")
    line("  script per key", per_key, 16)
    latencies, focus_only, first, rows = quick_add(max(10, runs * 4))
    print(f"Quick Add, 1,000 to-dos ({rows} rows drawn):")
    line("  hot key to input focused", focus_only)
    line("  hot key to input focused and the list painted", latencies, 100)
    print(f"  first show after start: {first:.1f} ms")


if __name__ == "__main__":
    main()
