"""The list's rows in the real program: a row dragged with the mouse through WebKitWebDriver's
input actions lands in its new place, and the store file keeps the order. Every step waits on
the drag's own announcements."""

import json

from harness import seed_store, store_file, todo, wait_for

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
