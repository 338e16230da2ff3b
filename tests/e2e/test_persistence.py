"""The task list document on disk, driven through the pages: the main window and Quick Add share
the store file, a chosen data folder is watched for outside edits, an unreadable stored copy is
kept aside, and a crash loses at most the last 300 ms."""

import json
import os
import signal
import time

import pytest

from harness import PATIENCE, X, Driver, seed_store, stamp, store_file, todo, wait_exit, wait_for

TITLES = "[data-testid=todo-titles] li"
ENTER = "\ue007"  # WebDriver's Enter key


def document(*todos) -> dict:
    return {"version": 1, "todos": list(todos), "projects": []}


def titles_of(doc) -> list[str]:
    return [t["title"] for t in doc["todos"] if not t.get("deleted")]


def stored_titles(desktop) -> list[str]:
    return titles_of(json.loads(store_file(desktop).read_text())["data"])


def shown(app, label) -> list[str]:
    # A main-window row shows its marks beside the title, which sits in .row-title.
    return app.eval(label, f"return [...document.querySelectorAll('{TITLES}')]"
                           ".map((li) => (li.querySelector('.row-title') || li).textContent)")


def wait_shown(app, label, title, timeout=PATIENCE):
    return wait_for(lambda: title in shown(app, label) and shown(app, label), timeout=timeout,
                    what=f"{title!r} in {label}")


def add(app, label, title):
    # The main window's composer opens on New to-do; Enter in either window's field adds.
    if label == "main":
        app.eval("main", "window.__quorbelRoot.ops.newTodo()")
    app.type_text(label, "[data-testid=todo-input]", title + ENTER)


@pytest.fixture
def started(start_app):
    """Starts the app and waits for the list in both windows."""
    def run() -> Driver:
        driver = start_app()
        for label in ("main", "popover"):
            driver.wait_ready(label)
            wait_for(lambda: driver.eval(label, "return document.querySelector('[data-state=ready]') !== null"),
                     what=f"the list in {label}")
        return driver
    return run


def test_each_window_sees_the_others_saves_through_the_store_file(desktop, started):
    app = started()
    # The first start stores the empty list before anything is shown.
    assert json.loads(store_file(desktop).read_text())["data"] == {"version": 1, "todos": [], "projects": []}

    add(app, "main", "Renew the passport")
    wait_shown(app, "popover", "Renew the passport")
    add(app, "popover", "Book the dentist")
    # A new to-do goes first, wherever it was added.
    assert wait_shown(app, "main", "Book the dentist") == ["Book the dentist", "Renew the passport"]
    assert shown(app, "popover") == ["Book the dentist", "Renew the passport"]
    wait_for(lambda: stored_titles(desktop) == ["Book the dentist", "Renew the passport"],
             what="both to-dos in the store file")


