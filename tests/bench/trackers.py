"""The work trackers in the real program (not a test): with 500 assigned items per tracker in the
local fake (each import takes its first 300, the connectors' page limit) and a stored list that
holds 5,000 to-dos once all three came in, for each tracker: the time from pressing Connect to
the card's "In step", the requests it made and the document saves it caused; then a poll that
changes nothing: its time, and the saves it caused (none).
Bars: one document save per import; a poll that changes nothing writes nothing.
Usage: trackers.py BUILD_DIR"""

import json
import os
import sys
import threading
import time
from pathlib import Path

# The harness reads the build folder when it is imported.
os.environ["QUORBEL_BUILD"] = str(Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve())
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import APP, Desktop, Driver, Keyring, seed_store, store_file, wait_for  # noqa: E402
from big_document import make_document  # noqa: E402
import test_trackers as t  # noqa: E402

SETTLE_S = 2.0  # past the store's save delay, so a late save is counted

MEASURE = """
const [css, label, want] = arguments;
const card = document.querySelector(css);
const t0 = performance.now();
let checking = false;
const text = () => (card.querySelector('.connection-status-text') || {}).textContent || '';
const observer = new MutationObserver(() => {
  const now = text();
  if (now.startsWith('Checking')) checking = true;
  if (checking && now.startsWith(want)) { observer.disconnect(); done({ ms: performance.now() - t0, text: now }); }
});
observer.observe(card, { subtree: true, childList: true, characterData: true, attributes: true });
const button = [...card.querySelectorAll('button')].find((b) => b.innerText.trim() === label && !b.disabled);
button.click();
"""


class Saves:
    """Counts replacements of the store file (each save writes a new file over the old one)."""

    def __init__(self, path: Path):
        self.path, self.times, self.stop = path, [], False
        self.last = self.sig()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def sig(self):
        try:
            s = self.path.stat()
            return (s.st_ino, s.st_mtime_ns, s.st_size)
        except OSError:
            return None

    def run(self):
        while not self.stop:
            now = self.sig()
            if now != self.last:
                self.times.append(time.monotonic())
                self.last = now
            time.sleep(0.005)

    def between(self, start, end) -> int:
        return sum(1 for x in self.times if start <= x <= end)


def main():
    desktop = Desktop()
    try:
        Keyring(desktop)
        fake = t.TrackerFake(desktop, items=500)
        folder = desktop.home / ".config" / "com.quorbel.app"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "automation-test.json").write_text(json.dumps(fake.settings()))
        doc = make_document(live=1100)
        seed_store(desktop, {"data": doc})
        app = Driver(desktop, binary=APP)
        app.wait_ready("main")
        wait_for(lambda: app.eval("main", "return !!document.querySelector('[data-slot=app-shell][data-state=ready]')"),
                 timeout=120, what="the main window's root")
        time.sleep(SETTLE_S)
        saves = Saves(store_file(desktop))
        t.open_connections(app)
        rows = []
        for tracker in ("linear", "asana", "jira"):
            css = t.card(tracker)
            if tracker == "jira":
                t.fill(app, f"{css} input:not([type=password]):not([type=email])", "acme")
                t.fill(app, f"{css} input[type=email]", "me@acme.test")
            t.fill(app, f"{css} input[type=password]", t.KEYS[tracker])
            requests = len(fake.requests(tracker))
            start = time.monotonic()
            got = app.eval_async("main", MEASURE, css, f"Connect {t.NAMES[tracker]}", "In step · 300", timeout=120)
            time.sleep(SETTLE_S)
            end = time.monotonic()
            made = len(fake.requests(tracker)) - requests
            import_saves = saves.between(start, end)

            requests = len(fake.requests(tracker))
            start = time.monotonic()
            poll = app.eval_async("main", MEASURE, css, "Check now", "In step · 300", timeout=120)
            time.sleep(SETTLE_S)
            end = time.monotonic()
            rows.append((tracker, got["ms"], made, import_saves, poll["ms"], len(fake.requests(tracker)) - requests,
                         saves.between(start, end)))
        saves.stop = True
        total = len(t.stored_todos(desktop))
        print(f"[bench] trackers: 500 assigned items per tracker in the fake, {total} to-dos stored at the end")
        ok = True
        for tracker, ms, made, import_saves, poll_ms, poll_requests, poll_saves in rows:
            print(f"  {tracker}: import {ms:.0f} ms, {made} requests, {import_saves} document save(s); "
                  f"unchanged poll {poll_ms:.0f} ms, {poll_requests} requests, {poll_saves} save(s)")
            ok = ok and import_saves == 1 and poll_saves == 0
        print(f"  bars (one save per import, none for an unchanged poll): {'met' if ok else 'NOT met'}")
        app.close()
    finally:
        desktop.close()


if __name__ == "__main__":
    main()
