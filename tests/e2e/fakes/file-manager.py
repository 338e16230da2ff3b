#!/usr/bin/python3
"""A fake file manager for tests, on the bus in DBUS_SESSION_BUS_ADDRESS.

It owns org.freedesktop.FileManager1 and appends each ShowItems, ShowFolders and
ShowItemProperties call to the file given by --log as one JSON line {"method", "uris"}.
Prints "ready" on standard output once the name is owned. Stop it with SIGTERM.
"""

import argparse
import json
import sys

import fakebus

NAME = "org.freedesktop.FileManager1"
XML = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    args = parser.parse_args()

    def on_call(conn, sender, path, iface, method, params, invocation):
        uris, _startup = params.unpack()
        with open(args.log, "a") as f:
            f.write(json.dumps({"method": method, "uris": uris}) + "\n")
        invocation.return_value(None)

    fakebus.serve(fakebus.connect(), [NAME], [("/org/freedesktop/FileManager1", XML, on_call, None)])


if __name__ == "__main__":
    sys.exit(main())
