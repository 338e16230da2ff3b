"""End-to-end harness: a private X server, a private session bus and WebKitWebDriver driving
the automation build of the app, each started here and stopped by its pid."""

from __future__ import annotations

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request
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


def wait_for(predicate, timeout=10.0, interval=0.05, what="condition"):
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
        wait_for(lambda: self._get("/status")["value"]["ready"], timeout=10, what="WebKitWebDriver")
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": str(binary), "args": list(args or [])}}}}
        answer = self._request("POST", "/session", caps, timeout=30)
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
            wait_for(lambda: label in self.window_labels(), timeout=10, what=f"window {label}")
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

    def wait_ready(self, label: str, timeout=15):
        wait_for(lambda: self.eval(label, "return document.readyState === 'complete' && !!window.__QUORBEL__"),
                 timeout=timeout, what=f"page of {label}")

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
