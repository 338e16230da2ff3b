"""Reminders end to end: the notification centre, the toast watcher, the toast window, the
response queue and the hand-back at exit, against the real program and a fake notification
server on the private bus."""

from __future__ import annotations

import json
import math
import time
from datetime import datetime

import pytest

from harness import (X, Driver, InvokeError, NotificationServer, process_started_ms, seed_store, store_file, todo,
                     wait_exit, wait_for)

NEEDS_INSTALLED_APP = ("Reminders need the installed Quorbel app. "
                       "Install Quorbel and open it from there, then try again.")
NEVER_ANSWERED = "the notification centre never answered"
ONE_OFF_ACTIONS = ["Mark done", "Remind me in 1 hour", "Remind me tomorrow"]
# Outer bound for what happens "on time" or "at once": only a wait that never ends fails it,
# not a loaded machine. How late things are is measured by tests/bench/timings.py.
LATE_MS = 30_000


REMINDER_DUE = "2026-03-01T09:00:00.000Z"
# The to-dos these tests' reminders belong to. The main window keeps the centre in step with
# its list: it cancels a reminder whose to-do it doesn't have, and leaves alone one whose to-do
# is open and due at the reminder's time, once that time has come, as here.
TODO_IDS = ["t-ahead", "t-done", "t-once", "t-every", "t-due", "t-held", "t-snooze", "t-nobus"]


def reminder_id(todo: str) -> str:
    return f"quorbel:{todo}:{REMINDER_DUE}"


def seed_reminder_todos(desktop, ids):
    """Stores open to-dos with these ids, due at REMINDER_DUE, before the app first starts."""
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [
        todo(f"To-do {tid}", order=n, id=tid, dueAt=REMINDER_DUE) for n, tid in enumerate(ids)]}})


@pytest.fixture
def quorbel(request, start_app, desktop):
    """Starts (and restarts) the app, with the fake notification server unless with_server=False."""
    def start(with_server=True, **kwargs) -> Driver:
        if with_server:
            request.getfixturevalue("notifications")
        if not store_file(desktop).exists():
            seed_reminder_todos(desktop, TODO_IDS)
        return start_app(**kwargs)
    return start


def stored_todo(desktop, tid: str) -> dict:
    return next(t for t in json.loads(store_file(desktop).read_text())["data"]["todos"] if t["id"] == tid)


# ---- helpers ----

def centre_file(desktop) -> dict:
    return json.loads((desktop.data_dir / "notifications.json").read_text())


def stored_ids(desktop, key: str) -> list[str]:
    try:
        return [e["identifier"] for e in centre_file(desktop)[key]]
    except (OSError, ValueError):
        return []


def page_now(app) -> int:
    return app.eval("main", "return Date.now()")


def whole_second_after(ms: float) -> int:
    """A due time on a whole second, so the centre's trigger (whole seconds) keeps it exactly."""
    return int(math.ceil(ms / 1000.0) * 1000)


def schedule(app, rid: str, at: int, title="Water the plants", body="Home", repeating=False):
    assert app.invoke("main", "schedule", {"id": rid, "title": title, "body": body, "at": at,
                                            "repeating": repeating}) is None


def cards(app) -> list[dict]:
    return app.eval("toast", """
        return [...document.querySelectorAll('article.toast')].map((card) => ({
          label: card.getAttribute('aria-label'),
          when: card.querySelector('.toast-when').textContent,
          buttons: [...card.querySelectorAll('.toast-actions button')].map((b) => b.textContent.trim()),
        }));""")


def wait_for_card(app, title: str, timeout=60.0) -> float:
    """Waits for the toast card of `title`; answers the page's clock when it was seen."""
    app.wait_ready("toast")

    def seen():
        if any(c["label"] == f"Reminder: {title}" for c in cards(app)):
            return page_now(app)
        return None

    return wait_for(seen, timeout=timeout, interval=0.1, what=f"the toast card of {title!r}")


