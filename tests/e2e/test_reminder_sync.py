"""Reminders from the list, end to end: the main window schedules its to-dos' due times, what
the user does on a toast or a banner comes back to the list, a restart holds every reminder
once, and with notifications denied the banner above the list opens the desktop's settings."""

from __future__ import annotations

import json
import os
import time
from datetime import datetime, timezone

import pytest

from harness import InvokeError, seed_store, store_file, todo, wait_for
from test_reminders import cards, focus_main, page_now, quit_with_ctrl_q, stored_ids, wait_for_card, whole_second_after

HOUR_MS = 3_600_000


def iso(ms: int) -> str:
    """A due time as the page stores it (toISOString)."""
    t = datetime.fromtimestamp(ms // 1000, tz=timezone.utc)
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + f"{ms % 1000:03d}Z"


def ms_of(text: str) -> int:
    return int(datetime.strptime(text, "%Y-%m-%dT%H:%M:%S.%f%z").timestamp() * 1000)


def rid(tid: str, due_at: str) -> str:
    return f"quorbel:{tid}:{due_at}"


def stored_todos(desktop) -> list[dict]:
    try:
        return json.loads(store_file(desktop).read_text())["data"]["todos"]
    except (OSError, ValueError, KeyError, TypeError):
        return []


def stored_todo(desktop, tid: str) -> dict | None:
    return next((t for t in stored_todos(desktop) if t["id"] == tid), None)


def add_due(app, desktop, title: str, due_ms: int) -> tuple[str, str]:
    """Adds a to-do with a due time in the main window; answers its id and stored due text."""
    due_at = iso(due_ms)
    app.eval("main", "window.__quorbelRoot.ops.submitComposer(arguments[0])", {"title": title, "dueAt": due_at})
    tid = wait_for(lambda: next((t["id"] for t in stored_todos(desktop) if t["title"] == title), None),
                   what=f"{title!r} in the store file")
    return tid, due_at


def sync_runs(app) -> list[dict]:
    return app.eval("main", "return window.__quorbelReminderRuns || []")


def page_text(app, label: str) -> str:
    return app.eval(label, "return document.body.innerText")


@pytest.fixture
def quorbel(request, start_app):
    def start(with_server=True, **kwargs):
        if with_server:
            request.getfixturevalue("notifications")
        return start_app(**kwargs)
    return start


def test_a_due_time_set_in_the_main_window_becomes_a_toast_whose_mark_done_reaches_both_windows(desktop, quorbel):
    app = quorbel()
    title = "Water the plants"
    tid, due_at = add_due(app, desktop, title, whole_second_after(page_now(app) + 8000))
    reminder = rid(tid, due_at)

    # Scheduled once, with the to-do's content, well before its time.
    wait_for(lambda: app.invoke("main", "pending").count(reminder) == 1, what="the reminder to be scheduled")
    assert page_now(app) < ms_of(due_at)
    wait_for(lambda: title in page_text(app, "popover"), what="the to-do in Quick Add")

    seen = wait_for_card(app, title, timeout=60)
    assert seen >= ms_of(due_at) - 200, "the card came before the due time"
    [card] = cards(app)
    assert card["buttons"] == ["Mark done", "Snooze"]
    app.click("toast", ".toast-btn-primary", "Mark done")

    wait_for(lambda: stored_todo(desktop, tid)["done"], what="the to-do marked done")
    wait_for(lambda: not app.eval("main", "return !!document.querySelector(arguments[0])",
                                  f'[data-todo-id="{tid}"] [aria-label="Mark done"]'),
             what="the main window to show it done")
    wait_for(lambda: title not in page_text(app, "popover"), what="Quick Add to drop it from its open list")
    wait_for(lambda: cards(app) == [], what="the card to go")
    assert reminder not in app.invoke("main", "pending")
    wait_for(lambda: reminder not in app.invoke("main", "delivered"), what="the delivered reminder to go")


def test_remind_me_in_an_hour_on_the_banner_moves_the_due_time_and_arms_it_again(desktop, notifications, quorbel):
    app = quorbel()
    focused = focus_main(desktop, app)
    title = "Renew the passport"
    tid, due_at = add_due(app, desktop, title, whole_second_after(page_now(app) + 9000))
    wait_for(lambda: rid(tid, due_at) in app.invoke("main", "pending"), what="the reminder to be scheduled")
    # Closed before its time: it falls due while the app is away and pops up at the next start,
    # as a banner with the actions.
    quit_with_ctrl_q(desktop, app, focused)
    assert stored_ids(desktop, "pending") == [rid(tid, due_at)]
    wait_for(lambda: time.time() * 1000 > ms_of(due_at) + 300, timeout=60, what="the due time")

    app = quorbel()
    [banner] = wait_for(lambda: [n for n in notifications.notifies() if n["summary"] == title], what="the banner")
    assert "Remind me in 1 hour" in banner["actions"][1::2]
    pressed = time.time() * 1000
    notifications.invoke(banner["id"], "hour")

    moved = wait_for(lambda: (t := stored_todo(desktop, tid)) and t["dueAt"] != due_at and t,
                     what="the due time to move")
    new_due = ms_of(moved["dueAt"])
    # An hour from when the press was handled, which lies between the press and now however
    # slow the machine (2 s of slack between the test's clock and the program's reading of it).
    assert pressed + HOUR_MS - 2000 <= new_due <= time.time() * 1000 + HOUR_MS
    assert not moved["done"]
    # The snoozed copy the banner left is cancelled; the new due time is the one armed.
    wait_for(lambda: app.invoke("main", "pending") == [rid(tid, moved["dueAt"])], what="the new reminder alone")
    wait_for(lambda: rid(tid, due_at) not in app.invoke("main", "delivered"), what="the old banner withdrawn")
    assert app.invoke("main", "reminder_responses") == []


def test_a_to_do_completed_in_quick_add_has_its_reminder_cancelled(desktop, quorbel):
    due_at = iso(whole_second_after(time.time() * 1000 + HOUR_MS))
    chores = todo("Take the bins out", dueAt=due_at)
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [chores]}})
    app = quorbel()
    reminder = rid(chores["id"], due_at)
    wait_for(lambda: app.invoke("main", "pending") == [reminder], what="the reminder to be scheduled")

    # The row's tick in the (hidden) Quick Add window, pressed as a click would.
    tick = f'[data-todo-id="{chores["id"]}"] [aria-label="Mark done"]'
    app.wait_ready("popover")
    app.element("popover", tick)
    app.eval("popover", "document.querySelector(arguments[0]).click()", tick)

    wait_for(lambda: stored_todo(desktop, chores["id"])["done"], what="the to-do done in the store file")
    wait_for(lambda: app.invoke("main", "pending") == [], what="the main window to cancel its reminder")


