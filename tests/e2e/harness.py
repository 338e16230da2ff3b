"""End-to-end harness: a private X server, a private session bus and WebKitWebDriver driving
the automation build of the app, each started here and stopped by its pid."""

from __future__ import annotations

import base64
import ctypes
import ctypes.util
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("QUORBEL_BUILD", ROOT / "build"))
APP = BUILD / "quorbel-automation"
SHIPPED_APP = BUILD / "quorbel"
HERE = Path(__file__).resolve().parent


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# How long helpers wait for what should come soon. Generous on purpose: the tests check order
# and outcome, and a loaded machine may be slow without anything being wrong.
PATIENCE = 30.0


def wait_for(predicate, timeout=PATIENCE, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            last = predicate()
            if last:
                return last
        except Exception as error:  # noqa: BLE001 - keep polling until the deadline
            last = error
        time.sleep(interval)
    raise TimeoutError(f"timed out waiting for {what} (last: {last!r})")


def process_started_ms(pid: int) -> float:
    """When the process started, in ms since 1970 to about 10 ms: comparable with a page's Date.now()."""
    # Field 22 of /proc/PID/stat is the start time in clock ticks after boot; btime has whole
    # seconds only, so the boot is pinned by now minus uptime.
    start_ticks = int(Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[19])
    boot = time.time() - float(Path("/proc/uptime").read_text().split()[0])
    return (boot + start_ticks / os.sysconf("SC_CLK_TCK")) * 1000.0


def process_ended(pid: int) -> bool:
    """True once the process is gone or a zombie (its parent reaps it in its own time)."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def wait_exit(pid: int, timeout=PATIENCE):
    wait_for(lambda: process_ended(pid), timeout=timeout, what=f"the process {pid} to end")


def stop(proc: subprocess.Popen | None, timeout=5.0):
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait(timeout)


class Desktop:
    """Xvfb plus a private session bus, with a temporary HOME and XDG folders."""

    def __init__(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="quorbel-e2e-"))
        self.home = self.tmp / "home"
        for sub in ("", ".config", ".local/share", ".cache", "runtime"):
            (self.home / sub).mkdir(parents=True, exist_ok=True)
        os.chmod(self.home / "runtime", 0o700)
        self.procs: list[subprocess.Popen] = []
        self.display = self._start_xvfb()
        self.bus_address = self._start_bus()

    def _start_xvfb(self) -> str:
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1440x900x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_fd)
        self.procs.append(proc)
        with os.fdopen(read_fd) as r:
            number = r.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        return f":{number}"

    def _start_bus(self) -> str:
        proc = subprocess.Popen(
            ["dbus-daemon", "--config-file", str(HERE / "session-bus.conf"), "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.procs.append(proc)
        address = proc.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        return address

    @property
    def data_dir(self) -> Path:
        """The app's data folder (not made here: the app makes it)."""
        return self.home / ".local/share/com.quorbel.app"

    def env(self, bus=True) -> dict:
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_RUNTIME_DIR": str(self.home / "runtime"),
            "DISPLAY": self.display,
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
            "LANG": "C.UTF-8",
            "TZ": os.environ.get("TZ", "UTC"),
        }
        if bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def spawn(self, argv, env=None, **kwargs) -> subprocess.Popen:
        proc = subprocess.Popen(argv, env=env or self.env(), start_new_session=True, **kwargs)
        self.procs.append(proc)
        return proc

    def close(self):
        for proc in reversed(self.procs):
            stop(proc)
        shutil.rmtree(self.tmp, ignore_errors=True)


class InvokeError(Exception):
    pass