def toast_window_viewable(desktop) -> bool:
    x = X(desktop)
    return x.mapped(x.window("toast"))


def focus_main(desktop, app) -> tuple[X, int]:
    """Gives the main window the focus, ready for Ctrl+Q."""
    pid = app.app_pid()
    assert pid, "the app process was not found"
    x = X(desktop)
    x.take_focus(x.window("main", pid))
    return x, pid


def quit_with_ctrl_q(desktop, app, focused: tuple[X, int] | None = None):
    """Ctrl+Q in the main window, the way a user quits; waits for the process to end."""
    x, pid = focused or focus_main(desktop, app)
    x.key("ctrl+q")
    wait_exit(pid)
    app.close()


def show_a_toast(app, todo: str, title: str) -> tuple[str, int]:
    """Schedules a reminder about 3 s ahead and waits until the watcher shows it."""
    rid = reminder_id(todo)
    at = whole_second_after(page_now(app) + 2500)
    schedule(app, rid, at, title=title)
    wait_for_card(app, title)
    return rid, at


# ---- tests ----

def test_a_reminder_three_seconds_ahead_becomes_a_toast_on_time(desktop, notifications, quorbel):
    app = quorbel()
    rid = reminder_id("t-ahead")
    at = whole_second_after(page_now(app) + 3000)
    schedule(app, rid, at, title="Call the dentist", body="Errands")
    assert rid in app.invoke("main", "pending")
    assert not toast_window_viewable(desktop)

    # Taken over before its time: gone from the centre's own list, still reported as pending.
    wait_for(lambda: rid not in stored_ids(desktop, "pending"), what="the take-over")
    assert page_now(app) < at
    assert app.invoke("main", "pending") == [rid]
    assert app.invoke("main", "delivered") == []

    seen = wait_for_card(app, "Call the dentist")
    assert at - 200 <= seen <= at + LATE_MS, f"card seen {seen - at} ms after its time"
    [card] = cards(app)
    assert card["when"].startswith("Due ")
    assert card["buttons"] == ["Mark done", "Snooze"]
    wait_for(lambda: toast_window_viewable(desktop), what="the toast window to show")

    assert app.invoke("main", "pending") == []
    assert app.invoke("main", "delivered") == [rid]
    # The toast replaces the banner; the chime ran without a sound server and broke nothing.
    assert notifications.notifies() == []
    assert (desktop.home / ".cache/com.quorbel.app/glass.wav").stat().st_size > 1000
    assert app.invoke("main", "toast_glass") is False
    assert app.app_pid()


def test_mark_done_on_the_card_queues_done_and_hides_the_window(desktop, quorbel):
    app = quorbel()
    rid, _ = show_a_toast(app, "t-done", "Pay rent")
    wait_for(lambda: toast_window_viewable(desktop), what="the toast window to show")
    assert app.invoke("main", "reminder_responses") == []

    app.click("toast", ".toast-btn-primary", "Mark done")

    wait_for(lambda: cards(app) == [], what="the card to go")
    wait_for(lambda: not toast_window_viewable(desktop), what="the toast window to hide")
    # The main window drains the queued response and marks the to-do done.
    wait_for(lambda: stored_todo(desktop, "t-done")["done"], what="the to-do marked done")
    assert app.invoke("main", "reminder_responses") == []
    assert app.invoke("toast", "toasts") == []
    assert app.invoke("main", "delivered") == []


