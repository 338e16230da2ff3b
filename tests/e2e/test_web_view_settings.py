"""How the web views map to the desktop: WebKit's own context menu shows only inside editable
fields, and the page's language follows the locale."""

import time

import pytest

from harness import X, wait_for


def run_with(desktop, monkeypatch, **variables):
    """The app's environment with `variables` set (None takes one out)."""
    base = desktop.env

    def env(bus=True):
        merged = base(bus)
        for name, value in variables.items():
            if value is None:
                merged.pop(name, None)
            else:
                merged[name] = value
        return merged

    monkeypatch.setattr(desktop, "env", env)


def popup_menus(x, pid) -> list[int]:
    """The app's mapped pop-up menu windows."""
    found = x.xdotool("search", "--onlyvisible", "--pid", str(pid), "--name", "", check=False).split()
    return [int(w) for w in found
            if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in x.run("xprop", "-id", w, "_NET_WM_WINDOW_TYPE", check=False)]


# A plain block and a text field of the test's own, over whatever the page shows.
TARGETS = """
    for (const [id, tag, top] of [['plain', 'div', 200], ['field', 'input', 300]]) {
      const el = document.createElement(tag);
      el.id = 'menu-target-' + id;
      el.style.cssText = `position:fixed;left:40px;top:${top}px;width:200px;height:40px;z-index:2147483647;background:#ccc`;
      document.body.appendChild(el);
    }
    window.__contextMenus = 0;
    window.addEventListener('contextmenu', () => window.__contextMenus++, true);
    return true;"""


def right_click(app, x, window, css):
    r = app.eval("main", "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                         "return [r.left + r.width / 2, r.top + r.height / 2]", css)
    x.move_pointer(window.x + int(r[0]), window.y + int(r[1]))
    x.xdotool("click", "3")


def test_webkit_menu_shows_only_in_an_editable_field(desktop, start_app):
    app = start_app()
    x = X(desktop)
    pid = app.app_pid()
    window = x.wait_mapped(x.window("main", pid))
    app.eval("main", TARGETS)

    right_click(app, x, window, "#menu-target-plain")
    # The page heard the click; no menu of WebKit's follows it.
    wait_for(lambda: app.eval("main", "return window.__contextMenus") == 1, what="the page's contextmenu event")
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline:
        assert popup_menus(x, pid) == []
        time.sleep(0.1)

    right_click(app, x, window, "#menu-target-field")
    menu = wait_for(lambda: popup_menus(x, pid), what="WebKit's menu over the text field")
    assert len(menu) == 1
    x.key("Escape")
    wait_for(lambda: popup_menus(x, pid) == [], what="the menu to close")


LANGUAGE = """return [navigator.language, navigator.languages, Intl.DateTimeFormat().resolvedOptions().locale]"""


@pytest.mark.parametrize("variables, tag", [
    ({"LANG": "de_DE.UTF-8", "LC_ALL": None, "LC_TIME": None}, "de-DE"),
    ({"LANG": "de_DE.UTF-8", "LC_ALL": "C", "LC_TIME": None}, "en-US"),
    ({"LANG": "de_DE.UTF-8", "LC_ALL": None, "LC_TIME": "pt_BR.UTF-8"}, "pt-BR"),
], ids=["lang", "lc-all-c", "lc-time"])
def test_the_page_language_follows_the_locale(desktop, start_app, monkeypatch, variables, tag):
    run_with(desktop, monkeypatch, **variables)
    app = start_app()
    for label in ("main", "popover"):
        app.wait_ready(label)
        assert app.eval(label, LANGUAGE) == [tag, [tag], tag], label
