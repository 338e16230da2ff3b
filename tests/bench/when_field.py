"""When-field benchmark (not a test) in the real program: a 60-character phrase typed one key at
a time into the when field, which re-reads the phrase on every key: that of a new to-do (the
main window's composer) and that of the to-do form (the Quick Add window's edit dialog). Each key is timed from the start of its keydown to the end of its input event,
after the page's handlers have parsed the text and rendered the field: the script a key costs.
The bar is at most 16 ms for every key. Also shown: keydown to the frame after.
Prints the figures and whether they keep within the bar; it never fails.
Usage: when_field.py BUILD_DIR [ROUNDS]"""

import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Desktop, Driver, X, seed_store, todo, wait_for  # noqa: E402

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


def open_in_composer(driver: Driver) -> str:
    """The main window: a new to-do's reminder, in the composer's popover."""
    driver.eval("main", "window.__quorbelRoot.ops.newTodo()")
    driver.type_text("main", "[data-testid=todo-input]", "Dentist")
    driver.click("main", ".composer-chip[data-tone=remind]")
    return "main"


def open_in_quick_add(driver: Driver, desktop: Desktop) -> str:
    """The Quick Add window: a to-do's edit dialog, its form's reminder switched on."""
    x = X(desktop)
    x.move_pointer(1439, 899)
    wid = x.window("popover", driver.app_pid())
    driver.wait_ready("popover")
    wait_for(lambda: driver.eval("popover", "return !!document.querySelector('[data-page=popover][data-state=ready] [data-todo-id]')"),
             what="the Quick Add list")
    x.key("ctrl+alt+space")
    x.wait_mapped(wid)
    driver.eval("popover", """const row = document.querySelector('[data-todo-id] .row-title');
        row.dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));""")
    driver.click("popover", "[role=dialog] [role=switch][aria-label=Reminder]")
    return "popover"


def one_round(build: Path, place: str) -> tuple[list[float], list[float], bool]:
    desktop = Desktop()
    try:
        seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [todo("Dentist", 0)]}})
        driver = Driver(desktop, binary=build / "quorbel-automation")
        try:
            driver.wait_ready("main")
            wait_for(lambda: driver.eval("main", "return !!window.__quorbelRoot"), what="the main window's root")
            time.sleep(3.0)  # past the start-up warm-up of the editor and the date parser
            label = open_in_composer(driver) if place == "composer" else open_in_quick_add(driver, desktop)
            field = driver.element(label, "input[aria-label=When]")
            driver.eval(label, "const f = document.querySelector('input[aria-label=When]'); f.focus(); f.select();")
            driver.eval(label, WATCH)
            for key in PHRASE:
                driver._request("POST", driver._s(f"/element/{field}/value"), {"text": key})
            wait_for(lambda: driver.eval(label, "return window.__frames.length") >= len(PHRASE), what="the timings")
            script = driver.eval(label, "return window.__script")
            frames = driver.eval(label, "return window.__frames")
            confirmed = driver.eval(label, "return document.querySelector('.when-confirm').textContent")
            return script, frames, "3:30" in confirmed
        finally:
            driver.close()
    finally:
        desktop.close()


def report(build: Path, rounds: int, place: str, title: str):
    script, frames, parsed, keyed = [], [], True, []
    for _ in range(rounds):
        s, f, ok = one_round(build, place)
        script += s
        frames += f
        parsed = parsed and ok
        keyed += [(ms, PHRASE[: i + 1]) for i, ms in enumerate(s)]
    worst = max(script)
    print(f"when field, {title}: {len(script)} keys of a {len(PHRASE)}-character phrase over {rounds} rounds")
    print(f"  script per key: median {statistics.median(script):.2f} ms, p95 {p95(script):.2f} ms, "
          f"max {worst:.2f} ms (bar {BAR_MS:.0f} ms per key): {'met' if worst < BAR_MS else 'NOT met'}")
    slowest = sorted(keyed, reverse=True)[:3]
    print("  slowest keys: " + ", ".join(f"{ms:.0f} ms at {text[-12:]!r}" for ms, text in slowest))
    print(f"  keydown to next frame: median {statistics.median(frames):.1f} ms, p95 {p95(frames):.1f} ms")
    if not parsed:
        print("  (the phrase did not end confirmed at 3:30: the figures may not be of a parsing field)")


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    report(build, rounds, "composer", "a new to-do in the main window's composer")
    report(build, rounds, "quick-add", "the to-do form of the Quick Add edit dialog")


if __name__ == "__main__":
    main()