def test_a_test_notification_is_listed_only_then_shown_as_a_test_toast(desktop, notifications, quorbel):
    app = quorbel()
    # The watcher starts after the process does, so its 6 s count from no earlier than this.
    started = process_started_ms(app.app_pid())
    assert app.invoke("main", "notify", {"title": "Hello", "body": "It works"}) is None
    [test_id] = wait_for(lambda: app.invoke("main", "delivered"), what="the test notification")
    assert test_id.startswith("quorbel-") and test_id[len("quorbel-"):].isdigit()
    # While toasts are taken over, no banner: the toast window shows it once 6 s have run.
    seen = wait_for_card(app, "Hello")
    assert seen - started >= 6000 - 50, f"shown {seen - started:.0f} ms after the start"
    [card] = cards(app)
    assert card["when"] == "Test reminder" and card["buttons"] == ["Dismiss"]
    assert notifications.notifies() == []

    app.click("toast", ".toast-btn-primary", "Dismiss")
    wait_for(lambda: not toast_window_viewable(desktop), what="the toast window to hide")
    assert app.invoke("main", "reminder_responses") == []


def test_reminders_due_while_closed_pop_up_with_their_actions(desktop, notifications, quorbel):
    app = quorbel()
    # Focused first, so that the quit follows the scheduling closely.
    focused = focus_main(desktop, app)
    one_off, repeating = reminder_id("t-once"), reminder_id("t-every")
    at = whole_second_after(page_now(app) + 3500)
    schedule(app, one_off, at, title="Renew passport")
    schedule(app, repeating, at, title="Stretch", repeating=True)
    quit_with_ctrl_q(desktop, app, focused)
    assert stored_ids(desktop, "pending") == [one_off, repeating]
    assert [e["at"] for e in centre_file(desktop)["pending"]] == [at // 1000] * 2

    wait_for(lambda: time.time() * 1000 > at + 300, what="the due time")
    app = quorbel()
    # Delivered at once at the start, as banners with the category's actions.
    shown = wait_for(lambda: len(notifications.notifies()) == 2 and notifications.notifies(),
                     what="two notifications")
    by_title = {n["summary"]: n for n in shown}
    assert by_title["Renew passport"]["actions"][1::2] == ["Open"] + ONE_OFF_ACTIONS
    assert by_title["Stretch"]["actions"][1::2] == ["Open", "Mark done"]
    assert sorted(app.invoke("main", "delivered")) == sorted([one_off, repeating])
    assert app.invoke("main", "pending") == []

    notifications.invoke(by_title["Renew passport"]["id"], "done")
    wait_for(lambda: stored_todo(desktop, "t-once")["done"], what="the to-do marked done")
    assert not stored_todo(desktop, "t-every")["done"]
    assert app.invoke("main", "reminder_responses") == []


def test_quitting_hands_held_and_due_reminders_back(desktop, quorbel):
    app = quorbel()
    due_id = reminder_id("t-due")
    due_at = whole_second_after(page_now(app) + 2500)
    schedule(app, due_id, due_at, title="Due now")
    seen = wait_for_card(app, "Due now")
    focused = focus_main(desktop, app)
    # The watcher just ran; the next pass, about 2 s on, takes this one over and holds it.
    held_id = reminder_id("t-held")
    held_at = whole_second_after(seen + 5500)
    schedule(app, held_id, held_at, title="Due soon")
    wait_for(lambda: held_id not in stored_ids(desktop, "pending"), what="the take-over")
    assert app.invoke("main", "pending") == [held_id]
    assert page_now(app) < held_at - 1500

    quit_with_ctrl_q(desktop, app, focused)
    stored = centre_file(desktop)
    assert [(e["identifier"], e["at"]) for e in stored["pending"]] == [(held_id, held_at // 1000)]
    assert [e["identifier"] for e in stored["delivered"]] == [due_id]
    assert stored["delivered"][0]["title"] == "Due now" and stored["delivered"][0]["category"] == "reminder"

    app = quorbel()
    assert app.invoke("main", "pending") == [held_id]
    assert app.invoke("main", "delivered") == [due_id]
    # Nothing lost: the held one still comes due as a toast after the restart.
    wait_for_card(app, "Due soon")
    assert page_now(app) >= held_at - 200
    assert app.invoke("main", "pending") == []
    assert held_id in app.invoke("main", "delivered")


def test_a_snooze_moves_the_to_do_and_its_reminder_survives_a_restart(desktop, quorbel):
    app = quorbel()
    show_a_toast(app, "t-snooze", "Feed the cat")
    app.click("toast", ".toast-btn", "Snooze")
    wait_for(lambda: cards(app)[0]["buttons"] == ["In 1 hour", "Tomorrow", "Cancel"], what="the snooze choices")
    before = page_now(app)
    app.click("toast", ".toast-btn", "In 1 hour")
    # The main window takes the response: the to-do is due an hour on, and the snoozed copy
    # the toast left gives way to the reminder of the new due time.
    due = wait_for(lambda: (d := stored_todo(desktop, "t-snooze")["dueAt"]) != REMINDER_DUE and d,
                   what="the due time to move")
    until = int(datetime.strptime(due, "%Y-%m-%dT%H:%M:%S.%f%z").timestamp() * 1000)
    assert before + 3_600_000 - 1000 <= until <= page_now(app) + 3_600_000
    moved = f"quorbel:t-snooze:{due}"
    wait_for(lambda: app.invoke("main", "pending") == [moved], what="the reminder of the new due time")
    assert app.invoke("main", "reminder_responses") == []

    quit_with_ctrl_q(desktop, app)
    [stored] = centre_file(desktop)["pending"]
    assert (stored["identifier"], stored["at"], stored["category"]) == (moved, until // 1000, "reminder")

    app = quorbel()
    assert app.invoke("main", "pending") == [moved]


def test_without_a_session_bus_the_commands_take_the_no_bundle_path(desktop, quorbel):
    app = quorbel(with_server=False, bus=False)
    for command, args in [("schedule", {"id": reminder_id("t-nobus"), "title": "T", "body": "", "at": 1.0,
                                        "repeating": False}),
                          ("notify", {"title": "T", "body": "B"})]:
        with pytest.raises(InvokeError) as error:
            app.invoke("main", command, args)
        assert str(error.value) == NEEDS_INSTALLED_APP
    assert app.invoke("main", "pending") == []
    assert app.invoke("main", "delivered") == []
    assert app.invoke("main", "cancel", {"ids": [reminder_id("t-nobus")]}) is None
    assert app.invoke("main", "withdraw", {"ids": [reminder_id("t-nobus")]}) is None
    assert app.invoke("main", "reminder_responses") == []
    # No toast window and no centre file.
    assert "toast" not in app.window_labels()
    assert not (desktop.data_dir / "notifications.json").exists()


def test_a_hung_notification_server_makes_the_centre_miss_its_deadline(desktop, quorbel):
    hung = NotificationServer(desktop, hang=True)
    try:
        app = quorbel(with_server=False)
        # Each test notification first asks whether a server answers, and this one never does.
        assert app.invoke("main", "notify", {"title": "T", "body": "B"}) is None
        assert app.invoke("main", "notify", {"title": "T", "body": "B"}) is None
        asked = time.monotonic()
        # The asynchronous `pending` waits for the centre while a synchronous call sent after it
        # answers at once: the loop keeps serving.
        outcome = app.eval_async("main", """
            const q = window.__QUORBEL__;
            const order = [];
            const slow = q.invoke('pending').then(() => 'ok', (e) => e.message).then((m) => { order.push('pending'); return m; });
            const fast = q.invoke('toast_glass').then(() => order.push('toast_glass'));
            Promise.all([slow, fast]).then(([message]) => done({order, message}));""")
        assert outcome["order"] == ["toast_glass", "pending"]
        assert outcome["message"] == NEVER_ANSWERED
        # The centre's deadline was waited for, and then it gave up.
        assert 2.8 <= time.monotonic() - asked < LATE_MS / 1000
        # Once the probes gave up, the centre answers again.
        delivered = wait_for(lambda: app.invoke("main", "delivered"), what="the centre to answer")
        assert len(delivered) == 2 and all(d.startswith("quorbel-") for d in delivered)
    finally:
        hung.stop()
