#!/usr/bin/python3
"""A fake StatusNotifierWatcher for tests, on the bus in DBUS_SESSION_BUS_ADDRESS (or --address).

It owns org.kde.StatusNotifierWatcher, records every RegisterStatusNotifierItem, and offers a
control object for tests (service com.quorbel.Test.SniWatcher, path /Control, same interface):
  Items() -> as                      registered items as "busname/objectpath"
  Properties(s item) -> s            the item's properties as JSON (pixmaps as [w, h, base64])
  Layout(s item) -> s                the item's menu (com.canonical.dbusmenu GetLayout) as JSON:
                                     {"id", "props", "children"}
  Activate(s item, i x, i y)         calls the item's Activate
  SecondaryActivate(s item, i x, i y)
  ClickMenu(s item, s label) -> b    sends Event "clicked" to the menu entry with that label
  Signals(s item) -> as              names of the signals the item has sent, in order
Prints "ready" on standard output once both names are owned. Stop it with SIGTERM.
"""

import argparse
import base64
import json

import fakebus
from fakebus import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
CONTROL = "com.quorbel.Test.SniWatcher"

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""

CONTROL_XML = """
<node>
  <interface name="com.quorbel.Test.SniWatcher">
    <method name="Items"><arg type="as" direction="out"/></method>
    <method name="Properties"><arg name="item" type="s" direction="in"/><arg type="s" direction="out"/></method>
    <method name="Layout"><arg name="item" type="s" direction="in"/><arg type="s" direction="out"/></method>
    <method name="Activate"><arg name="item" type="s" direction="in"/><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="item" type="s" direction="in"/><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ClickMenu"><arg name="item" type="s" direction="in"/><arg name="label" type="s" direction="in"/><arg type="b" direction="out"/></method>
    <method name="Signals"><arg name="item" type="s" direction="in"/><arg type="as" direction="out"/></method>
  </interface>
</node>"""


def plain(value):
    """A GVariant unpacked into JSON-friendly values; byte arrays become base64."""
    if isinstance(value, GLib.Variant):
        if value.get_type_string() == "ay":
            return base64.b64encode(bytes(value.unpack())).decode()
        if value.get_type_string() == "a(iiay)":
            return [[w, h, base64.b64encode(bytes(data)).decode()] for w, h, data in value.unpack()]
        if value.get_type_string() == "(sa(iiay)ss)":
            name, pixmaps, title, text = value.unpack()
            return [name, [[w, h, len(d)] for w, h, d in pixmaps], title, text]
        return plain(value.unpack())
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    return value


class Watcher:
    def __init__(self, bus):
        self.bus = bus
        self.items = []  # "busname/path"
        self.signals = {}  # item -> [signal names]
        self.watches = {}

    # -- the watcher --
    def on_watcher_call(self, conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            if service.startswith("/"):
                name, obj = sender, service
            else:
                name, obj = service, "/StatusNotifierItem"
            item = name + obj
            if item not in self.items:
                self.items.append(item)
                self.signals[item] = []
                self.bus.signal_subscribe(name, "org.kde.StatusNotifierItem", None, obj, None,
                                          Gio.DBusSignalFlags.NONE, self.on_item_signal, item)
                self.watches[item] = Gio.bus_watch_name_on_connection(
                    self.bus, name, Gio.BusNameWatcherFlags.NONE, None, self.on_item_vanished(item))
                self.bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER,
                                     "StatusNotifierItemRegistered", GLib.Variant("(s)", (item,)))
            invocation.return_value(None)
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_watcher_property(self, conn, sender, path, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", self.items)
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if prop == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def on_item_signal(self, conn, sender, path, iface, name, params, item):
        self.signals.setdefault(item, []).append(name)

    def on_item_vanished(self, item):
        def vanished(conn, name):
            if item in self.items:
                self.items.remove(item)
                self.bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER,
                                     "StatusNotifierItemUnregistered", GLib.Variant("(s)", (item,)))
        return vanished

    # -- helpers that talk to an item --
    @staticmethod
    def split(item):
        slash = item.index("/")
        return item[:slash], item[slash:]

    def call(self, name, path, iface, method, args, reply=None):
        result = self.bus.call_sync(name, path, iface, method, args,
                                    GLib.VariantType(reply) if reply else None,
                                    Gio.DBusCallFlags.NONE, 5000, None)
        return result.unpack() if result is not None else None

    def properties(self, item):
        name, path = self.split(item)
        result = self.bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "GetAll",
                                    GLib.Variant("(s)", ("org.kde.StatusNotifierItem",)),
                                    GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 5000, None)
        props = result.get_child_value(0)
        out = {}
        for i in range(props.n_children()):
            entry = props.get_child_value(i)
            out[entry.get_child_value(0).get_string()] = plain(entry.get_child_value(1).get_variant())
        return out

    def menu_path(self, item):
        name, path = self.split(item)
        value = self.call(name, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)")[0]
        return name, value

    def layout(self, item):
        name, menu = self.menu_path(item)
        revision, root = self.call(name, menu, "com.canonical.dbusmenu", "GetLayout",
                                   GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")

        def node(entry):
            ident, props, children = entry
            return {"id": ident, "props": plain(props), "children": [node(c) for c in children]}
        return node(root)

    def click(self, item, label):
        name, menu = self.menu_path(item)
        layout = self.layout(item)
        stack = [layout]
        while stack:
            entry = stack.pop()
            if entry["props"].get("label") == label:
                self.call(name, menu, "com.canonical.dbusmenu", "Event",
                          GLib.Variant("(isvu)", (entry["id"], "clicked", GLib.Variant("i", 0), 0)))
                return True
            stack.extend(entry["children"])
        return False

    # -- the control object --
    def on_control_call(self, conn, sender, path, iface, method, params, invocation):
        args = params.unpack()
        try:
            if method == "Items":
                invocation.return_value(GLib.Variant("(as)", (self.items,)))
            elif method == "Properties":
                invocation.return_value(GLib.Variant("(s)", (json.dumps(self.properties(args[0])),)))
            elif method == "Layout":
                invocation.return_value(GLib.Variant("(s)", (json.dumps(self.layout(args[0])),)))
            elif method in ("Activate", "SecondaryActivate"):
                name, obj = self.split(args[0])
                self.call(name, obj, "org.kde.StatusNotifierItem", method, GLib.Variant("(ii)", (args[1], args[2])))
                invocation.return_value(None)
            elif method == "ClickMenu":
                invocation.return_value(GLib.Variant("(b)", (self.click(args[0], args[1]),)))
            elif method == "Signals":
                invocation.return_value(GLib.Variant("(as)", (self.signals.get(args[0], []),)))
            else:
                invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)
        except GLib.Error as error:
            invocation.return_dbus_error("com.quorbel.Test.Error", error.message)
        except (KeyError, ValueError) as error:
            invocation.return_dbus_error("com.quorbel.Test.Error", str(error))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", help="bus address (default: DBUS_SESSION_BUS_ADDRESS)")
    options = parser.parse_args()
    bus = fakebus.connect(options.address)
    watcher = Watcher(bus)
    fakebus.serve(bus, [WATCHER, CONTROL],
                  [("/StatusNotifierWatcher", WATCHER_XML, watcher.on_watcher_call, watcher.on_watcher_property),
                   ("/Control", CONTROL_XML, watcher.on_control_call, None)])


if __name__ == "__main__":
    main()
