"""The tray item and its menu, the Quick Add popover's toggling (icon click and Control+Alt+Space),
and the window rules: closing the main window only hides it, the popover hides when it loses focus,
and "Quit Quorbel" ends the process cleanly."""

import subprocess

import pytest

from harness import PATIENCE, SHIPPED_APP, Program, SniWatcher, X, launch_app, wait_for

SCREEN = (1440, 900)
POPOVER = (340, 460)


@pytest.fixture
def x(desktop):
    xs = X(desktop)
    # A user clicks the icon on the panel, not where the popover then opens: keep the pointer off
    # every place the popover is put here (the last test covers the other case).
    xs.move_pointer(SCREEN[0] - 1, SCREEN[1] - 1)
    return xs


@pytest.fixture
def tray_app(watcher, app):
    """The app started while a tray host is on the bus."""
    return app


def bus_names(desktop) -> str:
    return subprocess.run(
        ["gdbus", "call", "--address", desktop.bus_address, "--dest", "org.freedesktop.DBus",
         "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames"],
        capture_output=True, text=True, timeout=PATIENCE, check=True).stdout


def assert_near(window, x, y, slack=2):
    assert abs(window.x - x) <= slack and abs(window.y - y) <= slack, window


def assert_on_screen(window):
    assert 0 <= window.x and window.x + window.width <= SCREEN[0], window
    assert 0 <= window.y and window.y + window.height <= SCREEN[1], window


def page_visibility(app, label):
    return app.eval(label, "return document.visibilityState")


def test_the_item_registers_as_quorbel_with_open_and_quit_in_its_menu(watcher, tray_app):
    item = watcher.wait_item()
    props = watcher.properties(item)
    assert props["Id"] == "quorbel"
    assert props["Status"] == "Active"
    assert props["ItemIsMenu"] is False  # a left click is ours, not the menu's
    assert [44, 44] in [pixmap[:2] for pixmap in props["IconPixmap"]]

    menu = watcher.menu(item)
    assert [entry.get("label") or entry.get("type") for entry in menu] == ["Open Quorbel", "separator", "Quit Quorbel"]
    assert all(entry.get("enabled", True) for entry in menu)
    assert menu[2].get("shortcut") == [["Control", "q"]]
    assert "shortcut" not in menu[0]

    # The pages find the icon by that id.
    assert tray_app.invoke("main", "plugin:tray|get_by_id", {"id": "quorbel"}) == "quorbel"
    assert tray_app.invoke("main", "plugin:tray|get_by_id", {"id": "other"}) is None


