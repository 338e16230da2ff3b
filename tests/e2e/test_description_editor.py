"""The note editor in the real program: the main window fetches its code on its own shortly after
start, ahead of the first note shown, and the Quick Add window, which shows no rich note, never
does; keys typed into a note's empty lines land on them."""

from harness import seed_store, todo, wait_for

EDITOR_STYLES = "return [...document.querySelectorAll('link[rel=stylesheet]')].some((l) => /\\/description-[^/]*\\.css$/.test(l.href))"


def test_the_main_window_fetches_the_note_editor_after_start_and_quick_add_does_not(app):
    wait_for(lambda: app.eval("main", EDITOR_STYLES), what="the note editor's code in the main window")
    app.wait_ready("popover")
    assert app.eval("popover", EDITOR_STYLES) is False


def test_keys_typed_into_empty_lines_of_a_note_land_on_those_lines(desktop, start_app):
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [todo("Plan the trip", 0)]}})
    app = start_app()
    wait_for(lambda: app.eval("main", "return !!window.__quorbelRoot && !!document.querySelector('[data-todo-id]')"),
             what="the list")
    app.eval("main", "window.__quorbelRoot.ops.openTodo(document.querySelector('[data-todo-id]').dataset.todoId)")
    note = app.element("main", "[data-slot=sheet-content] .ProseMirror")
    lines = "return [...document.querySelector('[data-slot=sheet-content] .ProseMirror').children].map((p) => p.textContent)"
    wait_for(lambda: app.eval("main", lines) == [""], what="the empty note")
    app.eval("main", "document.querySelector('[data-slot=sheet-content] .ProseMirror').focus()")
    # Two lines with an empty one between, then back up into the empty one.
    for keys in ("ab", "\ue007", "\ue007", "cd", "\ue013", "x"):
        app._request("POST", app._s(f"/element/{note}/value"), {"text": keys})
    wait_for(lambda: app.eval("main", lines) == ["ab", "x", "cd"], what="the middle line typed into")
    # A line emptied again keeps its height.
    app._request("POST", app._s(f"/element/{note}/value"), {"text": "\ue003"})
    height = ("const p = document.querySelector('[data-slot=sheet-content] .ProseMirror').children[1];"
              " return [p.textContent, p.getBoundingClientRect().height > 10]")
    wait_for(lambda: app.eval("main", height) == ["", True], what="the emptied line's height")