class Driver:
    """A small WebDriver client over the classic protocol."""

    def __init__(self, desktop: Desktop, binary: Path = APP, args=None, bus=True):
        self.desktop = desktop
        self.port = free_port()
        self.log = open(desktop.tmp / "app.log", "wb")
        self.proc = desktop.spawn(["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
                                  env=desktop.env(bus), stdout=self.log, stderr=subprocess.STDOUT)
        self.base = f"http://127.0.0.1:{self.port}"
        wait_for(lambda: self._get("/status")["value"]["ready"], what="WebKitWebDriver")
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": str(binary), "args": list(args or [])}}}}
        answer = self._request("POST", "/session", caps, timeout=2 * PATIENCE)
        self.session = answer["value"]["sessionId"]
        self.handles: dict[str, str] = {}
        self.current = None

    # -- protocol --
    def _request(self, method, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}")
        except urllib.error.HTTPError as error:
            detail = error.read().decode(errors="replace")
            raise RuntimeError(f"WebDriver {method} {path}: {error.code} {detail}") from None

    def _get(self, path):
        return self._request("GET", path)

    def _s(self, path):
        return f"/session/{self.session}{path}"

    # -- windows --
    def window_labels(self) -> dict[str, str]:
        handles = self._get(self._s("/window/handles"))["value"]
        labels = {}
        for handle in handles:
            self._request("POST", self._s("/window"), {"handle": handle})
            self.current = handle
            try:
                label = self._execute("return window.__QUORBEL__ ? window.__QUORBEL__.label : null")
            except RuntimeError:
                label = None
            if label:
                labels[label] = handle
        self.handles = labels
        return labels

    def switch(self, label: str):
        if label not in self.handles:
            wait_for(lambda: label in self.window_labels(), what=f"window {label}")
        handle = self.handles[label]
        if self.current != handle:
            self._request("POST", self._s("/window"), {"handle": handle})
            self.current = handle

    def _execute(self, script, *args):
        return self._request("POST", self._s("/execute/sync"), {"script": script, "args": list(args)})["value"]

    def _execute_async(self, script, *args, timeout=30):
        return self._request("POST", self._s("/execute/async"), {"script": script, "args": list(args)},
                             timeout=timeout + 5)["value"]

    # -- page helpers --
    def eval(self, label: str, script: str, *args):
        self.switch(label)
        return self._execute(script, *args)

    def eval_async(self, label: str, script: str, *args, timeout=30):
        """`script` ends by calling `done(value)`; `arguments` holds args."""
        self.switch(label)
        self._request("POST", self._s("/timeouts"), {"script": int(timeout * 1000)})
        body = "const done = arguments[arguments.length - 1];\n" + script
        return self._execute_async(body, *args, timeout=timeout)

    def wait_ready(self, label: str, timeout=PATIENCE):
        # The popover is mapped once, off screen, to draw its first frame after its page settles;
        # its map state is only its own once that is over.
        ready = "document.readyState === 'complete' && !!window.__QUORBEL__"
        if label == "popover":
            ready += " && !!window.__quorbelUnseenFrameOver"
        wait_for(lambda: self.eval(label, f"return {ready}"), timeout=timeout, what=f"page of {label}")

    def reload(self, label: str, script: str = "", *args, timeout=PATIENCE):
        """Runs `script` (with `args`), then reloads the page and waits for the new one: the old
        page carries a mark, so its own "ready" is never taken for the new page's."""
        self.eval(label, f"{script}; window.__old = true; location.reload();", *args)
        wait_for(lambda: self.eval(label, "return document.readyState === 'complete' && !!window.__QUORBEL__"
                                          " && !window.__old"), timeout=timeout, what=f"the reloaded page of {label}")

    def invoke(self, label: str, command: str, args=None, timeout=30):
        result = self.eval_async(label, """
            const [cmd, args] = arguments;
            window.__QUORBEL__.invoke(cmd, args).then(
              (value) => done({ ok: true, value }),
              (error) => done({ ok: false, error: String(error && error.message || error) }));
        """, command, {} if args is None else args, timeout=timeout)
        if not result["ok"]:
            raise InvokeError(result["error"])
        return result["value"]

    def app_pid(self) -> int | None:
        """The app process the driver started (its direct child)."""
        children = Path(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children")
        try:
            pids = [int(p) for p in children.read_text().split()]
        except OSError:
            return None
        for pid in pids:
            try:
                if Path(f"/proc/{pid}/exe").resolve().name.startswith("quorbel"):
                    return pid
            except OSError:
                continue
        return None

    # -- input actions --
    def actions(self, label: str, *sources: dict):
        """Performs WebDriver input sources (pointer, key or wheel sequences) in the window's page; a
        pointer left down stays down until a later call lifts it."""
        self.switch(label)
        self._request("POST", self._s("/actions"), {"actions": list(sources)})

    def element_origin(self, label: str, css: str) -> dict:
        """An action origin at the centre of the first element matching `css`."""
        return {"element-6066-11e4-a52e-4f735466cecf": self.element(label, css)}

    # -- elements and screenshots --
    def element(self, label: str, css: str, timeout=PATIENCE) -> str:
        """The WebDriver id of the first element matching `css`, waiting for it to appear."""
        self.switch(label)
        found = wait_for(lambda: self._request("POST", self._s("/element"), {"using": "css selector", "value": css}),
                         timeout=timeout, what=f"{css} in {label}")
        return next(iter(found["value"].values()))

    def click(self, label: str, css: str, text: str | None = None):
        """Clicks the first element matching `css` or, with `text`, the first such element with that text."""
        eid = self.element(label, css)
        if text is not None:
            found = self._request("POST", self._s("/elements"), {"using": "css selector", "value": css})["value"]
            ids = [next(iter(element.values())) for element in found]
            eid = next((e for e in ids if self._get(self._s(f"/element/{e}/text"))["value"].strip() == text), None)
            if eid is None:
                raise AssertionError(f"no {css} with text {text!r} in {label}")
        self._request("POST", self._s(f"/element/{eid}/click"), {})

    def type_text(self, label: str, css: str, text: str):
        self._request("POST", self._s(f"/element/{self.element(label, css)}/value"), {"text": text})

    # The screenshot waits for the view's next frame, and an idle view under Xvfb draws none:
    # keep a 1-px invisible element changing for a few frames while it is taken.
    _FRAMES = """
        const dot = document.createElement('div');
        dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;pointer-events:none';
        document.documentElement.appendChild(dot);
        let n = 0;
        const step = () => { dot.style.opacity = n % 2 ? '0' : '0.01'; if (++n < 60) requestAnimationFrame(step); else dot.remove(); };
        requestAnimationFrame(step);"""

    def screenshot(self, label: str) -> bytes:
        """A PNG of the window's page (WebDriver's screenshot, base64 decoded)."""
        self.eval(label, self._FRAMES)
        return base64.b64decode(self._get(self._s("/screenshot"))["value"])

    def close(self):
        try:
            self._request("DELETE", self._s(""), timeout=10)
        except Exception:  # noqa: BLE001 - the app may already be gone
            pass
        stop(self.proc)
        self.log.close()

    def app_log(self) -> str:
        if not self.log.closed:
            self.log.flush()
        return (self.desktop.tmp / "app.log").read_text(errors="replace")


# -- the app launched directly (not through the driver), so its exit status can be read --

class Program:
    """A program started on the desktop with its output in a log file of its own."""

    def __init__(self, desktop: Desktop, argv, env=None, name="program"):
        self.log_path = desktop.tmp / f"{name}-{time.monotonic_ns()}.log"
        self._log = open(self.log_path, "wb")
        self.proc = desktop.spawn([str(a) for a in argv], env=env or desktop.env(),
                                  stdout=self._log, stderr=subprocess.STDOUT)

    @property
    def pid(self) -> int:
        return self.proc.pid

    def exit_status(self, timeout=PATIENCE) -> int:
        """Waits for the program to end by itself; raises TimeoutError when it does not."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"the program {self.pid} still runs after {timeout} s") from None

    def log(self) -> str:
        self._log.flush()
        return self.log_path.read_text(errors="replace")

    def stop(self):
        stop(self.proc)
        try:  # helpers the program left behind in its group
            os.killpg(self.proc.pid, signal.SIGTERM)
        except (ProcessLookupError, PermissionError):
            pass
        self._log.close()


def launch_app(desktop: Desktop, binary: Path = SHIPPED_APP, args=(), env=None) -> Program:
    return Program(desktop, [binary, *args], env=env, name=Path(binary).name)


# -- the app's files --

def store_file(desktop: Desktop) -> Path:
    return desktop.data_dir / "quorbel.json"


def seed_store(desktop: Desktop, values: dict):
    """Writes the store file before the app starts."""
    store_file(desktop).parent.mkdir(parents=True, exist_ok=True)
    store_file(desktop).write_text(json.dumps(values))


def stamp(offset_s=0.0) -> str:
    """A stored time stamp, `offset_s` seconds from now."""
    t = time.time() + offset_s
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(t)) + f".{int(t * 1000) % 1000:03d}Z"


def todo(title, order=0, age_s=60.0, **fields) -> dict:
    """A stored to-do made `age_s` seconds ago; `fields` override any key."""
    made = stamp(-age_s)
    record = {"id": str(uuid.uuid4()), "title": title, "projectId": None, "parentId": None, "order": order,
              "done": False, "completedAt": None, "urgent": False, "dueAt": None, "createdAt": made,
              "updatedAt": made}
    record.update(fields)
    return record


# -- the D-Bus fakes (fakes/*.py): each prints "ready" once its names are owned --

def start_fake(desktop: Desktop, script: str, *args, timeout=PATIENCE) -> subprocess.Popen:
    proc = desktop.spawn(["/usr/bin/python3", str(HERE / "fakes" / script), *map(str, args)],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    ready, _, _ = select.select([proc.stdout], [], [], timeout)
    line = proc.stdout.readline().strip() if ready else ""
    if line != "ready":
        stop(proc)
        raise RuntimeError(f"the fake {script} did not start ({line!r})")
    return proc


class NotificationServer:
    """The fake org.freedesktop.Notifications, steered through its log and control files;
    with hang=True it never answers."""

    def __init__(self, desktop: Desktop, hang=False):
        self.log = desktop.tmp / "notify-calls.jsonl"
        self.control = desktop.tmp / "notify-control"
        self.proc = start_fake(desktop, "notification-server.py", "--log", self.log, "--control", self.control,
                               *(["--hang"] if hang else []))

    def notifies(self) -> list[dict]:
        if not self.log.exists():
            return []
        calls = [json.loads(line) for line in self.log.read_text().splitlines() if line.strip()]
        return [c for c in calls if c["method"] == "Notify"]

    def invoke(self, nid: int, key: str):
        with open(self.control, "a", encoding="utf-8") as f:
            f.write(f"invoke {nid} {key}\n")

    def stop(self):
        stop(self.proc)


class SniWatcher:
    """Starts the fake tray host on the desktop's bus and talks to it from the test."""

    CONTROL = "com.quorbel.Test.SniWatcher"

    def __init__(self, desktop: Desktop, timeout=PATIENCE):
        self.desktop = desktop
        self.proc = start_fake(desktop, "sni-watcher.py", "--address", desktop.bus_address, timeout=timeout)
        self._bus = None

    def _connection(self):
        if self._bus is None:
            import gi
            gi.require_version("Gio", "2.0")
            from gi.repository import Gio
            flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
            self._bus = Gio.DBusConnection.new_for_address_sync(self.desktop.bus_address, flags, None, None)
        return self._bus

    def _call(self, method, signature="()", args=(), reply=None):
        import gi
        gi.require_version("GLib", "2.0")
        from gi.repository import Gio, GLib
        result = self._connection().call_sync(
            self.CONTROL, "/Control", self.CONTROL, method, GLib.Variant(signature, tuple(args)),
            GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, int(PATIENCE * 1000), None)
        return result.unpack()[0] if reply else None

    def items(self) -> list[str]:
        """Registered items as "busname/objectpath"."""
        return list(self._call("Items", reply="(as)"))

    def wait_item(self, timeout=PATIENCE) -> str:
        return wait_for(lambda: (self.items() or [None])[0], timeout=timeout, what="a tray item to register")

    def properties(self, item: str) -> dict:
        return json.loads(self._call("Properties", "(s)", (item,), "(s)"))

    def layout(self, item: str) -> dict:
        return json.loads(self._call("Layout", "(s)", (item,), "(s)"))

    def menu(self, item: str) -> list[dict]:
        """The top-level menu entries as their dbusmenu properties."""
        return [child["props"] for child in self.layout(item)["children"]]

    def activate(self, item: str, x: int, y: int):
        self._call("Activate", "(sii)", (item, x, y))

    def secondary_activate(self, item: str, x: int, y: int):
        self._call("SecondaryActivate", "(sii)", (item, x, y))

    def click_menu(self, item: str, label: str) -> bool:
        return self._call("ClickMenu", "(ss)", (item, label), "(b)")

    def stop(self):
        if self._bus is not None:
            self._bus.close_sync(None)
            self._bus = None
        stop(self.proc)


# -- top-level X windows of the desktop, seen from outside the app --

WINDOW_TITLES = {"main": "Quorbel", "popover": "Quorbel Quick Add", "toast": "Quorbel reminders"}


class XWindow:
    def __init__(self, wid: int, x: int, y: int, width: int, height: int, mapped: bool):
        self.wid, self.x, self.y, self.width, self.height, self.mapped = wid, x, y, width, height, mapped

    def __repr__(self):
        return f"XWindow(0x{self.wid:x}, {self.width}x{self.height}+{self.x}+{self.y}, mapped={self.mapped})"


# Reads the root window back from the server; GDK through PyGObject, since Xvfb has no grabber.
COUNT_LIGHT = """
import gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk
root = Gdk.get_default_root_window()
shot = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
px, stride, n = shot.get_pixels(), shot.get_rowstride(), shot.get_n_channels()
print(sum(1 for y in range(0, shot.get_height(), 2) for x in range(0, shot.get_width(), 2)
          if min(px[y * stride + x * n: y * stride + x * n + 3]) > 200))
"""


class X:
    """xdotool and xwininfo on the desktop's display, plus a WM_DELETE_WINDOW sender (there is
    no window manager under Xvfb, so the close request a window manager would send comes from here)."""

    def __init__(self, desktop: Desktop):
        self.desktop = desktop

    def run(self, *argv, check=True, timeout=PATIENCE) -> str:
        done = subprocess.run([str(a) for a in argv], env=self.desktop.env(bus=False), capture_output=True,
                              text=True, timeout=timeout)
        if check and done.returncode != 0:
            raise RuntimeError(f"{argv[0]} failed ({done.returncode}): {done.stderr.strip()}")
        return done.stdout

    def xdotool(self, *args, check=True) -> str:
        return self.run("xdotool", *args, check=check)

    def light_pixels(self) -> int:
        """Light pixels on the screen as the X server holds it (every other row and column)."""
        return int(self.run("/usr/bin/python3", "-c", COUNT_LIGHT, timeout=2 * PATIENCE))

    def find(self, title: str, pid: int | None = None) -> list[int]:
        """Top-level windows whose title is exactly `title`, mapped or not."""
        by_pid = [] if pid is None else ["--all", "--pid", str(pid)]
        found = [int(w) for w in self.xdotool("search", *by_pid, "--name", f"^{re.escape(title)}$", check=False).split()]
        return [w for w in found if self.title(w) == title]  # xdotool matches names ignoring case

    def title(self, wid: int) -> str | None:
        out = self.run("xprop", "-id", str(wid), "-notype", "WM_NAME", check=False)
        _, sep, value = out.partition(" = ")
        return json.loads(value.strip()) if sep and value.strip().startswith('"') else None

    def window(self, label_or_title: str, pid: int | None = None, timeout=PATIENCE) -> int:
        """The X window of one of the app's windows, by label ("main", "popover", "toast") or title."""
        title = WINDOW_TITLES.get(label_or_title, label_or_title)
        found = wait_for(lambda: self.find(title, pid), timeout=timeout, what=f"the X window {title!r}")
        if len(found) != 1:
            raise RuntimeError(f"{len(found)} windows are titled {title!r}")
        return found[0]

    def geometry(self, wid: int) -> XWindow:
        info = {}
        for line in self.run("xwininfo", "-id", str(wid)).splitlines():
            key, sep, value = line.strip().partition(":")
            if sep:
                info[key.strip()] = value.strip()
        return XWindow(wid, int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                       int(info["Width"]), int(info["Height"]), info["Map State"] == "IsViewable")

    def mapped(self, wid: int) -> bool:
        return self.geometry(wid).mapped

    def wait_mapped(self, wid: int, mapped=True, timeout=PATIENCE) -> XWindow:
        state = "shown" if mapped else "hidden"
        return wait_for(lambda: (g := self.geometry(wid)).mapped == mapped and g, timeout=timeout,
                        what=f"window 0x{wid:x} {state}")

    def stays(self, wid: int, mapped: bool, seconds=0.5) -> bool:
        """True when the window keeps that map state for a short while (nothing toggles it back)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.mapped(wid) != mapped:
                return False
            time.sleep(0.05)
        return True

    def focused(self) -> int:
        out = self.xdotool("getwindowfocus", check=False).strip()
        return int(out) if out.isdigit() else 0

    def focus(self, wid: int):
        self.xdotool("windowfocus", str(wid))

    def take_focus(self, wid: int):
        """Focuses the window and waits until it has the focus."""
        self.focus(wid)
        wait_for(lambda: self.focused() == wid, what=f"window 0x{wid:x} to have the focus")

    def move_pointer(self, x: int, y: int):
        self.xdotool("mousemove", "--sync", str(x), str(y))

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def send_client_message(self, wid: int, message_type: str, data, to_root=False):
        """Sends an X client message about window `wid`: to the window itself, or to the root
        window for the window manager. `data` holds atom names (interned here) or numbers."""
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                    ctypes.POINTER(Event)]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = xlib.XOpenDisplay(self.desktop.display.encode())
        if not display:
            raise RuntimeError(f"cannot open the display {self.desktop.display}")
        try:
            event = Event()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = int(wid)
            event.xclient.message_type = xlib.XInternAtom(display, message_type.encode(), 0)
            event.xclient.format = 32
            for i, value in enumerate(data):
                event.xclient.data[i] = xlib.XInternAtom(display, value.encode(), 0) if isinstance(value, str) else value
            # A window manager hears requests on the root with SubstructureNotify | SubstructureRedirect.
            target, mask = (xlib.XDefaultRootWindow(display), (1 << 19) | (1 << 20)) if to_root else (int(wid), 0)
            if not xlib.XSendEvent(display, target, 0, mask, ctypes.byref(event)):
                raise RuntimeError("XSendEvent failed")
            xlib.XFlush(display)
        finally:
            xlib.XCloseDisplay(display)

    def close(self, wid: int):
        """Asks the window to close the way a window manager's close button does (WM_DELETE_WINDOW)."""
        self.send_client_message(wid, "WM_PROTOCOLS", ["WM_DELETE_WINDOW", 0])  # 0: CurrentTime


# -- the desktop's keyring --

class Keyring:
    """gnome-keyring (secrets only) on the desktop's bus, its login keyring made and unlocked
    from a password on standard input; stopped by its pid."""

    def __init__(self, desktop: Desktop, timeout=PATIENCE):
        self.desktop = desktop
        password = desktop.tmp / "keyring-password"
        password.write_text("e2e-password")
        with open(password, "rb") as stdin:
            self.proc = desktop.spawn(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                      stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.running, timeout=timeout, what="the keyring on the bus")

    def running(self) -> bool:
        out = subprocess.run(
            ["gdbus", "call", "--address", self.desktop.bus_address, "--dest", "org.freedesktop.DBus",
             "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
             "org.freedesktop.secrets"], capture_output=True, text=True, timeout=PATIENCE).stdout
        return "true" in out

    def stop(self):
        stop(self.proc)
