"""The when field and the to-do form in the real program: a reminder typed in plain English,
re-read on each key, is what the new to-do is saved with; the calendars, time slots and selects
are drawn in the page, so the Quick Add window, which hides when it loses the X focus, stays up."""

import json

from harness import PATIENCE, seed_store, store_file, todo, wait_for
from test_quick_add import ROWS, click, open_popover, x  # noqa: F401 - x is the X server fixture

TITLE = "[data-testid=todo-input]"
REMIND = ".composer-chip[data-tone=remind]"
WHEN = "input[aria-label=When]"
ENTER = "\ue007"


def stored_todos(desktop) -> list[dict]:
    try:
        return json.loads(store_file(desktop).read_text())["data"]["todos"]
    except (OSError, ValueError, KeyError):
        return []


def open_when_field(app, title: str):
    app.eval("main", "window.__quorbelRoot.ops.newTodo()")
    app.type_text("main", TITLE, title)
    app.click("main", REMIND)
    app.element("main", WHEN)


def local_iso(app, days: int, hour: int, minute: int = 0) -> str:
    # The page's own zone decides what "tomorrow at 3pm" is.
    return app.eval("main", """
        const [days, hour, minute] = arguments;
        const now = new Date();
        return new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, hour, minute).toISOString();""",
                    days, hour, minute)


def test_a_reminder_typed_in_the_when_field_is_saved_with_the_new_todo(desktop, app):
    open_when_field(app, "Call the dentist")
    field = app.element("main", WHEN)
    app.eval("main", "const f = document.querySelector(arguments[0]); f.focus(); f.select();", WHEN)
    # One key at a time, as a person types: the field is re-read on each.
    for key in "tomorrow at 3pm":
        app._request("POST", app._s(f"/element/{field}/value"), {"text": key})
    wait_for(lambda: app.eval("main", "return document.querySelector('.when-confirm').textContent").startswith("Tomorrow at 3:00"),
             what="the confirmation of tomorrow at 3pm")
    assert app.eval("main", "return document.querySelector(arguments[0]).getAttribute('aria-invalid')", WHEN) is None

    app.type_text("main", TITLE, ENTER)
    want = local_iso(app, 1, 15)
    saved = wait_for(lambda: [t for t in stored_todos(desktop) if t["title"] == "Call the dentist"], timeout=PATIENCE,
                     what="the new to-do in the store file")
    assert saved[0]["dueAt"] == want


def test_words_that_name_no_time_are_marked_and_the_last_good_time_stays(desktop, app):
    open_when_field(app, "Water the ferns")
    field = app.element("main", WHEN)
    app.eval("main", "const f = document.querySelector(arguments[0]); f.focus(); f.select();", WHEN)
    app._request("POST", app._s(f"/element/{field}/value"), {"text": "friday at 9am"})
    wait_for(lambda: app.eval("main", "return document.querySelector('.when-confirm').textContent").endswith("9:00 AM"),
             what="friday at 9am confirmed")
    app.eval("main", "const f = document.querySelector(arguments[0]); f.focus(); f.select();", WHEN)
    app._request("POST", app._s(f"/element/{field}/value"), {"text": "whenever"})
    wait_for(lambda: app.eval("main", "return document.querySelector(arguments[0]).getAttribute('aria-invalid')", WHEN) == "true",
             what="the field marked invalid")
    assert app.eval("main", "return document.querySelector('.when-confirm').textContent").startswith("Try")
    app.type_text("main", TITLE, ENTER)
    saved = wait_for(lambda: [t for t in stored_todos(desktop) if t["title"] == "Water the ferns"], what="the new to-do")
    due = app.eval("main", "const d = new Date(arguments[0]); return [d.getDay(), d.getHours(), d.getMinutes()]", saved[0]["dueAt"])
    assert due == [5, 9, 0]


