#!/usr/bin/python3
"""A stand-in file manager's drag source for tests: a small window at X Y on the display in
DISPLAY that offers one file as text/uri-list, the way a file manager offers a dragged file.

Usage: drag-source.py FILE X Y. Prints "ready" once the window is on the screen. Stop it with
SIGTERM."""

import signal
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def main():
    path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    uri = Gio.File.new_for_path(path).get_uri()
    window = Gtk.Window(title="Drag source")
    window.set_decorated(False)
    window.set_default_size(80, 80)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="file"))
    actions = Gdk.DragAction.COPY | Gdk.DragAction.MOVE | Gdk.DragAction.LINK
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], actions)
    box.connect("drag-data-get", lambda _w, _ctx, data, _info, _time: data.set_uris([uri]))
    window.add(box)

    def shown(*_):
        print("ready", flush=True)
        return False

    window.connect("map-event", shown)
    window.show_all()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    main()
