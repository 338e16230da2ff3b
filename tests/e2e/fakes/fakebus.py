"""What the D-Bus fakes share: the connection, their objects, their names and the main loop."""

import signal
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def connect(address=None):
    """The bus at `address`, or the session bus of DBUS_SESSION_BUS_ADDRESS."""
    if not address:
        return Gio.bus_get_sync(Gio.BusType.SESSION, None)
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def serve(bus, names, objects):
    """Registers `objects` ((path, interface XML, on_call, on_get_property) each), owns `names`,
    prints "ready" once all of them are owned and runs until SIGTERM or SIGINT. Losing a name
    ends the program."""
    for path, xml, on_call, on_get_property in objects:
        bus.register_object(path, Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], on_call, on_get_property, None)

    loop = GLib.MainLoop()
    owned = set()

    def acquired(_conn, name):
        owned.add(name)
        if len(owned) == len(names):
            print("ready", flush=True)

    def lost(_conn, name):
        print(f"couldn't own {name}", file=sys.stderr, flush=True)
        loop.quit()

    for name in names:
        Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, acquired, lost)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, loop.quit)
    loop.run()
