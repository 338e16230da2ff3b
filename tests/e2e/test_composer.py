"""The main window's composer in the real program: a typed line's marks are highlighted in place
and cut from the stored title, Ctrl+Enter adds and opens, and Escape closes it."""

import json

from harness import seed_store, stamp, store_file, wait_for

PROJECT = {"id": "9b0c3c1e-6a0b-4d1e-8f61-3c2b7f0e1a22", "name": "Garden", "color": "lime", "order": 0,
           "updatedAt": stamp(-60)}
INPUT = "[data-testid=todo-input]"
ENTER, CTRL, ESCAPE = "\ue007", "\ue009", "\ue00c"


def stored_todos(desktop):
    return [t for t in json.loads(store_file(desktop).read_text())["data"]["todos"] if not t.get("deleted")]


def root_state(app, key):
    return app.eval("main", f"return window.__quorbelRoot.state[{json.dumps(key)}]")


def test_a_typed_line_fills_the_fields_and_keeps_a_clean_title(desktop, start_app):
    seed_store(desktop, {"data": {"version": 1, "projects": [PROJECT], "todos": []}})
    app = start_app()
    wait_for(lambda: app.eval("main", "return !!document.querySelector('[data-slot=app-shell][data-state=ready]')"),
             what="the main window")
    app.eval("main", "window.__quorbelRoot.ops.newTodo()")
    app.type_text("main", INPUT, "Pay rent for garden every month asap https://example.com/lease")
    marks = wait_for(lambda: app.eval("main", "return [...document.querySelectorAll('.title-mark')]"
                                              ".map((el) => el.dataset.kind + ':' + el.textContent)"),
                     what="the highlighted marks")
    assert marks == ["project:garden", "repeat:every month", "urgent:asap", "link:https://example.com/lease"]
    app.type_text("main", INPUT, ENTER)

    added = wait_for(lambda: next(iter(stored_todos(desktop)), None), what="the to-do saved")
    assert added["title"] == "Pay rent for garden"
    assert added["projectId"] == PROJECT["id"]
    assert added["repeat"] == {"every": 1, "unit": "month"}
    assert added["urgent"] is True and added["dueAt"]
    assert added["note"] == "https://example.com/lease"
    # Ready for the next one, still open.
    assert app.eval("main", f"return document.querySelector('{INPUT}').value") == ""
    assert root_state(app, "composerOpen") is True

    # Ctrl+Enter adds and opens the new to-do; the composer closes.
    app.type_text("main", INPUT, "Call the plumber tomorrow" + CTRL + ENTER + CTRL)
    wait_for(lambda: root_state(app, "composerOpen") is False, what="the composer closed")
    opened = root_state(app, "sheetTodo")
    called = wait_for(lambda: next((t for t in stored_todos(desktop) if t["title"] == "Call the plumber"), None),
                      what="the second to-do saved")
    assert opened == called["id"] and called["dueAt"]
    # The new to-do's task sheet is a modal drawer: closed before the composer is used again.
    app.eval("main", "window.__quorbelRoot.ops.setSheetTodo(null)")
    wait_for(lambda: not app.eval("main", "return !!document.querySelector('[data-slot=sheet-content]')"), what="the sheet closed")

    # Escape closes an open composer and adds nothing.
    app.eval("main", "window.__quorbelRoot.ops.newTodo()")
    wait_for(lambda: root_state(app, "composerOpen") is True, what="the composer open")
    app.type_text("main", INPUT, "Not this one" + ESCAPE)
    wait_for(lambda: root_state(app, "composerOpen") is False, what="the composer closed by Escape")
    wait_for(lambda: not app.eval("main", f"return !!document.querySelector('{INPUT}')"), what="the composer gone")
    assert [t["title"] for t in stored_todos(desktop)] == ["Call the plumber", "Pay rent for garden"]
