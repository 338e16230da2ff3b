"""The board and the day's wrap in the real program: a card dragged with the mouse onto another
column changes its status in the store file, and the wrap card's picture reaches the desktop's
clipboard as a PNG that a clipboard manager keeps once the app has quit."""

import json
import os
import select
import signal
import struct
import subprocess

from harness import HERE, PATIENCE, X, seed_store, stamp, start_fake, store_file, todo, wait_for


def mouse(*steps) -> dict:
    return {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": list(steps)}


def stored(desktop, title) -> dict:
    return next(t for t in json.loads(store_file(desktop).read_text())["data"]["todos"] if t["title"] == title)


def with_settings(app, **values):
    """Local storage settings, then a reload so the page starts with them."""
    app.reload("main", "for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem('quorbel:' + k, v)", values)


def test_a_card_dropped_on_another_column_takes_that_status(desktop, start_app):
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [todo("Plan the trip", 0), todo("Pack", 1)]}})
    app = start_app()
    with_settings(app, view="board", activityMode="tabs")
    card = "[data-slot=board-card][aria-label='Plan the trip']"
    app.element("main", card)
    app.actions("main", mouse(
        # Held at its left end: near the board's edge a drag scrolls the board.
        {"type": "pointerMove", "origin": app.element_origin("main", card), "x": -90, "y": 0},
        {"type": "pointerDown", "button": 0},
        *({"type": "pointerMove", "origin": "pointer", "x": 3, "y": 1, "duration": 20} for _ in range(4))))
    wait_for(lambda: app.eval("main", "return !!document.querySelector('[data-slot=board][data-dragging]')"),
             what="the drag to start")
    # Measured once the list has settled in (it slides in as it appears).
    x, y = app.eval("main", "const r = document.querySelector('[data-slot=board-column][aria-label=\"Backlog\"]')"
                            ".getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]")
    app.actions("main", mouse(*({"type": "pointerMove", "origin": "viewport", "x": x + dx, "y": y, "duration": 40}
                                for dx in (30, 10, 0))))
    wait_for(lambda: app.eval("main", "return !!document.querySelector('[data-slot=board-column][data-over]"
                                      "[aria-label=\"Backlog\"]')"), what="the card over Backlog")
    app.actions("main", mouse({"type": "pointerUp", "button": 0}))
    wait_for(lambda: (stored(desktop, "Plan the trip").get("phase") or {}).get("is") == "backlog",
             what="the status saved")
    assert app.eval("main", "return [...document.querySelectorAll('[data-slot=board-column][aria-label=\"Backlog\"]"
                            " .board-card-title')].map((el) => el.textContent)") == ["Plan the trip"]
    assert stored(desktop, "Pack").get("phase") is None


def png_size(data: bytes) -> tuple[int, int]:
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", data[16:24])


def read_clipboard(desktop, out) -> bytes | None:
    done = subprocess.run(["/usr/bin/python3", str(HERE / "fakes" / "clipboard-manager.py"), "read", str(out)],
                          env=desktop.env(), timeout=PATIENCE, check=False)
    return out.read_bytes() if done.returncode == 0 else None


def test_the_wrap_picture_is_copied_as_a_png_and_kept_after_quit(desktop, start_app, tmp_path):
    seed_store(desktop, {"data": {"version": 1, "projects": [{"id": "p1", "name": "Home", "color": "emerald", "order": 0,
                                                              "updatedAt": stamp(-600)}],
                                  "todos": [todo("Water the plants", 0, projectId="p1", done=True, completedAt=stamp(-300)),
                                            todo("Call the bank", 1, urgent=True, done=True, completedAt=stamp(-200)),
                                            todo("Still open", 2)]}})
    manager = start_fake(desktop, "clipboard-manager.py")
    app = start_app()
    with_settings(app, activityMode="strip", showActivity="1")
    # The head's actions show only under the pointer: pressed from the page.
    press = ("const b = [...document.querySelectorAll(arguments[0])].find((el) => el.textContent === arguments[1]);"
             " if (b) b.click(); return !!b")
    wait_for(lambda: app.eval("main", press, ".activity-head-action", "Wrap up"), what="Wrap up pressed")
    app.element("main", "[data-slot=wrap-card]")
    wait_for(lambda: app.eval("main", press, "[data-slot=wrap-card] button", "Copy card"), what="Copy card pressed")
    wait_for(lambda: app.eval("main", "return [...document.querySelectorAll('[data-slot=wrap-card] button')]"
                                      ".some((b) => b.textContent === 'Copied')"), what="the card copied")

    png = read_clipboard(desktop, tmp_path / "while-running.png")
    assert png and png_size(png) == (1200, 680)
    # Kept outside the repository, to be looked at by eye.
    keep = os.environ.get("QUORBEL_KEEP_PICTURE")
    if keep:
        open(keep, "wb").write(png)

    pid = app.app_pid()
    ended = os.pidfd_open(pid)
    x = X(desktop)
    x.take_focus(x.window("main", pid))
    x.key("ctrl+q")
    try:
        assert select.select([ended], [], [], 2 * PATIENCE)[0], "the app did not end"
    finally:
        os.close(ended)
    os.killpg(app.proc.pid, signal.SIGKILL)
    app.close()

    # The manager took the picture over as the app quit; the clipboard still holds it.
    ready, _, _ = select.select([manager.stdout], [], [], PATIENCE)
    assert ready and manager.stdout.readline().startswith("stored ")
    after = read_clipboard(desktop, tmp_path / "after-quit.png")
    assert after and png_size(after) == (1200, 680)


