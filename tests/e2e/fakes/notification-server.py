#!/usr/bin/python3
"""A fake notification server for tests, on the bus in DBUS_SESSION_BUS_ADDRESS (or --address).

It owns org.freedesktop.Notifications (path /org/freedesktop/Notifications) and answers
Notify, CloseNotification, GetCapabilities and GetServerInformation. Every Notify and
CloseNotification is recorded, and written as one JSON line to --log PATH when given:
  {"method": "Notify", "id": 1, "app_name": ..., "replaces_id": 0, "app_icon": "",
   "summary": ..., "body": ..., "actions": [key, label, ...], "hints": {...}, "expire_timeout": -1}
  {"method": "CloseNotification", "id": 1}

Tests steer it through a control object (service com.quorbel.Test.NotificationServer,
path /Control, same interface):
  Calls() -> s                   every recorded call as a JSON array
  InvokeAction(u id, s key) -> b emits ActionInvoked(id, key), then NotificationClosed(id, 2)
                                 as a server does when the user presses a button; false for an
                                 unknown id
  Close(u id, u reason) -> b     emits NotificationClosed(id, reason)
  Reset()                        forgets the recorded calls

Or, without D-Bus, through a control file (--control PATH): append lines such as
"invoke 3 done" or "close 3 1"; the file is read every 100 ms.

With --hang, calls to the server are never answered (a hung notification daemon).

Prints "ready" on standard output once both names are owned. Stop it with SIGTERM.
"""

import argparse
import json
import os
import sys

import fakebus
from fakebus import GLib

SERVER = "org.freedesktop.Notifications"
SERVER_PATH = "/org/freedesktop/Notifications"
CONTROL = "com.quorbel.Test.NotificationServer"

SERVER_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>
"""

CONTROL_XML = """
<node>
  <interface name="com.quorbel.Test.NotificationServer">
    <method name="Calls"><arg type="s" direction="out"/></method>
    <method name="InvokeAction">
      <arg type="u" direction="in"/><arg type="s" direction="in"/><arg type="b" direction="out"/>
    </method>
    <method name="Close">
      <arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="b" direction="out"/>
    </method>
    <method name="Reset"/>
  </interface>
</node>
"""


class Server:
    def __init__(self, connection, log_path):
        self.connection = connection
        self.log_path = log_path
        self.calls = []
        self.live = set()
        self.next_id = 1

    def record(self, entry):
        self.calls.append(entry)
        if self.log_path:
            with open(self.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

    def emit(self, name, params):
        self.connection.emit_signal(None, SERVER_PATH, SERVER, name, params)

    def on_server_call(self, _conn, _sender, _path, _iface, method, params, invocation):
        if method == "Notify":
            app, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
            nid = replaces if replaces in self.live else self.next_id
            if nid == self.next_id:
                self.next_id += 1
            self.live.add(nid)
            self.record({"method": "Notify", "id": nid, "app_name": app, "replaces_id": replaces,
                         "app_icon": icon, "summary": summary, "body": body, "actions": list(actions),
                         "hints": {k: v for k, v in hints.items() if isinstance(v, (str, int, float, bool))},
                         "expire_timeout": timeout})
            invocation.return_value(GLib.Variant("(u)", (nid,)))
        elif method == "CloseNotification":
            (nid,) = params.unpack()
            self.record({"method": "CloseNotification", "id": nid})
            if nid in self.live:
                self.live.discard(nid)
                self.emit("NotificationClosed", GLib.Variant("(uu)", (nid, 3)))
            invocation.return_value(None)
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body", "sound"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("fake-notifications", "quorbel-tests", "1.0", "1.2")))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def invoke(self, nid, key):
        if nid not in self.live:
            return False
        self.emit("ActionInvoked", GLib.Variant("(us)", (nid, key)))
        self.live.discard(nid)
        self.emit("NotificationClosed", GLib.Variant("(uu)", (nid, 2)))
        return True

    def close(self, nid, reason):
        if nid not in self.live:
            return False
        self.live.discard(nid)
        self.emit("NotificationClosed", GLib.Variant("(uu)", (nid, reason)))
        return True

    def on_control_call(self, _conn, _sender, _path, _iface, method, params, invocation):
        if method == "Calls":
            invocation.return_value(GLib.Variant("(s)", (json.dumps(self.calls),)))
        elif method == "InvokeAction":
            nid, key = params.unpack()
            invocation.return_value(GLib.Variant("(b)", (self.invoke(nid, key),)))
        elif method == "Close":
            nid, reason = params.unpack()
            invocation.return_value(GLib.Variant("(b)", (self.close(nid, reason),)))
        elif method == "Reset":
            self.calls = []
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--address", default=os.environ.get("DBUS_SESSION_BUS_ADDRESS"))
    parser.add_argument("--log", help="append every call as a JSON line to this file")
    parser.add_argument("--control", help="read 'invoke ID KEY' and 'close ID REASON' lines from this file")
    parser.add_argument("--hang", action="store_true", help="keep every call to the server unanswered")
    args = parser.parse_args()
    if not args.address:
        print("no bus address", file=sys.stderr)
        return 2

    connection = fakebus.connect(args.address)
    server = Server(connection, args.log)
    on_server_call = server.on_server_call
    if args.hang:
        held = []  # kept, so nothing answers them with an error either
        on_server_call = lambda *call: held.append(call[-1])  # noqa: E731

    if args.control:
        position = [0]

        def poll():
            try:
                with open(args.control, encoding="utf-8") as f:
                    f.seek(position[0])
                    for line in f.readlines():
                        words = line.split()
                        if len(words) == 3 and words[0] == "invoke":
                            server.invoke(int(words[1]), words[2])
                        elif len(words) == 3 and words[0] == "close":
                            server.close(int(words[1]), int(words[2]))
                    position[0] = f.tell()
            except FileNotFoundError:
                pass
            return True

        GLib.timeout_add(100, poll)

    fakebus.serve(connection, [SERVER, CONTROL], [(SERVER_PATH, SERVER_XML, on_server_call, None),
                                                  ("/Control", CONTROL_XML, server.on_control_call, None)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
