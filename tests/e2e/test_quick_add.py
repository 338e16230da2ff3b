"""The Quick Add window in the real program: Control+Alt+Space opens it with the input focused,
a line and Enter add a to-do that the main window shows first and without a project, ticking it
completes it in both windows, Escape on the empty input hides the window, and editing a to-do's
reminder in its dialog (calendar, time slots, selects) never takes the X focus away, so the
window stays up. At start its page is painted once without being seen or taking the focus, and
the shell's focus event tells of every hide and show. Keys and clicks go through the X server,
as a user's would."""

import json

import pytest

from harness import PATIENCE, X, seed_store, stamp, store_file, todo, wait_for

ROWS = "[data-testid=todo-titles] [data-todo-id]"
INPUT = "[data-testid=todo-input]"
# Records the focused flag of each "window://focus" event the popover's page hears from now on.
FOCUS_EVENTS = """
window.__focusEvents = [];
if (!window.__focusListening) {
  window.__focusListening = true;
  window.__QUORBEL__.listen('window://focus', (e) => {
    if (e.payload.label === 'popover') window.__focusEvents.push(e.payload.focused);
  });
}
"""


@pytest.fixture
def x(desktop):
    xs = X(desktop)
    xs.move_pointer(1439, 899)  # off every place the popover opens
    return xs


def titles(app, label):
    return app.eval(label, f"return [...document.querySelectorAll('{ROWS} .row-title')].map((el) => el.textContent)")


def stored_todos(desktop):
    return [t for t in json.loads(store_file(desktop).read_text())["data"]["todos"] if not t.get("deleted")]


KEYBOARD_IN_INPUT = {"mapped": True, "x focus": True, "page focus": True, "input focused": True}

# Every key the popover's page hears from here on, with where it went: a failure then says
# whether a key was lost before the page or heard there.
KEYS_HEARD = """
window.__keysHeard = [];
document.addEventListener('keydown', (e) => window.__keysHeard.push({
  key: e.key, composing: e.isComposing, ctrl: e.ctrlKey, alt: e.altKey, shift: e.shiftKey,
  target: e.target instanceof Element ? e.target.className || e.target.tagName : String(e.target) }), true);
"""


def keyboard_state(app, x, wid):
    page = app.eval("popover", "return [document.hasFocus(), !!document.activeElement?.matches(arguments[0])]", INPUT)
    return {"mapped": x.mapped(wid), "x focus": x.focused() == wid, "page focus": page[0], "input focused": page[1]}


def open_popover(app, x):
    wid = x.window("popover", app.app_pid())
    app.wait_ready("popover")
    wait_for(lambda: app.eval("popover", "return !!document.querySelector('[data-page=popover][data-state=ready]')"),
             what="the Quick Add list")
    x.key("ctrl+alt+space")
    x.wait_mapped(wid)
    wait_for(lambda: keyboard_state(app, x, wid) == KEYBOARD_IN_INPUT, what="the input to have the keyboard")
    return wid


def click(app, x, wid, css, text=None, double=False, button="1"):
    """A real pointer click at the centre of the first element matching `css` (and `text`)."""
    rect = wait_for(lambda: app.eval("popover", """
        const [css, text] = arguments;
        const el = [...document.querySelectorAll(css)].find((e) => text === null || e.textContent.trim() === text);
        if (!el) return null;
        el.scrollIntoView({ block: 'nearest' });
        const r = el.getBoundingClientRect();
        return r.width > 0 ? [r.left + r.width / 2, r.top + r.height / 2] : null;
    """, css, text), what=f"{css} {text or ''} in the popover")
    g = x.geometry(wid)
    x.move_pointer(g.x + int(rect[0]), g.y + int(rect[1]))
    x.xdotool("click", *(["--repeat", "2", "--delay", "80"] if double else []), button)


