"""The main window's frame in the real program: the sidebar's counts leave the backlog out, its
search filters the list and Escape clears it, a project entry opens that project's list, the
Sort menu's Title orders the Open tab and is kept for the next start, projects reorder by
dragging, a new project opens with its name in editing, and the project menu recolours and
deletes."""

from harness import seed_store, stamp, todo, wait_for

ROWS = "[data-testid=todo-titles] [data-todo-id] .row-title"
GARDEN = {"id": "4c1f7f3e-8f0e-4b6a-9d43-2f6f4f1b6a01", "name": "Garden", "color": "lime", "order": 0,
          "updatedAt": stamp(-60)}


def shown(app) -> list[str]:
    return app.eval("main", f"return [...document.querySelectorAll('{ROWS}')].map((el) => el.textContent)")


def badge(app, name: str):
    return app.eval("main", """
        const button = [...document.querySelectorAll('[data-slot=sidebar-menu-button]')]
          .find((b) => b.textContent.trim().startsWith(arguments[0]));
        const badge = button && button.parentElement.querySelector('[data-slot=sidebar-menu-badge]');
        return badge ? badge.textContent : null;""", name)


def press(app, key: str):
    app.switch("main")
    app._request("POST", app._s("/actions"), {"actions": [{"type": "key", "id": "kb", "actions": [
        {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})


def seed(desktop):
    seed_store(desktop, {"data": {"version": 1, "projects": [GARDEN], "todos": [
        todo("water the roses", 0, projectId=GARDEN["id"]),
        todo("Buy stamps", 1),
        todo("apply for the permit", 2, note="the contract for the shed"),
        todo("Someday: a pond", 3, projectId=GARDEN["id"], phase={"is": "backlog", "at": stamp(-30)}),
    ]}})


def test_counts_search_and_views(desktop, start_app):
    seed(desktop)
    app = start_app()
    wait_for(lambda: shown(app) == ["water the roses", "Buy stamps", "apply for the permit"], what="the Open tab")
    assert badge(app, "All tasks") == "3"
    assert badge(app, "No project") == "2"
    assert badge(app, "Garden") == "1"

    app.type_text("main", "[data-slot=sidebar-search] input", "contract")
    wait_for(lambda: shown(app) == ["apply for the permit"], what="the note's match")
    press(app, "\ue00c")  # Escape
    wait_for(lambda: len(shown(app)) == 3, what="the search cleared")
    assert app.eval("main", "return document.querySelector('[data-slot=sidebar-search] input').value") == ""

    app.click("main", "[data-project-id] button")
    wait_for(lambda: shown(app) == ["water the roses"], what="the project's list")
    assert app.eval("main", "return document.querySelector('[data-slot=list-header] h1').textContent") == "Garden"
    app.click("main", "[role=tab][data-tab=backlog]")  # the tab shows its count after the label
    wait_for(lambda: shown(app) == ["Someday: a pond"], what="the project's backlog")


def test_sort_by_title_is_kept(desktop, start_app):
    seed(desktop)
    app = start_app()
    wait_for(lambda: len(shown(app)) == 3, what="the Open tab")
    app.click("main", "[data-slot=list-controls] button", "Sort")
    app.click("main", "[role=menuitemradio]", "Title")
    wait_for(lambda: shown(app) == ["apply for the permit", "Buy stamps", "water the roses"], what="the title order")
    assert app.eval("main", "return localStorage.getItem('quorbel:sortBy')") == "title"
    app.reload("main")
    wait_for(lambda: shown(app) == ["apply for the permit", "Buy stamps", "water the roses"], what="the order after a reload")


def test_projects_reorder_by_dragging(desktop, start_app):
    harbour = {**GARDEN, "id": "9d2b0c4e-1a7f-4e55-8a0e-6c1d2f3b4a02", "name": "Harbour", "order": 1}
    seed_store(desktop, {"data": {"version": 1, "projects": [GARDEN, harbour], "todos": []}})
    app = start_app()
    names = "return [...document.querySelectorAll('[data-project-id]')].map((li) => li.textContent.trim())"
    wait_for(lambda: app.eval("main", names) == ["Garden", "Harbour"], what="the projects")
    garden = app.element("main", f"[data-project-id='{GARDEN['id']}'] button")
    target = app.element("main", f"[data-project-id='{harbour['id']}'] button")
    app._request("POST", app._s("/actions"), {"actions": [{"type": "pointer", "id": "mouse",
        "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "origin": {"element-6066-11e4-a52e-4f735466cecf": garden}, "x": 0, "y": 0},
            {"type": "pointerDown", "button": 0},
            {"type": "pointerMove", "origin": "pointer", "x": 0, "y": 6, "duration": 50},
            {"type": "pointerMove", "origin": {"element-6066-11e4-a52e-4f735466cecf": target}, "x": 0, "y": 4, "duration": 100},
            {"type": "pointerUp", "button": 0}]}]})
    wait_for(lambda: app.eval("main", names) == ["Harbour", "Garden"], what="the new order")
    # The click that ended the drag opened nothing.
    assert app.eval("main", "return document.querySelector('[data-slot=list-header] h1').textContent") == "All tasks"


def test_a_new_project_opens_with_its_name_in_editing(desktop, start_app):
    seed(desktop)
    app = start_app()
    wait_for(lambda: len(shown(app)) == 3, what="the Open tab")
    app.click("main", "[data-slot=sidebar-group-action]")
    field = "[data-slot=list-header] input[aria-label='Project name']"
    wait_for(lambda: app.eval("main", f"return document.activeElement === document.querySelector(\"{field}\")"),
             what="the name field focused")
    assert app.eval("main", "return window.getSelection().toString() || document.activeElement.value.substring("
                            "document.activeElement.selectionStart, document.activeElement.selectionEnd)") == "New project"
    # Typed as keys on the focused field (element typing would put the caret at the end first).
    for key in "Shed\ue007":  # then Enter
        press(app, key)
    names = "return [...document.querySelectorAll('[data-project-id] button > span:not([aria-hidden])')].map((span) => span.textContent)"
    wait_for(lambda: app.eval("main", names) == ["Garden", "Shed"], what="the renamed project in the sidebar")
    assert app.eval("main", "return document.querySelector('[data-slot=list-header] h1').textContent") == "Shed"


def test_project_actions_recolour_and_delete(desktop, start_app):
    seed(desktop)
    app = start_app()
    app.click("main", "[data-project-id] button")
    wait_for(lambda: shown(app) == ["water the roses"], what="the project's list")
    app.click("main", "[aria-label='Project actions']")
    app.click("main", "[data-slot=dropdown-menu-sub-trigger]", "Colour")
    app.click("main", ".ln-colour-picker button[aria-label=Teal]")
    ring = "return document.querySelector('[data-project-id] circle').getAttribute('stroke')"
    wait_for(lambda: app.eval("main", ring) == "var(--project-teal)", what="the new colour on the ring")

    app.click("main", "[aria-label='Project actions']")
    app.click("main", "[role=menuitem]", "Delete project…")
    wait_for(lambda: app.eval("main", "return document.body.innerText.includes('Delete Garden?')"), what="the confirmation")
    app.click("main", "[role=alertdialog] button", "Delete project")
    wait_for(lambda: app.eval("main", "return document.querySelectorAll('[data-project-id]').length") == 0,
             what="the project gone")
    assert app.eval("main", "return document.querySelector('[data-slot=list-header] h1').textContent") == "All tasks"
