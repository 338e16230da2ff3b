"""The main window's root in the real program: it boots into the stored list, offers the sample
list on an empty store, follows a project deleted from the Quick Add window, and moves the list
to a chosen data folder and back."""

import json
from pathlib import Path

from harness import PATIENCE, X, seed_store, stamp, store_file, todo, wait_for

ROWS = "[data-testid=todo-titles] [data-todo-id]"


def shown(app) -> list[str]:
    # A row shows its marks beside the title; the title is its .row-title.
    return app.eval("main", f"return [...document.querySelectorAll('{ROWS} .row-title')].map((el) => el.textContent)")


def ready(app):
    wait_for(lambda: app.eval("main", "return !!document.querySelector('[data-slot=app-shell][data-state=ready]')"),
             what="the main window's root")


def root_state(app, key):
    return app.eval("main", f"return window.__quorbelRoot && window.__quorbelRoot.state[{json.dumps(key)}]")


def stored(desktop) -> dict:
    return json.loads(store_file(desktop).read_text())


PROJECT = {"id": "4c1f7f3e-8f0e-4b6a-9d43-2f6f4f1b6a01", "name": "Garden", "color": "lime", "order": 0,
           "updatedAt": stamp(-60)}


def add_in_composer(app, title):
    """Opens the composer as New to-do does and adds the title with Enter."""
    app.eval("main", "window.__quorbelRoot.ops.newTodo()")
    app.type_text("main", "[data-testid=todo-input]", title + "\ue007")


def test_boots_into_the_stored_list(desktop, start_app):
    seed_store(desktop, {"data": {"version": 1, "projects": [PROJECT], "todos": [
        todo("Prune the roses", 1, projectId=PROJECT["id"]),
        todo("Renew the passport", 0),
        todo("Old one", 2, done=True, completedAt=stamp(-30)),
    ]}})
    app = start_app()
    ready(app)
    wait_for(lambda: shown(app) == ["Renew the passport", "Prune the roses"], what="the open to-dos in order")


def test_without_compositing_the_page_has_no_view_transitions_and_changes_still_land(app):
    # This WebKit hangs a page at its first view transition when it paints without compositing,
    # as the test build does; the shell turns them off there.
    ready(app)
    assert app.eval("main", "return typeof document.startViewTransition") == "undefined"
    add_in_composer(app, "Renew the passport")
    wait_for(lambda: shown(app) == ["Renew the passport"], what="the new to-do")


def test_an_empty_store_offers_the_sample_list_which_loads_when_chosen(desktop, app):
    ready(app)
    wait_for(lambda: app.eval("main", "return document.body.innerText.includes('No to-dos yet')"),
             what="the empty list")
    app.click("main", "[data-testid=list-empty] button", "Or load the sample list")
    wait_for(lambda: len(shown(app)) > 5, what="the sample's to-dos")
    # Saved like any change: the sample's 29 to-dos reach the store file.
    wait_for(lambda: len(stored(desktop)["data"]["todos"]) == 29, what="the sample in the store file")


def test_a_project_deleted_in_quick_add_takes_the_view_back_to_all_tasks(desktop, start_app):
    seed_store(desktop, {"data": {"version": 1, "projects": [PROJECT], "todos": [
        todo("Prune the roses", 0, projectId=PROJECT["id"]), todo("Renew the passport", 1)]}})
    app = start_app()
    ready(app)
    app.eval("main", f"window.__quorbelRoot.ops.chooseView({json.dumps(PROJECT['id'])})")
    wait_for(lambda: shown(app) == ["Prune the roses"], what="the project's view")
    assert root_state(app, "view") == PROJECT["id"]

    # Quick Add writes the list with the project deleted, as its own save would.
    app.wait_ready("popover")
    rid = app.invoke("popover", "plugin:store|load", {"path": "quorbel.json", "options": {"autoSave": False}})["rid"]
    doc = app.invoke("popover", "plugin:store|get", {"rid": rid, "key": "data"})["value"]
    doc["projects"][0].update(deleted=True, updatedAt=stamp())
    app.invoke("popover", "plugin:store|set", {"rid": rid, "key": "data", "value": doc})
    app.invoke("popover", "plugin:store|save", {"rid": rid})

    wait_for(lambda: root_state(app, "view") == "__all", what="the view back on all tasks")
    wait_for(lambda: sorted(shown(app)) == ["Prune the roses", "Renew the passport"], what="every open to-do")


def pick_folder_in_dialog(desktop, folder: Path):
    x = X(desktop)
    wid = x.window("Where should Quorbel keep its data?")
    x.wait_mapped(wid)
    x.xdotool("windowfocus", "--sync", str(wid), check=False)
    # The location field takes a typed path; Enter chooses the folder it names.
    x.xdotool("key", "--window", str(wid), "ctrl+l")
    x.xdotool("type", "--window", str(wid), "--delay", "20", f"{folder}/")
    x.xdotool("key", "--window", str(wid), "Return")


def test_the_data_folder_can_be_chosen_and_reset(desktop, start_app, tmp_path):
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [todo("Renew the passport", 0)]}})
    folder = Path(desktop.home) / "Synced"
    folder.mkdir()
    app = start_app()
    ready(app)

    app.eval("main", "window.__quorbelRoot.dataFolder.choose()")
    pick_folder_in_dialog(desktop, folder)
    moved = folder / "quorbel.json"
    wait_for(moved.exists, what="the list written into the chosen folder")
    assert [t["title"] for t in json.loads(moved.read_text())["todos"]] == ["Renew the passport"]
    wait_for(lambda: stored(desktop).get("storeDir") == str(folder), what="the folder remembered")
    wait_for(lambda: app.eval("main", "return window.__quorbelRoot.dataFolder.folder") == str(folder),
             what="the folder shown")

    # Changes now land in the folder's file.
    add_in_composer(app, "Water the plants")
    wait_for(lambda: "Water the plants" in moved.read_text(), timeout=PATIENCE, what="the change in the folder")

    app.eval("main", "window.__quorbelRoot.dataFolder.reset()")
    wait_for(lambda: stored(desktop).get("storeDir") is None, what="the folder forgotten")
    wait_for(lambda: [t["title"] for t in stored(desktop)["data"]["todos"] if not t.get("deleted")]
             == ["Water the plants", "Renew the passport"], what="the list back in the store file")
    wait_for(lambda: app.eval("main", "return window.__quorbelRoot.dataFolder.folder") is None,
             what="no folder shown")