def test_a_long_history_is_drawn_as_it_is_scrolled_to_its_end(desktop, start_app):
    done = [todo(f"Finished {n:03d}", order=n, done=True, completedAt=stamp(-60 * n)) for n in range(150)]
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [todo("Still open")] + done}})
    app = start_app()
    with_settings(app, activityMode="tabs", showActivity="0")
    app.click("main", "[data-tab=done]")
    lines = "return document.querySelectorAll('[data-slot=activity-list] .activity-line').length"
    wait_for(lambda: app.eval("main", lines) > 0, what="the history")
    assert app.eval("main", lines) < 150

    def scrolled_to_end():
        app.eval("main", "const l = document.querySelector('[data-slot=activity-list]'); l.scrollTop = l.scrollHeight;")
        return app.eval("main", lines) == 150

    wait_for(scrolled_to_end, what="every finished to-do drawn")
    # The last line of the whole list: near midnight the lines fall in two day groups.
    last = "return [...document.querySelectorAll('[data-slot=activity-list] .activity-line')].at(-1).querySelector('.activity-title').textContent"
    assert app.eval("main", last) == "Finished 149"


def tabs_app(desktop, start_app, opened: int, finished: int):
    """The app in the tabs layout over a list of `opened` open and `finished` done to-dos."""
    open_ = [todo(f"Open {n}", order=n) for n in range(opened)]
    done = [todo(f"Finished {n}", order=20 + n, done=True, completedAt=stamp(-60 * n)) for n in range(finished)]
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": open_ + done}})
    app = start_app()
    with_settings(app, activityMode="tabs", showActivity="0")
    return app


def test_the_tab_indicator_stays_under_the_chosen_tab_as_tabs_and_counts_change(desktop, start_app):
    app = tabs_app(desktop, start_app, opened=10, finished=3)
    # The indicator's place and width, and the chosen tab's own, with its count.
    place = """
        const bar = document.querySelector('[data-slot=list-tabs]');
        const on = bar.querySelector('[role=tab][aria-selected=true]');
        return [on.dataset.tab, on.querySelector('.activity-tab-count').textContent,
                bar.style.getPropertyValue('--velmo-indicator-x') === on.offsetLeft + 'px' &&
                bar.style.getPropertyValue('--velmo-indicator-width') === on.offsetWidth + 'px'];"""
    wait_for(lambda: app.eval("main", place) == ["todo", "10", True], what="the indicator under Open")
    app.click("main", "[data-tab=done]")
    wait_for(lambda: app.eval("main", place) == ["done", "3", True], what="the indicator under Done")
    app.click("main", "[data-tab=todo]")
    wait_for(lambda: app.eval("main", place) == ["todo", "10", True], what="the indicator back under Open")
    # Ticking a row takes a digit off the Open count: the tab narrows and the indicator with it.
    app.click("main", "[data-todo-id] [data-slot=checkbox]")
    wait_for(lambda: app.eval("main", place) == ["todo", "9", True], what="the indicator under the narrower Open")


def test_focus_passes_over_the_list_the_done_card_covers(desktop, start_app):
    app = tabs_app(desktop, start_app, opened=5, finished=3)
    app.click("main", "[data-tab=done]")
    wait_for(lambda: app.eval("main", "return document.querySelectorAll('.activity-done-card .activity-line').length") == 3,
             what="the history")
    # The list stays laid out under the card, out of reach of assistive tech.
    assert app.eval("main", "return document.querySelector('[data-slot=list-card][aria-hidden=true] [data-slot=todo-row]') !== null")
    focused = """const a = document.activeElement;
        return [a.closest('[aria-hidden=true]') !== null, a.closest('.activity-done-card') ? a.getAttribute('aria-label') : a.dataset.tab];"""
    assert app.eval("main", focused) == [False, "done"]

    def tab(shift=False):
        keys = [{"type": "keyDown", "value": "\ue004"}, {"type": "keyUp", "value": "\ue004"}]
        if shift:
            keys = [{"type": "keyDown", "value": "\ue008"}, *keys, {"type": "keyUp", "value": "\ue008"}]
        app.actions("main", {"type": "key", "id": "keyboard", "actions": keys})

    # Forward from the tab bar, past the covered rows, to the card's first line; and back.
    tab()
    wait_for(lambda: app.eval("main", focused) == [False, "Mark not done"], what="focus on the first line")
    tab(shift=True)
    wait_for(lambda: app.eval("main", focused) == [False, "done"], what="focus back on the Done tab")
    # Back on Open, the list takes focus again.
    app.click("main", "[data-tab=todo]")
    wait_for(lambda: app.eval("main", "return document.querySelector('[data-slot=list-card][aria-hidden]')") is None,
             what="the list uncovered")


def test_the_activity_sheet_covers_the_whole_window(desktop, start_app):
    seed_store(desktop, {"data": {"version": 1, "projects": [],
                                  "todos": [todo("Sent the forms", 0, done=True, completedAt=stamp(-300)), todo("Still open", 1)]}})
    app = start_app()
    with_settings(app, activityMode="sheet", showActivity="1")
    app.element("main", ".activity-sheet")
    # Its scrim lies over the sidebar too, not only over the list beside it.
    covers = """const s = document.querySelector('.activity-sheet-scrim').getBoundingClientRect();
        const side = document.querySelector('[data-slot=sidebar-container]').getBoundingClientRect();
        const hit = document.elementFromPoint(side.left + side.width / 2, side.top + side.height / 2);
        return [s.left, s.top, s.width === innerWidth, s.height === innerHeight, hit && hit.classList.contains('activity-sheet-scrim')];"""
    wait_for(lambda: app.eval("main", covers) == [0, 0, True, True, True], what="the scrim over the whole window")
