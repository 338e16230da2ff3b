"""The list's rows in the real program: a row dragged with the mouse through WebKitWebDriver's
input actions lands in its new place, and the store file keeps the order (every step waits on
the drag's own announcements); a long view opened from the sidebar paints the rows in view
first and draws the margin below them once that frame is out, keeping the rows it drew."""

import json

from harness import seed_store, stamp, store_file, todo, wait_for

ROWS = "[data-testid=todo-titles] [data-todo-id]"

# The live region keeps only the latest announcement: a recorder keeps every one.
LISTEN = """
    window.heard = [];
    new MutationObserver(() => {
      for (const el of document.querySelectorAll('[id^="DndLiveRegion"]')) {
        const text = el.textContent || '';
        if (text && window.heard[window.heard.length - 1] !== text) window.heard.push(text);
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });"""


def titles(app) -> list[str]:
    return app.eval("main", f"return [...document.querySelectorAll('{ROWS} .row-title')].map((el) => el.textContent)")


def heard(app, test) -> bool:
    return any(test(said) for said in app.eval("main", "return window.heard || []"))


def row(title: str) -> str:
    return f"{ROWS}[aria-label={json.dumps(title)}]"


def mouse(*steps) -> dict:
    return {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": list(steps)}


def stored_order(desktop) -> list[str]:
    todos = json.loads(store_file(desktop).read_text())["data"]["todos"]
    return [t["title"] for t in sorted(todos, key=lambda t: t["order"])]


def test_a_mouse_drag_reorders_the_rows_and_the_store_keeps_it(desktop, start_app):
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [
        todo("First", 0), todo("Second", 1), todo("Third", 2), todo("Fourth", 3)]}})
    app = start_app()
    wait_for(lambda: titles(app) == ["First", "Second", "Third", "Fourth"], what="the rows")
    app.eval("main", LISTEN)

    app.actions("main", mouse(
        {"type": "pointerMove", "origin": app.element_origin("main", row("First")), "x": 0, "y": 0},
        {"type": "pointerDown", "button": 0},
        *({"type": "pointerMove", "origin": "pointer", "x": 0, "y": 3, "duration": 20} for _ in range(4))))
    wait_for(lambda: heard(app, lambda s: s == "Picked up First." or s.startswith("First is over")),
             what="the drag to start")
    assert app.eval("main", "return document.documentElement.hasAttribute('data-dragging')")

    # Where Third stood when the drag began: an element origin would follow the row as the
    # list makes room, and walk the pointer back over Second.
    x, y = app.eval("main", f"const r = document.querySelector({json.dumps(row('Third'))}).getBoundingClientRect();"
                            " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]")
    app.actions("main", mouse(*({"type": "pointerMove", "origin": "viewport", "x": x, "y": y + dy, "duration": 40}
                                for dy in (-20, -10, 0, 2))))
    wait_for(lambda: app.eval("main", "return (window.heard || []).at(-1)") == "First is over Third.",
             what="the row over Third")
    app.actions("main", mouse({"type": "pointerUp", "button": 0}))
    wait_for(lambda: heard(app, lambda s: s == "First was dropped over Third."), what="the drop")

    wait_for(lambda: titles(app) == ["Second", "Third", "First", "Fourth"], what="the new order")
    wait_for(lambda: stored_order(desktop) == ["Second", "Third", "First", "Fourth"], what="the order saved")
    assert not app.eval("main", "return document.documentElement.hasAttribute('data-dragging')")


# At the frame after a click: the rows drawn, how many lie wholly below the list's scroll area,
# and a mark on each drawn row's element, to tell later whether it was drawn anew.
FIRST_FRAME = """
    window.firstFrame = null;
    window.addEventListener('click', () => requestAnimationFrame(() => {
      const area = document.querySelector('[data-testid=todo-titles]').closest('.root-list-area');
      const bottom = area.getBoundingClientRect().bottom;
      const rows = [...document.querySelectorAll(arguments[0])];
      rows.forEach((el) => { el.firstFrameMark = true; });
      window.firstFrame = { drawn: rows.length, below: rows.filter((el) => el.getBoundingClientRect().top >= bottom).length };
    }), { once: true });"""


def test_a_long_view_paints_its_rows_in_view_first_and_the_margin_after(desktop, start_app):
    errands = {"id": "7d2c4b8e-1f3a-4c5d-9e6f-0a1b2c3d4e5f", "name": "Errands", "color": "teal", "order": 0,
               "updatedAt": stamp(-60)}
    seed_store(desktop, {"data": {"version": 1, "projects": [errands], "todos": [
        todo(f"Errand {n}", n, projectId=errands["id"]) for n in range(60)]}})
    app = start_app()
    wait_for(lambda: len(titles(app)) > 0, what="the rows")
    app.eval("main", FIRST_FRAME, ROWS)
    app.click("main", "[data-project-id] button")

    wait_for(lambda: app.eval("main", "return window.firstFrame"), what="the first frame of the project")
    first = app.eval("main", "return window.firstFrame")
    assert first["drawn"] > 0 and first["below"] == 0, first
    below = f"""const bottom = document.querySelector('[data-testid=todo-titles]').closest('.root-list-area')
                  .getBoundingClientRect().bottom;
                return [...document.querySelectorAll('{ROWS}')].filter((el) => el.getBoundingClientRect().top >= bottom).length"""
    wait_for(lambda: app.eval("main", below) > 0, what="the margin below the view")
    assert app.eval("main", f"return [...document.querySelectorAll('{ROWS}')].filter((el) => el.firstFrameMark).length") \
        == first["drawn"]
