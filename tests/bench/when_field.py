"""When-field benchmark (not a test) in the real program: a 60-character phrase typed one key at
a time into the when field of a new to-do (the composer's reminder), which re-reads the phrase
on every key. Each key is timed from the start of its keydown to the end of its input event,
after the page's handlers have parsed the text and rendered the field: the script a key costs.
The bar is at most 16 ms for every key. Also shown: keydown to the frame after.
Prints the figures and whether they keep within the bar; it never fails.
Usage: when_field.py BUILD_DIR [ROUNDS]"""

import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Desktop, Driver, wait_for  # noqa: E402

BAR_MS = 16.0
PHRASE = "remind me next friday at 3:30pm to call the dentist about it"
assert len(PHRASE) == 60

# The capture listener on the window runs before any handler of the key; the input event's
# bubbling listener on the window runs after React's (on the root), whose discrete update
# renders before it returns.
WATCH = """
window.__script = [];
window.__frames = [];
let t0 = 0;
window.addEventListener('keydown', (event) => { t0 = performance.now(); const s = event.timeStamp;
  requestAnimationFrame(() => setTimeout(() => window.__frames.push(performance.now() - s), 0)); }, true);
window.addEventListener('input', () => window.__script.push(performance.now() - t0));"""


def p95(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(0.95 * (len(ordered) - 1))))]


def one_round(build: Path) -> tuple[list[float], list[float], bool]:
    desktop = Desktop()
    try:
        driver = Driver(desktop, binary=build / "quorbel-automation")
        try:
            driver.wait_ready("main")
            wait_for(lambda: driver.eval("main", "return !!window.__quorbelRoot"), what="the main window's root")
            time.sleep(3.0)  # past the start-up warm-up of the editor and the date parser
            driver.eval("main", "window.__quorbelRoot.ops.newTodo()")
            driver.type_text("main", "[data-testid=todo-input]", "Dentist")
            driver.click("main", ".composer-chip[data-tone=remind]")
            field = driver.element("main", "input[aria-label=When]")
            driver.eval("main", "const f = document.querySelector('input[aria-label=When]'); f.focus(); f.select();")
            driver.eval("main", WATCH)
            for key in PHRASE:
                driver._request("POST", driver._s(f"/element/{field}/value"), {"text": key})
            wait_for(lambda: driver.eval("main", "return window.__frames.length") >= len(PHRASE), what="the timings")
            script = driver.eval("main", "return window.__script")
            frames = driver.eval("main", "return window.__frames")
            confirmed = driver.eval("main", "return document.querySelector('.when-confirm').textContent")
            return script, frames, "3:30" in confirmed
        finally:
            driver.close()
    finally:
        desktop.close()


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    script, frames, parsed = [], [], True
    for _ in range(rounds):
        s, f, ok = one_round(build)
        script += s
        frames += f
        parsed = parsed and ok
    worst = max(script)
    print(f"when field: {len(script)} keys of a {len(PHRASE)}-character phrase over {rounds} rounds")
    print(f"  script per key: median {statistics.median(script):.2f} ms, p95 {p95(script):.2f} ms, "
          f"max {worst:.2f} ms (bar {BAR_MS:.0f} ms per key): {'met' if worst < BAR_MS else 'NOT met'}")
    print(f"  keydown to next frame: median {statistics.median(frames):.1f} ms, p95 {p95(frames):.1f} ms")
    if not parsed:
        print("  (the phrase did not end confirmed at 3:30: the figures may not be of a parsing field)")


if __name__ == "__main__":
    main()
