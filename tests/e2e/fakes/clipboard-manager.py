"""A clipboard manager for the tests' X display, as desktop ones do it: it owns CLIPBOARD_MANAGER,
and when a program asks it to SAVE_TARGETS (as GTK does on quit for clipboards marked storable)
it takes the clipboard's PNG and serves it as the clipboard's owner from then on. Prints "ready"
once it owns the selection, then "stored <bytes>" each time it has taken a picture over.

Usage: clipboard-manager.py            (runs until SIGTERM)
       clipboard-manager.py read OUT   (writes the clipboard's image/png to OUT, exits 1 if none)"""

import signal
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402

PNG = Gdk.Atom.intern("image/png", False)


def read(out: str) -> int:
    data = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_contents(PNG)
    raw = data.get_data() if data else None
    if not raw:
        return 1
    with open(out, "wb") as f:
        f.write(raw)
    return 0


def manage() -> int:
    manager = Gdk.Atom.intern("CLIPBOARD_MANAGER", False)
    save = Gdk.Atom.intern("SAVE_TARGETS", False)
    window = Gtk.Invisible()
    window.realize()
    kept = []

    def on_request(widget, event):
        # GTK answers SAVE_TARGETS itself (an empty reply) and never asks a handler for it: the
        # picture is taken here, before that answer goes out. The program waits in a loop of
        # its own for the answer, so it still serves its clipboard meanwhile.
        if event.target != save:
            return False
        data = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_contents(PNG)
        raw = data.get_data() if data else None
        if raw:
            loader = GdkPixbuf.PixbufLoader.new_with_type("png")
            loader.write(raw)
            loader.close()
            kept[:] = [loader.get_pixbuf()]
            GLib.idle_add(own_clipboard)
            print(f"stored {len(raw)}", flush=True)
        return False

    def own_clipboard():
        Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_image(kept[0])
        return False

    window.connect("selection-request-event", on_request)
    Gtk.selection_add_target(window, manager, save, 0)
    if not Gtk.selection_owner_set(window, manager, Gdk.CURRENT_TIME):
        return 1
    print("ready", flush=True)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(read(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[1] == "read" else manage())
