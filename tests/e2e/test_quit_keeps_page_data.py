"""A quit keeps what the pages wrote to localStorage right before it: WebKit writes those
changes out late, and the app ends only after it has."""

import os
import select
import signal

import pytest

from harness import PATIENCE, X

WRITE = """
    localStorage.setItem('theme', 'dark');
    localStorage.setItem('view', JSON.stringify({ sort: 'due', group: 'project' }));
    localStorage.setItem('lastProject', 'p-2');
    localStorage.setItem('lastProject', 'p-3');
    localStorage.removeItem('draft');
"""
READ = "return ['theme', 'view', 'lastProject', 'draft'].map((key) => localStorage.getItem(key))"
WRITTEN = ["dark", '{"sort":"due","group":"project"}', "p-3", None]


def write_then_quit(desktop, app, watcher, how, write):
    """Runs `write`, then quits at once; returns when the app and what it left running have ended."""
    pid = app.app_pid()
    ended = os.pidfd_open(pid)
    # Everything the quit needs is found before the write.
    if how == "menu":
        item = watcher.wait_item(timeout=2 * PATIENCE)
    else:
        x = X(desktop)
        x.take_focus(x.window("main", pid))
    write()
    if how == "menu":
        assert watcher.click_menu(item, "Quit Quorbel")
    else:
        x.key("ctrl+q")
    try:
        assert select.select([ended], [], [], 2 * PATIENCE)[0], "the app did not end"
    finally:
        os.close(ended)
    # What the app left running ends with it, as when whoever started it ends its group.
    os.killpg(app.proc.pid, signal.SIGKILL)
    app.close()


@pytest.mark.parametrize("how", ["ctrl+q", "menu"])
def test_what_a_page_writes_right_before_a_quit_outlives_a_restart(desktop, watcher, start_app, how):
    app = start_app()
    # Set earlier and taken out in the last moment, it stays out.
    app.eval("main", "localStorage.setItem('draft', 'half a sentence')")
    write_then_quit(desktop, app, watcher, how, lambda: app.eval("main", WRITE))

    again = start_app()
    assert again.eval("main", READ) == WRITTEN


def test_a_write_from_another_window_right_before_a_quit_outlives_a_restart(desktop, watcher, start_app):
    app = start_app()
    app.wait_ready("popover")
    write_then_quit(desktop, app, watcher, "ctrl+q",
                    lambda: app.eval("popover", "localStorage.setItem('quickAddProject', 'p-7')"))

    again = start_app()
    assert again.eval("main", "return localStorage.getItem('quickAddProject')") == "p-7"