def test_after_a_restart_every_wanted_reminder_is_held_exactly_once(desktop, quorbel):
    now = int(time.time() * 1000)
    wanted = [todo(f"Due in {n} h", order=n, dueAt=iso(whole_second_after(now + n * HOUR_MS))) for n in (1, 2, 3)]
    finished = todo("Already done", order=4, dueAt=iso(now + HOUR_MS), done=True, completedAt=iso(now - 1000))
    past = todo("Long past", order=5, dueAt=iso(now - 2 * HOUR_MS))
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [*wanted, finished, past]}})
    ids = sorted(rid(t["id"], t["dueAt"]) for t in wanted)

    app = quorbel()
    wait_for(lambda: sorted(app.invoke("main", "pending")) == ids, what="the three reminders")
    quit_with_ctrl_q(desktop, app)
    assert sorted(stored_ids(desktop, "pending")) == ids

    app = quorbel()
    # The new page has told nothing yet, so it schedules all three again under the same ids...
    wait_for(lambda: any(run["finished"] and run["calls"].count("schedule") == 3 for run in sync_runs(app)),
             what="a run that scheduled the three again")
    # ...which replace the centre's copies instead of adding to them.
    assert sorted(app.invoke("main", "pending")) == ids
    assert sorted(stored_ids(desktop, "pending")) == ids


def test_with_notifications_denied_the_banner_opens_the_desktops_settings(desktop, quorbel, monkeypatch):
    # A stand-in for GNOME Settings on PATH, recording what it was started with.
    bin_dir = desktop.tmp / "bin"
    bin_dir.mkdir()
    calls = desktop.tmp / "settings-calls"
    program = bin_dir / "gnome-control-center"
    program.write_text(f'#!/bin/sh\necho "$@" >> "{calls}"\n')
    program.chmod(0o755)
    monkeypatch.setenv("PATH", f"{bin_dir}:{os.environ.get('PATH', '/usr/bin:/bin')}")
    due_at = iso(whole_second_after(time.time() * 1000 + HOUR_MS))
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [todo("Call the bank", dueAt=due_at)]}})

    # With no notification server on the bus, asking for notifications is refused.
    app = quorbel(with_server=False)
    banner = "[data-slot=notifications-off-banner]"
    app.element("main", banner)
    assert app.eval("main", "return document.querySelector(arguments[0]).getAttribute('role')", banner) == "status"
    assert "Notifications are off, so your reminders won't alert you." in page_text(app, "main")
    assert app.invoke("main", "permissions")["notifications"] == "denied"
    assert app.invoke("main", "pending") == []  # nothing is scheduled while denied

    app.click("main", f"{banner} button", "Open Settings")
    wait_for(lambda: calls.exists() and calls.read_text().split() == ["notifications"],
             what="the settings program to start with the notifications panel")
    # The microphone opens GNOME's microphone panel where it is installed, else the sound panel.
    panel = "microphone" if any(os.path.exists(f"{d}/applications/gnome-microphone-panel.desktop")
                                for d in ("/usr/local/share", "/usr/share")) else "sound"
    assert app.invoke("main", "open_privacy_settings", {"pane": "microphone"}) is None
    wait_for(lambda: calls.read_text().split() == ["notifications", panel], what=f"the {panel} panel")
    with pytest.raises(InvokeError) as refused:
        app.invoke("main", "open_privacy_settings", {"pane": "Notifications"})
    assert str(refused.value) == "No settings page for Notifications"
