"""The note editor in the real program: the main window fetches its code on its own shortly after
start, ahead of the first note shown, and the Quick Add window, which shows no rich note, never
does; keys typed into a note's empty lines land on them."""

from harness import seed_store, todo, wait_for

EDITOR_STYLES = "return [...document.querySelectorAll('link[rel=stylesheet]')].some((l) => /\\/description-[^/]*\\.css$/.test(l.href))"
NOTE = "[data-slot=sheet-content] .ProseMirror"
LINES = f"return [...document.querySelector('{NOTE}').children].map((p) => p.textContent)"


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
    wait_for(lambda: app.eval("main", LINES) == [""], what="the empty note")
    app.eval("main", f"document.querySelector('{NOTE}').focus()")
    # Two lines with an empty one between, then back up into the empty one.
    for keys in ("ab", "\ue007", "\ue007", "cd", "\ue013", "x"):
        app.type_text("main", NOTE, keys)
    wait_for(lambda: app.eval("main", LINES) == ["ab", "x", "cd"], what="the middle line typed into")
    # A line emptied again keeps its height.
    app.type_text("main", NOTE, "\ue003")
    height = f"const p = document.querySelector('{NOTE}').children[1]; return [p.textContent, p.getBoundingClientRect().height > 10]"
    wait_for(lambda: app.eval("main", height) == ["", True], what="the emptied line's height")