def test_at_start_its_page_is_painted_once_unseen_and_the_main_window_keeps_the_focus(desktop, start_app, x):
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [todo("Renew the passport", 0)]}})
    app = start_app()
    main, wid = x.window("main", app.app_pid()), x.window("popover", app.app_pid())
    app.wait_ready("main")
    wait_for(lambda: x.focused() == main, what="the main window to have the focus")
    app.wait_ready("popover")
    assert app.eval("popover", "return performance.getEntriesByType('paint').length") > 0
    assert app.eval("popover", "return [document.visibilityState, document.hasFocus()]") == ["hidden", False]
    assert not x.mapped(wid) and x.focused() == main
    # The first show puts it back where it belongs, on the screen.
    open_popover(app, x)
    g = x.geometry(wid)
    assert g.x >= 0 and g.y >= 0 and (g.width, g.height) == (340, 460)


def test_the_shortcut_opens_it_focused_and_a_line_adds_a_to_do_first_in_the_main_window(desktop, start_app, x):
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [todo("Renew the passport", 0)]}})
    app = start_app()
    wid = open_popover(app, x)
    assert titles(app, "popover") == ["Renew the passport"]

    x.xdotool("type", "--delay", "20", "Book the dentist")
    x.key("Return")
    wait_for(lambda: titles(app, "popover") == ["Book the dentist", "Renew the passport"], what="the new row")
    assert app.eval("popover", f"return document.querySelector('{INPUT}').value") == ""
    wait_for(lambda: titles(app, "main") == ["Book the dentist", "Renew the passport"], what="the main window's list")
    added = wait_for(lambda: next((t for t in stored_todos(desktop) if t["title"] == "Book the dentist"), None),
                     what="the new to-do saved")
    assert added["projectId"] is None and added["dueAt"] is None and added["urgent"] is False

    # A right click in the input opens no menu of WebKit's, which would take the focus away.
    click(app, x, wid, INPUT, button="3")
    assert x.stays(wid, True) and x.focused() == wid

    # A line of spaces adds nothing and stays; Escape clears it, a second Escape hides the window.
    x.xdotool("type", "   ")
    x.key("Return")
    assert x.stays(wid, True)
    assert app.eval("popover", f"return document.querySelector('{INPUT}').value") == "   "
    x.key("Escape")
    wait_for(lambda: app.eval("popover", f"return document.querySelector('{INPUT}').value") == "", what="the text cleared")
    assert x.stays(wid, True)
    x.key("Escape")
    x.wait_mapped(wid, False)

    # Reopened, the page is built afresh and its input has the focus at once, with what was
    # typed before; both when the shortcut hid it and when it lost the focus.
    for hide in ("shortcut", "focus elsewhere"):
        open_popover(app, x)
        x.xdotool("type", "Half")
        wait_for(lambda: app.eval("popover", f"return document.querySelector('{INPUT}').value") == "Half",
                 what="the text typed")
        app.eval("popover", f"document.querySelector('{INPUT}').dataset.before = '1'")
        app.eval("popover", FOCUS_EVENTS)
        if hide == "shortcut":
            x.key("ctrl+alt+space")
        else:
            x.focus(x.window("main", app.app_pid()))
        x.wait_mapped(wid, False)
        open_popover(app, x)
        wait_for(lambda: app.eval("popover", f"return !document.querySelector('{INPUT}').dataset.before"),
                 what=f"a new input after hiding by {hide}")
        assert app.eval("popover", f"return document.querySelector('{INPUT}').value") == "Half"
        # The shell's own focus event tells of the loss and of the gain, however the window hid.
        wait_for(lambda: app.eval("popover", "return window.__focusEvents")[-1:] == [True], what="the focus event")
        assert app.eval("popover", "return window.__focusEvents") == [False, True]
        # The new input takes the focus once it is built; Escape goes to whatever has the
        # keyboard, so the window must hold it too (the input is focused as it is built, which
        # may come before the page itself hears of the focus).
        wait_for(lambda: keyboard_state(app, x, wid) == KEYBOARD_IN_INPUT, what="the new input to have the keyboard")
        app.eval("popover", KEYS_HEARD)
        x.key("Escape")
        try:
            wait_for(lambda: app.eval("popover", f"return document.querySelector('{INPUT}').value") == "",
                     what="the text cleared")
        except TimeoutError as error:
            raise AssertionError(f"Escape left the text after hiding by {hide}: {keyboard_state(app, x, wid)}, "
                                 f"keys heard: {app.eval('popover', 'return window.__keysHeard')}") from error
        x.key("Escape")
        x.wait_mapped(wid, False)


