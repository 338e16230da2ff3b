"""The note editor's code in the real program: the main window fetches it on its own shortly
after start, ahead of the first note shown; the Quick Add window, which shows no rich note,
never does."""

from harness import wait_for

EDITOR_STYLES = "return [...document.querySelectorAll('link[rel=stylesheet]')].some((l) => /\\/description-[^/]*\\.css$/.test(l.href))"


def test_the_main_window_fetches_the_note_editor_after_start_and_quick_add_does_not(app):
    wait_for(lambda: app.eval("main", EDITOR_STYLES), what="the note editor's code in the main window")
    app.wait_ready("popover")
    assert app.eval("popover", EDITOR_STYLES) is False
