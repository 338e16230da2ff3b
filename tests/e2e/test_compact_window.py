"""The compact window under a real window manager (Xvfb alone has none, and grants every size):
choosing Compact makes the main window 455 x 340 and keeps it on top, leaving compact gives the
remembered size back, and a user's resize of the compact window past 580 px switches to auto."""

import os
import shutil
import subprocess

import pytest

from harness import X, stop, wait_for

MODE_KEY = "quorbel:density"


def ensure_openbox() -> str:
    found = shutil.which("openbox")
    if found:
        return found
    if os.geteuid() != 0:
        pytest.skip("openbox is not installed and installing it needs root")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", "openbox"],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    return shutil.which("openbox") or pytest.fail("openbox did not install")


def root_property(desktop, name: str) -> str:
    return subprocess.run(["xprop", "-root", name], env=desktop.env(), capture_output=True, text=True).stdout


@pytest.fixture
def window_manager(desktop):
    binary = ensure_openbox()
    proc = desktop.spawn([binary, "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: "window id" in root_property(desktop, "_NET_SUPPORTING_WM_CHECK"), what="openbox")
    yield proc
    stop(proc)


def x(desktop, *args) -> str:
    return subprocess.run(["xdotool", *args], env=desktop.env(), capture_output=True, text=True).stdout.strip()


def main_window_id(desktop, app) -> str:
    title = app.invoke("main", "plugin:window|title", {"label": "main"})
    pid = app.app_pid()

    def find():
        for wid in x(desktop, "search", "--pid", str(pid), "--name", ".*").split():
            if x(desktop, "getwindowname", wid) == title:
                return wid
        return None

    return wait_for(find, what="the main window's X window")


def maximise(desktop, wid: str):
    """Asks the window manager to maximise the window, as its title bar's button would."""
    # 1: add the states; the last 1: asked by an application.
    X(desktop).send_client_message(int(wid), "_NET_WM_STATE",
                                   [1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", 1],
                                   to_root=True)


def on_top(desktop, wid: str) -> bool:
    state = subprocess.run(["xprop", "-id", wid, "_NET_WM_STATE"], env=desktop.env(), capture_output=True, text=True)
    return "_NET_WM_STATE_ABOVE" in state.stdout


def inner(app) -> tuple[int, int]:
    return tuple(app.eval("main", "return [window.innerWidth, window.innerHeight]"))


def mode(app):
    return app.eval("main", f"return localStorage.getItem({MODE_KEY!r})")


def density(app):
    return app.eval("main", "return document.documentElement.getAttribute('data-density')")


def press_ctrl_alt_c(app):
    app.switch("main")
    keys = [{"type": "keyDown", "value": "\ue009"}, {"type": "keyDown", "value": "\ue00a"},
            {"type": "keyDown", "value": "c"}, {"type": "keyUp", "value": "c"},
            {"type": "keyUp", "value": "\ue00a"}, {"type": "keyUp", "value": "\ue009"}]
    app._request("POST", app._s("/actions"), {"actions": [{"type": "key", "id": "keyboard", "actions": keys}]})
    app._request("DELETE", app._s("/actions"))


def choose_compact_in_the_quick_panel(app):
    app.click("main", "[data-slot=sidebar-footer] button[aria-haspopup=dialog]")
    app.click("main", "[data-slot=quick-panel] [role=radio][data-value=compact]")


def ready(app):
    wait_for(lambda: app.eval("main", "return !!document.querySelector('[data-slot=app-shell][data-state=ready]')"),
             what="the main window's root")


def test_compact_floats_small_and_gives_the_size_back(desktop, window_manager, start_app):
    app = start_app()
    ready(app)
    wid = main_window_id(desktop, app)
    app.invoke("main", "plugin:window|set_size", {"label": "main", "width": 900, "height": 760})
    wait_for(lambda: inner(app) == (900, 760), what="the starting size")
    assert not on_top(desktop, wid)

    choose_compact_in_the_quick_panel(app)
    wait_for(lambda: inner(app) == (455, 340), what="the compact size")
    wait_for(lambda: on_top(desktop, wid), what="the window kept on top")
    assert mode(app) == "compact"
    assert density(app) == "compact"

    press_ctrl_alt_c(app)
    wait_for(lambda: inner(app) == (900, 760), what="the remembered size back")
    wait_for(lambda: not on_top(desktop, wid), what="the window no longer on top")
    assert mode(app) == "comfortable"
    assert density(app) == "comfortable"


def test_a_maximised_window_still_becomes_compact(desktop, window_manager, start_app):
    app = start_app()
    ready(app)
    wid = main_window_id(desktop, app)
    maximise(desktop, wid)
    wait_for(lambda: inner(app)[1] > 760, what="the maximised window")

    press_ctrl_alt_c(app)
    wait_for(lambda: inner(app) == (455, 340), what="the compact size")
    # The size the window manager granted is the page's own: nothing switches back.
    assert mode(app) == "compact"


def test_a_user_resize_past_580_px_switches_to_auto(desktop, window_manager, start_app):
    app = start_app()
    ready(app)
    wid = main_window_id(desktop, app)
    press_ctrl_alt_c(app)
    wait_for(lambda: inner(app) == (455, 340), what="the compact size")
    wait_for(lambda: on_top(desktop, wid), what="the window kept on top")

    # Another client's resize, as a drag of the window's edge would be.
    x(desktop, "windowsize", wid, "455", "700")
    wait_for(lambda: inner(app)[1] > 580, what="the taller window")
    wait_for(lambda: mode(app) is None, what="the mode back to auto")
    wait_for(lambda: not on_top(desktop, wid), what="the window no longer on top")
    wait_for(lambda: density(app) == "comfortable", what="auto picking the regular density")
