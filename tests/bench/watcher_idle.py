"""Idle cost of the reminder watcher (not a test): the app's native process with 64 pending
reminders and the toast watcher running, measured over a minute of doing nothing.
Usage: watcher_idle.py BUILD_DIR [SECONDS]"""

import os
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Desktop, Driver, NotificationServer, seed_store, todo  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid: int) -> float:
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    desktop = Desktop()
    try:
        NotificationServer(desktop)  # ends with the desktop
        start = int(time.time() * 1000) + 6 * 3600 * 1000
        whens = [start + i * 60_000 for i in range(64)]
        dues = [time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime(when / 1000)) for when in whens]
        # The reminders' to-dos, so the main window's sync wants them too.
        seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [
            todo(f"Reminder {i}", order=i, id=f"{i:08d}-0000-4000-8000-000000000000", dueAt=dues[i]) for i in range(64)]}})
        driver = Driver(desktop, binary=build / "quorbel-automation")
        driver.wait_ready("main")
        for i in range(64):
            when, due = whens[i], dues[i]
            driver.invoke("main", "schedule", {"id": f"quorbel:{i:08d}-0000-4000-8000-000000000000:{due}",
                                               "title": f"Reminder {i}", "body": "", "at": when,
                                               "repeating": False})
        pending = driver.invoke("main", "pending")
        pid = driver.app_pid()
        time.sleep(3)
        before, t0 = cpu_seconds(pid), time.monotonic()
        time.sleep(seconds)
        used, elapsed = cpu_seconds(pid) - before, time.monotonic() - t0
        print(f"{len(pending)} pending reminders; native process CPU while idle: "
              f"{100 * used / elapsed:.2f}% of one core over {elapsed:.0f} s")
        driver.close()
    finally:
        desktop.close()


if __name__ == "__main__":
    main()
