"""How soon things happen (not a test; the end-to-end tests only check that they happen, and in
order): a reminder's toast card after its due time, the notification centre's answer when the
notification server never answers, and in the HTTP client, the other pages' calls while requests
wait and a cancelled body's connection going.
Usage: timings.py BUILD_DIR [N]"""

import json
import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Desktop, Driver, NotificationServer, wait_for  # noqa: E402
from test_http import BASE, HOST, HttpsFake, fetch, settled, start, timed_invoke  # noqa: E402
from test_reminders import page_now, reminder_id, schedule, seed_reminder_todos, wait_for_card, whole_second_after  # noqa: E402


def line(what: str, samples, unit="ms", digits=0):
    if not samples:
        print(f"{what}: no samples")
        return
    print(f"{what}: median {statistics.median(samples):.{digits}f} {unit} "
          f"(min {min(samples):.{digits}f}, max {max(samples):.{digits}f}, n={len(samples)})")


def toast_lateness(build: Path, runs: int) -> list[float]:
    desktop = Desktop()
    try:
        NotificationServer(desktop)  # ends with the desktop
        # The reminders' to-dos, so the main window's sync leaves them be.
        seed_reminder_todos(desktop, [f"t-bench-{i}" for i in range(runs)])
        app = Driver(desktop, binary=build / "quorbel-automation")
        app.wait_ready("main")
        late = []
        for i in range(runs):
            at = whole_second_after(page_now(app) + 2500)
            schedule(app, reminder_id(f"t-bench-{i}"), at, title=f"Reminder {i}")
            late.append(wait_for_card(app, f"Reminder {i}") - at)
        app.close()
        return late
    finally:
        desktop.close()


def hung_server_answer(build: Path, runs: int) -> list[float]:
    desktop = Desktop()
    try:
        NotificationServer(desktop, hang=True)  # ends with the desktop
        app = Driver(desktop, binary=build / "quorbel-automation")
        app.wait_ready("main")
        waits = []
        for i in range(runs):
            # Each test notification first asks whether a server answers; the centre waits on that.
            for _ in range(2):
                app.invoke("main", "notify", {"title": "T", "body": "B"})
            waits.append(app.eval_async("main", """
                const t0 = performance.now();
                window.__QUORBEL__.invoke('pending').then(() => done(-1), () => done(performance.now() - t0));"""))
            wait_for(lambda: len(app.invoke("main", "delivered")) >= 2 * (i + 1), what="the centre to answer")
        app.close()
        return [w for w in waits if w >= 0]
    finally:
        desktop.close()


def http_timings(build: Path, runs: int) -> tuple[list[float], list[float]]:
    desktop = Desktop()
    try:
        fake = HttpsFake(desktop)
        folder = desktop.home / ".config" / "com.quorbel.app"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "automation-test.json").write_text(json.dumps({
            "httpCaFile": str(fake.ca),
            "httpConnectTo": [f"{HOST}:443:127.0.0.1:{fake.port}", f"::127.0.0.1:{fake.port}"]}))
        app = Driver(desktop, binary=build / "quorbel-automation")
        app.wait_ready("main")
        app.wait_ready("popover")
        answers, gone = [], []
        for i in range(runs):
            # A request waiting for its head while the popover calls in.
            held = fetch(app, "main", BASE + f"/wait?hold=release-{i}")
            start(app, "main", f"held-{i}", "plugin:http|fetch_send", {"rid": held})
            wait_for(lambda: fake.requests(f"/wait?hold=release-{i}"), what="the held request")
            answers.append(timed_invoke(app, "popover", "plugin:app|version")[1])
            fake.release(f"release-{i}")
            settled(app, "main", f"held-{i}")
            # A body that never ends, cancelled while a read waits.
            path = f"/stream?n=2&hold=never-{i}"
            rid = fetch(app, "main", BASE + path)
            app.invoke("main", "plugin:http|fetch_send", {"rid": rid})
            app.invoke("main", "plugin:http|fetch_read_body", {"rid": rid})
            start(app, "main", f"read-{i}", "plugin:http|fetch_read_body", {"rid": rid})
            t0 = time.monotonic()
            app.invoke("main", "plugin:http|fetch_cancel_body", {"rid": rid})
            wait_for(lambda: fake.gone(path), interval=0.005, what="the connection to go")
            gone.append((time.monotonic() - t0) * 1000)
        app.close()
        return answers, gone
    finally:
        desktop.close()


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    os.environ["QUORBEL_BUILD"] = str(build)
    line("toast card seen after the reminder's due time", toast_lateness(build, runs))
    line("'pending' with a notification server that never answers, answered after", hung_server_answer(build, 3))
    answers, gone = http_timings(build, runs)
    line("a popover call while the main window's request waits for its head", answers, digits=1)
    line("a cancelled body's connection gone at the server, after the cancel", gone)


if __name__ == "__main__":
    main()