def test_ticking_a_row_completes_it_in_both_windows_after_the_animation(desktop, start_app, x):
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [
        todo("Water the plants", 0), todo("Renew the passport", 1)]}})
    app = start_app()
    wid = open_popover(app, x)
    click(app, x, wid, f"{ROWS} [data-slot=checkbox]")
    # The row plays its animation first, then leaves both lists.
    wait_for(lambda: titles(app, "popover") == ["Renew the passport"], what="the ticked row gone from Quick Add")
    wait_for(lambda: titles(app, "main") == ["Renew the passport"], what="the ticked row gone from the main window")
    done = wait_for(lambda: next((t for t in stored_todos(desktop) if t["title"] == "Water the plants" and t["done"]), None),
                    what="the completion saved")
    assert done["completedAt"]
    assert x.mapped(wid)


def test_editing_a_reminder_in_the_dialog_keeps_the_window_up(desktop, start_app, x):
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [todo("Renew the passport", 0)]}})
    app = start_app()
    wid = open_popover(app, x)
    up = lambda: x.stays(wid, True, 0.4) and x.focused() == wid  # noqa: E731

    click(app, x, wid, f"{ROWS} .row-title", double=True)
    wait_for(lambda: app.eval("popover", "return !!document.querySelector('[role=dialog] input[aria-label=Title]')"),
             what="the edit dialog")
    assert up()
    click(app, x, wid, "[role=dialog] [role=switch][aria-label=Reminder]")
    wait_for(lambda: app.eval("popover", "return !!document.querySelector('[aria-label=\"Pick a date\"]')"),
             what="the when field")
    assert up()
    # The calendar and the half-hour slots are in the page: choosing from them keeps the focus.
    click(app, x, wid, "[aria-label='Pick a date']")
    wait_for(lambda: app.eval("popover", "return !!document.querySelector('[data-slot=calendar]')"), what="the calendar")
    assert up()
    click(app, x, wid, "[data-slot=calendar] button[name=next-month], [data-slot=calendar] .rdp-button_next")
    click(app, x, wid, "[data-slot=calendar] td:not([data-outside]) button", "15")
    assert up()
    click(app, x, wid, "[role=listbox][aria-label=Time] [role=option]", None)
    assert up()
    x.key("Escape")  # closes the date popover only
    wait_for(lambda: not app.eval("popover", "return !!document.querySelector('[data-slot=calendar]')"),
             what="the calendar closed")
    assert up()
    # The selects are the kit's, drawn in the page too.
    click(app, x, wid, "[role=dialog] [aria-label=Repeats]")
    click(app, x, wid, "[role=option]", "Weekly")
    assert up()
    click(app, x, wid, "[role=dialog] [aria-label=Priority]")
    click(app, x, wid, "[role=option]", "High")
    assert up()

    click(app, x, wid, "[role=dialog] button", "Save")
    wait_for(lambda: not app.eval("popover", "return !!document.querySelector('[role=dialog]')"), what="the dialog closed")
    assert up()

    def saved():
        t = stored_todos(desktop)[0]
        return t["dueAt"] and t.get("repeat") == {"every": 1, "unit": "week"} and t.get("priority") == "high" and t
    edited = wait_for(saved, what="the reminder, repeat and priority saved")
    assert edited["title"] == "Renew the passport"
    assert edited["dueAt"] > stamp()
