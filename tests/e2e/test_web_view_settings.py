"""How the web views map to the desktop: the pages' cookies outlive a restart, WebKit's own
context menu shows only inside editable fields, reduced motion follows the desktop's animation
setting, and the page's language follows the locale."""

import time

import pytest

from harness import X, wait_exit, wait_for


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


def cookies(app, label="main"):
    return app.eval(label, "return document.cookie")


def set_cookie(app, text, label="main"):
    return app.eval(label, "document.cookie = arguments[0]; return document.cookie", text)


def quit_with_ctrl_q(desktop, app):
    x = X(desktop)
    pid = app.app_pid()
    x.take_focus(x.window("main", pid))
    x.key("ctrl+q")
    wait_exit(pid)
    app.close()


# Each line sets one cookie and gives what document.cookie reads afterwards.
FUTURE = "Fri, 01 Jan 2100 00:00:00 GMT"
COOKIE_RULES = [
    ("sidebar_state=true; path=/; max-age=604800", "sidebar_state=true"),
    ("draft=1", "sidebar_state=true; draft=1"),
    # A new value keeps the cookie's place.
    ("sidebar_state=false; path=/; max-age=604800", "sidebar_state=false; draft=1"),
    # Set, then taken out by a max-age of 0.
    ("gone=1; max-age=60", "sidebar_state=false; draft=1; gone=1"),
    ("gone=; max-age=0", "sidebar_state=false; draft=1"),
    ("old=1; expires=Thu, 01 Jan 1970 00:00:00 GMT", "sidebar_state=false; draft=1"),
    # Max-Age wins over Expires.
    (f"late=1; expires={FUTURE}; max-age=0", "sidebar_state=false; draft=1"),
    # Kept, but not for this page's path.
    ("deep=1; path=/deep", "sidebar_state=false; draft=1"),
    # Script can't set an HttpOnly cookie, nor one for another site.
    ("secret=1; HttpOnly", "sidebar_state=false; draft=1"),
    ("other=1; domain=example.com", "sidebar_state=false; draft=1"),
]


def test_page_cookies_follow_the_cookie_rules_and_reach_every_window(start_app):
    app = start_app()
    assert cookies(app) == ""
    for text, expected in COOKIE_RULES:
        assert set_cookie(app, text) == expected, text
    app.wait_ready("popover")
    wait_for(lambda: cookies(app, "popover") == "sidebar_state=false; draft=1", what="the cookies in the popover")
    # A change made in another window reaches this one too.
    assert set_cookie(app, "sidebar_state=true; path=/; max-age=604800", "popover") == "sidebar_state=true; draft=1"
    wait_for(lambda: cookies(app) == "sidebar_state=true; draft=1", what="the popover's change in the main window")


def test_a_cookie_with_a_lifetime_outlives_a_restart_and_a_session_cookie_does_not(desktop, start_app):
    app = start_app()
    set_cookie(app, "draft=1")
    assert set_cookie(app, "sidebar_state=true; path=/; max-age=604800") == "draft=1; sidebar_state=true"
    quit_with_ctrl_q(desktop, app)
    # Kept in the app's own data folder.
    assert "sidebar_state" in (desktop.data_dir / "cookies.json").read_text()

    again = start_app()
    assert cookies(again) == "sidebar_state=true"
    again.wait_ready("popover")
    assert cookies(again, "popover") == "sidebar_state=true"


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


MOTION = """return [matchMedia('(prefers-reduced-motion: reduce)').matches,
                    matchMedia('(prefers-reduced-motion: no-preference)').matches]"""


@pytest.mark.parametrize("setting, reduced", [(None, False), ("false", True), ("true", False)],
                         ids=["unset", "animations-off", "animations-on"])
def test_reduced_motion_follows_the_desktop_animation_setting(desktop, start_app, setting, reduced):
    if setting is not None:
        # What GTK reads when no settings daemon runs, as under Xvfb.
        folder = desktop.home / ".config" / "gtk-3.0"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "settings.ini").write_text(f"[Settings]\ngtk-enable-animations={setting}\n")
    app = start_app()
    assert app.eval("main", MOTION) == [reduced, not reduced]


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