def test_the_calendar_and_time_slots_are_in_the_page(desktop, app):
    open_when_field(app, "Book the venue")
    app.click("main", "button[aria-label='Pick a date']")
    app.element("main", "[data-slot=time-list]")
    # Everything pickable is page content: no native date, time or select control exists.
    assert app.eval("main", """return document.querySelectorAll(
        'input[type=date], input[type=time], input[type=datetime-local], select:not([aria-hidden=true])').length""") == 0
    # The calendar has the focus on its chosen day, so the keyboard can move through the days.
    assert app.eval("main", "return !!document.activeElement.closest('.rdp-day')")
    app.click("main", "[data-slot=time-list] button", text=app.eval(
        "main", "return new Date(2000, 0, 1, 16, 30).toLocaleTimeString(undefined, {hour: 'numeric', minute: '2-digit'})"))
    app.type_text("main", TITLE, ENTER)
    saved = wait_for(lambda: [t for t in stored_todos(desktop) if t["title"] == "Book the venue"], what="the new to-do")
    assert saved[0]["dueAt"] == local_iso(app, 1, 16, 30)


# The form in the Quick Add window, which hides as soon as it loses the X focus: every picker
# it opens (the start day's calendar, the project and estimate selects, the new project's
# colours) is drawn in the page, so the window stays up through all of them.


def test_the_form_s_pickers_keep_the_quick_add_window_up(desktop, start_app, x):  # noqa: F811
    seed_store(desktop, {"data": {"version": 1, "projects": [
        {"id": "p-home", "name": "Home", "color": "emerald", "order": 0, "updatedAt": "2026-01-01T00:00:00.000Z"}],
        "todos": [todo("Renew the passport", 0)]}})
    app = start_app()
    wid = open_popover(app, x)
    up = lambda: x.stays(wid, True, 0.4) and x.focused() == wid  # noqa: E731

    click(app, x, wid, f"{ROWS} .row-title", double=True)
    wait_for(lambda: app.eval("popover", "return !!document.querySelector('[role=dialog] [data-slot=todo-form]')"),
             what="the form in the edit dialog")
    click(app, x, wid, "[role=dialog] button[aria-label=Starts]")
    wait_for(lambda: app.eval("popover", "return !!document.querySelector('[data-slot=calendar]')"), what="the calendar")
    assert up()
    click(app, x, wid, "[data-slot=calendar] td:not([data-outside]) button", "20")
    wait_for(lambda: app.eval("popover", "return !document.querySelector('[data-slot=calendar]')"), what="the calendar closed")
    assert up()
    click(app, x, wid, "[role=dialog] [aria-label=Estimate]")
    click(app, x, wid, "[role=option]", "2h")
    assert up()
    click(app, x, wid, "[role=dialog] [aria-label=Project]")
    click(app, x, wid, "[role=option]", "Home")
    assert up()
    # Typed in the when field, the reminder follows the words.
    click(app, x, wid, "[role=dialog] [role=switch][aria-label=Reminder]")
    click(app, x, wid, "[role=dialog] input[aria-label=When]")
    x.key("ctrl+a")
    x.xdotool("type", "--delay", "20", "tomorrow at 3pm")
    wait_for(lambda: app.eval("popover", "return document.querySelector('.when-confirm').textContent").startswith("Tomorrow at 3:00"),
             what="tomorrow at 3pm confirmed")
    assert up()
    assert app.eval("popover", """return document.querySelectorAll(
        'input[type=date], input[type=time], input[type=datetime-local], select:not([aria-hidden=true])').length""") == 0

    click(app, x, wid, "[role=dialog] button", "Save")
    wait_for(lambda: not app.eval("popover", "return !!document.querySelector('[role=dialog]')"), what="the dialog closed")
    edited = wait_for(lambda: next((t for t in stored_todos(desktop) if t.get("estimate") == 120), None),
                      what="the edited to-do saved")
    expect = app.eval("popover", """
        const now = new Date();
        const start = new Date(now.getFullYear(), now.getMonth(), 20);
        return [start.toISOString(), new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 15).toISOString()];""")
    assert edited["projectId"] == "p-home"
    assert edited["dueAt"] == expect[1]
    # The calendar opens on this month (nothing was set), so the 20th is this month's.
    assert edited["startAt"] == expect[0]