def write_in_place(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_by_rename(path, text):
    # What sync clients and editors do: a new file moved over the old one.
    tmp = path.with_name(path.name + ".sync-tmp")
    tmp.write_text(text)
    os.replace(tmp, path)


@pytest.mark.parametrize("write", [write_in_place, write_by_rename], ids=["in-place", "rename"])
def test_an_outside_edit_of_the_data_folder_file_reaches_both_pages(desktop, started, write):
    folder = desktop.home / "Sync" / "Lists"
    folder.mkdir(parents=True)
    data_file = folder / "quorbel.json"
    first = todo("Seeded in the folder", order=0)
    data_file.write_text(json.dumps(document(first)))
    # Trailing slashes name the same file.
    seed_store(desktop, {"storeDir": str(folder) + "//"})
    app = started()
    assert shown(app, "main") == ["Seeded in the folder"]

    write(data_file, json.dumps(document(todo("Edited outside", order=-1, updatedAt=stamp()), first)))
    for label in ("main", "popover"):
        assert wait_shown(app, label, "Edited outside") == ["Edited outside", "Seeded in the folder"]

    # The page's own saves go to the folder too, never to the store file's list.
    add(app, "main", "Added in the window")
    wait_for(lambda: titles_of(json.loads(data_file.read_text()))[0] == "Added in the window",
             what="the save in the folder")
    assert "data" not in json.loads(store_file(desktop).read_text())
    wait_shown(app, "popover", "Added in the window")


UNREADABLE = b'{"data": {"version": 1, "todos": [{"title": "Half \xc3\xa9crit'


def data_folder_file(desktop):
    target = desktop.home / "Sync" / "quorbel.json"
    target.parent.mkdir(parents=True)
    seed_store(desktop, {"storeDir": str(target.parent)})
    return target


def kept_aside(target):
    return sorted(p for p in target.parent.iterdir() if p.name.startswith("quorbel.json.unreadable-"))


@pytest.mark.parametrize("place", ["store file", "data folder"])
def test_an_unreadable_stored_list_is_kept_aside_byte_for_byte(desktop, started, place):
    if place == "store file":
        target = store_file(desktop)
        target.parent.mkdir(parents=True)
    else:
        target = data_folder_file(desktop)
    target.write_bytes(UNREADABLE)

    app = started()
    # Each window keeps what it could not read; both doing so in the same second keep one copy.
    wait_for(lambda: kept_aside(target), what="the unreadable copy kept aside")
    time.sleep(0.3)
    copies = kept_aside(target)
    assert [p.read_bytes() for p in copies] == [UNREADABLE] * len(copies)
    assert shown(app, "main") == []
    if place == "store file":
        assert "[quorbel] load failed" in app.app_log()
    else:
        # Nothing is written over it until the user changes the list.
        time.sleep(0.5)
        assert target.read_bytes() == UNREADABLE

    add(app, "main", "Start again")
    wait_for(lambda: "Start again" in target.read_text(errors="replace"), what="the next save")
    saved = json.loads(target.read_text())
    assert titles_of(saved["data"] if place == "store file" else saved) == ["Start again"]
    assert kept_aside(target) == copies and [p.read_bytes() for p in copies] == [UNREADABLE] * len(copies)


def test_a_data_folder_file_that_is_not_utf8_is_never_written_over(desktop, started):
    # Pages read files as text only, so such a file can't be copied exactly: it stays as it is.
    target = data_folder_file(desktop)
    target.write_bytes(b'{"version": 1, "todos": [{"title": "caf\xe9"')
    app = started()
    add(app, "main", "Kept in memory")
    wait_shown(app, "main", "Kept in memory")
    time.sleep(0.6)
    assert target.read_bytes() == b'{"version": 1, "todos": [{"title": "caf\xe9"'
    assert kept_aside(target) == []


def test_a_crash_within_300_ms_of_a_change_loses_at_most_that_change(desktop, started):
    app = started()
    add(app, "main", "Saved well before")
    wait_for(lambda: "Saved well before" in stored_titles(desktop), what="the first save")
    time.sleep(0.35)
    pid = app.app_pid()

    add(app, "main", "Maybe lost")
    changed = time.monotonic()
    os.kill(pid, signal.SIGKILL)
    assert time.monotonic() - changed < 0.3
    app.close()

    # Whole and readable: the file was never half written.
    assert stored_titles(desktop) in (["Saved well before"], ["Maybe lost", "Saved well before"])
    again = started()
    assert shown(again, "main") in (["Saved well before"], ["Maybe lost", "Saved well before"])
    assert "Saved well before" in stored_titles(desktop)


def test_quitting_right_after_a_change_keeps_it(desktop, started):
    app = started()
    x = X(desktop)
    pid = app.app_pid()
    x.take_focus(x.window("main", pid))
    add(app, "main", "Added just before quitting")
    # Ctrl+Q at once, well inside the 300 ms save delay: the exit path lets the page save first.
    x.key("ctrl+q")
    wait_exit(pid)
    app.close()
    assert "Added just before quitting" in stored_titles(desktop)