def test_an_icon_click_toggles_the_popover_under_the_click_kept_on_screen(watcher, tray_app, x):
    item = watcher.wait_item()
    pid = tray_app.app_pid()
    popover = x.window("popover", pid)
    tray_app.wait_ready("popover")
    assert not x.mapped(popover)
    assert page_visibility(tray_app, "popover") == "hidden"

    width, height = POPOVER
    # click point -> top-left corner: centred under the point, top edge at the point, kept on the screen;
    # a click at the bottom of the screen (a bottom panel) opens it above the point.
    cases = [
        ((700, 0), (700 - width // 2, 0)),
        ((1436, 3), (SCREEN[0] - width, 3)),
        ((4, 10), (0, 10)),
        ((700, 899), (700 - width // 2, 899 - height)),
    ]
    for (cx, cy), (ex, ey) in cases:
        watcher.activate(item, cx, cy)
        shown = x.wait_mapped(popover)
        assert_near(shown, ex, ey)
        assert_on_screen(shown)
        assert (shown.width, shown.height) == POPOVER
        wait_for(lambda: x.focused() == popover, what="the popover to have the focus")
        assert x.stays(popover, True)

        watcher.activate(item, cx, cy)
        x.wait_mapped(popover, False)
        assert x.stays(popover, False)

    # The page sees it too.
    watcher.activate(item, 700, 0)
    wait_for(lambda: page_visibility(tray_app, "popover") == "visible", what="the popover page visible")
    watcher.activate(item, 700, 0)
    wait_for(lambda: page_visibility(tray_app, "popover") == "hidden", what="the popover page hidden")

    # Only the left click toggles, but every click tells where the icon is: the shortcut then
    # opens the popover under the last one.
    watcher.secondary_activate(item, 300, 0)
    assert x.stays(popover, False)
    x.key("ctrl+alt+space")
    assert_near(x.wait_mapped(popover), 300 - width // 2, 0)


def test_the_shortcut_press_toggles_the_popover_and_the_release_does_nothing(app, x):
    popover = x.window("popover", app.app_pid())
    app.wait_ready("popover")
    assert not x.mapped(popover)

    # Held down: shown once (key repeat does not toggle it back); let go: nothing changes.
    x.xdotool("keydown", "ctrl+alt+space")
    shown = x.wait_mapped(popover)
    assert x.stays(popover, True)
    x.xdotool("keyup", "ctrl+alt+space")
    assert x.stays(popover, True)
    # No icon click has placed it yet: it opens where it was configured, on the screen.
    assert_on_screen(shown)

    x.key("ctrl+alt+space")
    x.wait_mapped(popover, False)
    assert x.stays(popover, False)

    # Twice in a row: shown, then hidden.
    x.key("ctrl+alt+space")
    x.wait_mapped(popover)
    wait_for(lambda: x.focused() == popover, what="the popover to have the focus")
    x.key("ctrl+alt+space")
    x.wait_mapped(popover, False)

    # Near misses are not the shortcut.
    for keys in ("ctrl+space", "alt+space", "ctrl+alt+shift+space"):
        x.key(keys)
        assert x.stays(popover, False, 0.3), keys


@pytest.mark.parametrize("how", ["menu", "ctrl+q"])
def test_quit_ends_the_process_with_status_0(desktop, watcher, x, how):
    program = launch_app(desktop, SHIPPED_APP)
    try:
        item = watcher.wait_item(timeout=2 * PATIENCE)
        if how == "menu":
            assert watcher.click_menu(item, "Quit Quorbel")
        else:
            main = x.window("main", program.pid)
            x.wait_mapped(main)
            x.take_focus(main)
            x.key("ctrl+q")
        assert program.exit_status() == 0, program.log()
        wait_for(lambda: item not in watcher.items(), what="the item to leave the tray")
    finally:
        program.stop()


def test_closing_the_main_window_hides_it_and_open_brings_the_same_one_back(watcher, tray_app, x):
    item = watcher.wait_item()
    pid = tray_app.app_pid()
    main = x.window("main", pid)
    x.wait_mapped(main)
    tray_app.eval("main", "window.__kept = 'same page'; return true")

    x.close(main)
    x.wait_mapped(main, False)
    assert x.stays(main, False)
    # Still running, still in the tray, still answering.
    assert tray_app.app_pid() == pid
    assert item in watcher.items()
    assert watcher.properties(item)["Id"] == "quorbel"
    assert tray_app.invoke("popover", "toast_glass") is False

    assert watcher.click_menu(item, "Open Quorbel")
    x.wait_mapped(main)
    wait_for(lambda: x.focused() == main, what="the main window to have the focus")
    assert tray_app.eval("main", "return window.__kept") == "same page"

    # A second close and open behave the same.
    x.close(main)
    x.wait_mapped(main, False)
    assert watcher.click_menu(item, "Open Quorbel")
    x.wait_mapped(main)


def test_starts_without_tray_host_notifications_or_keyring_and_registers_when_a_host_appears(desktop, x, start_app):
    names = bus_names(desktop)
    for absent in ("org.kde.StatusNotifierWatcher", "org.freedesktop.Notifications", "org.freedesktop.secrets"):
        assert absent not in names

    driver = start_app()
    driver.wait_ready("popover")
    assert driver.invoke("main", "toast_glass") is False
    assert driver.invoke("popover", "toast_glass") is False
    # The shortcut does not need a tray host.
    pid = driver.app_pid()
    popover = x.window("popover", pid)
    x.key("ctrl+alt+space")
    x.wait_mapped(popover)
    x.focus(x.window("main", pid))
    x.wait_mapped(popover, False)

    first = SniWatcher(desktop)
    item = first.wait_item()
    assert first.properties(item)["Id"] == "quorbel"
    first.activate(item, 700, 0)
    assert_near(x.wait_mapped(popover), 700 - POPOVER[0] // 2, 0)
    first.activate(item, 700, 0)
    x.wait_mapped(popover, False)

    # The host goes away and a new one starts: the item registers again.
    first.stop()
    second = SniWatcher(desktop)  # ends with the desktop
    assert second.wait_item() == item
    assert second.menu(item)[0]["label"] == "Open Quorbel"
    second.stop()
    assert "[quorbel] setting up the application failed" not in driver.app_log()


@pytest.mark.parametrize("target", ["main window", "another program"])
def test_the_popover_hides_when_it_loses_the_focus(desktop, app, x, target):
    pid = app.app_pid()
    popover = x.window("popover", pid)
    if target == "main window":
        other = x.window("main", pid)
    else:
        Program(desktop, ["xmessage", "-geometry", "+900+600", "another program"], name="xmessage")  # ends with the desktop
        other = x.window("xmessage")
        x.wait_mapped(other)

    app.wait_ready("popover")
    x.key("ctrl+alt+space")
    x.wait_mapped(popover)
    wait_for(lambda: x.focused() == popover, what="the popover to have the focus")
    assert x.stays(popover, True)  # having the focus keeps it up

    x.focus(other)
    x.wait_mapped(popover, False)
    assert x.stays(popover, False)


def test_the_popover_stays_up_when_it_opens_under_the_pointer_with_the_focus_on_the_desktop(app, x):
    # Without a window manager (or with one that leaves the focus on the root window) the window
    # under the pointer holds the keyboard until the popover takes the focus for itself.
    popover = x.window("popover", app.app_pid())
    app.wait_ready("popover")
    x.key("ctrl+alt+space")
    shown = x.wait_mapped(popover)
    x.key("ctrl+alt+space")
    x.wait_mapped(popover, False)
    wait_for(lambda: x.focused() != popover, what="the focus to leave the popover")
    x.move_pointer(shown.x + shown.width // 2, shown.y + shown.height // 2)

    x.key("ctrl+alt+space")
    x.wait_mapped(popover)
    assert x.stays(popover, True)
