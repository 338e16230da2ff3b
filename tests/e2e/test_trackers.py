"""The work trackers end to end: the Connections dialog, the keyring and the real HTTP client
against a local HTTPS fake of Linear (GraphQL), Asana and Jira (REST), reached through the test
build's connect-to settings; nothing here leaves the machine."""

from __future__ import annotations

import json
import subprocess
import time
from pathlib import Path

import pytest

from harness import APP, PATIENCE, Desktop, Driver, HERE, Keyring, stop, store_file, wait_for

HOSTS = ["api.linear.app", "app.asana.com", "acme.atlassian.net", "other.atlassian.net"]
KEYS = {"linear": "lin_good", "asana": "asana_good", "jira": "jira_good"}
NAMES = {"linear": "Linear", "asana": "Asana", "jira": "Jira"}


class TrackerFake:
    def __init__(self, desktop: Desktop, items=3):
        self.dir = desktop.tmp / "trackers"
        self.log = self.dir / "events.jsonl"
        self.proc = desktop.spawn(
            ["/usr/bin/python3", str(HERE / "fakes" / "tracker-server.py"), "--dir", str(self.dir), "--items", str(items),
             "--log", str(self.log), "--lifetime", "600"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline().split()
        if len(line) != 2 or line[0] != "port":
            stop(self.proc)
            raise RuntimeError(f"the tracker fake did not start ({line!r})")
        self.port = int(line[1])
        self.ca = self.dir / "ca.pem"

    def events(self) -> list[dict]:
        if not self.log.exists():
            return []
        return [json.loads(line) for line in self.log.read_text().splitlines() if line.strip()]

    def requests(self, app=None) -> list[dict]:
        return [e for e in self.events() if e["event"] == "request" and (app is None or e["app"] == app)]

    def moves(self, app=None) -> list[dict]:
        return [e for e in self.events() if e["event"] == "move" and (app is None or e["app"] == app)]

    def deny(self, app: str, on=True):
        flag = self.dir / f"deny-{app}"
        if on:
            flag.touch()
        else:
            flag.unlink(missing_ok=True)

    def settings(self) -> dict:
        # Every other host and port goes to the fake too, so a stray address shows up in its log.
        return {"httpCaFile": str(self.ca),
                "httpConnectTo": [f"{h}:443:127.0.0.1:{self.port}" for h in HOSTS] + [f"::127.0.0.1:{self.port}"]}


class Env:
    def __init__(self):
        self.desktop = Desktop()
        self.keyring = Keyring(self.desktop)
        self.fake = TrackerFake(self.desktop)
        folder = self.desktop.home / ".config" / "com.quorbel.app"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "automation-test.json").write_text(json.dumps(self.fake.settings()))
        self.app = None
        self.start()

    def start(self):
        if self.app:
            self.app.close()
        self.app = Driver(self.desktop, binary=APP)
        self.app.wait_ready("main")
        wait_for(lambda: self.app.eval("main", "return !!document.querySelector('[data-slot=app-shell][data-state=ready]')"),
                 what="the main window's root")

    def close(self):
        if self.app:
            self.app.close()
        self.desktop.close()


@pytest.fixture(scope="module")
def env():
    e = Env()
    try:
        yield e
    finally:
        e.close()


# ---- page helpers ----

def open_connections(app):
    if app.eval("main", "return !!document.querySelector('.connections-screen')"):
        return
    app.click("main", "[data-slot=sidebar-footer] button[aria-haspopup=dialog]")
    app.click("main", "[data-slot=quick-panel] button", text="Connections")
    app.element("main", ".connections-screen [data-slot=connection-card][data-app=linear]")


def card(app_name: str) -> str:
    return f".connections-screen [data-slot=connection-card][data-app={app_name}]"


def card_text(app, app_name: str) -> str:
    return app.eval("main", "const c = document.querySelector(arguments[0]); return c ? c.innerText : ''", card(app_name))


def fill(app, css: str, text: str):
    app.eval("main", """
        const [css, text] = arguments;
        const input = document.querySelector(css);
        const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        set.call(input, text);
        input.dispatchEvent(new Event('input', { bubbles: true }));""", css, text)


def connect(app, app_name: str, key: str, site="acme", email="me@acme.test"):
    open_connections(app)
    c = card(app_name)
    if app_name == "jira":
        fill(app, f"{c} input:not([type=password]):not([type=email])", site)
        fill(app, f"{c} input[type=email]", email)
    fill(app, f"{c} input[type=password]", key)
    press(app, c, f"Connect {NAMES[app_name]}")


def stored_todos(desktop) -> list[dict]:
    try:
        doc = json.loads(store_file(desktop).read_text())
    except (OSError, ValueError):
        return []
    for value in doc.values() if isinstance(doc, dict) else []:
        if isinstance(value, dict) and isinstance(value.get("todos"), list):
            return value["todos"]
        if isinstance(value, str):
            try:
                inner = json.loads(value)
            except ValueError:
                continue
            if isinstance(inner, dict) and isinstance(inner.get("todos"), list):
                return inner["todos"]
    return []


def press(app, css: str, text: str):
    """Clicks the button with that text inside `css` (scrolled out of view in the dialog's list or not)."""
    wait_for(lambda: app.eval("main", """
        const [css, text] = arguments;
        const button = [...document.querySelectorAll(css + ' button')].find((b) => b.innerText.trim() === text && !b.disabled);
        if (!button) return false;
        button.click();
        return true;""", css, text), what=f"the button {text!r}")


def tick(app, todo_id: str):
    """Clicks the row's checkbox, as the user would."""
    app.eval("main", "document.querySelector(`[data-todo-id=\"${arguments[0]}\"] [data-slot=checkbox]`).click()", todo_id)


def imported(env, app_name: str) -> list[dict]:
    return [t for t in stored_todos(env.desktop) if (t.get("source") or {}).get("app") == app_name and not t.get("deleted")]


# ---- tests ----

def test_a_site_outside_the_cloud_domain_is_refused_with_no_request(env):
    app, fake = env.app, env.fake
    before = len(fake.requests("jira"))
    connect(app, "jira", KEYS["jira"], site="acme.example.com")
    wait_for(lambda: "That isn't a Jira Cloud site. It looks like acme.atlassian.net." in card_text(app, "jira"),
             what="the site message")
    time.sleep(0.5)
    assert len(fake.requests("jira")) == before
    assert [r for r in fake.requests() if "example.com" in (r.get("host") or "")] == []


@pytest.mark.parametrize("tracker", ["linear", "asana", "jira"])
def test_connect_import_then_complete_travels_back_and_the_next_poll_keeps_it(env, tracker):
    app, fake = env.app, env.fake
    connect(app, tracker, KEYS[tracker])
    wait_for(lambda: "Connected as" in card_text(app, tracker), what=f"{tracker} connected")
    wait_for(lambda: len(imported(env, tracker)) == 3, what=f"the {tracker} items in the store file")
    wait_for(lambda: "In step · 3" in card_text(app, tracker), what="the in-step line")
    # The notice of what came in.
    todo = sorted(imported(env, tracker), key=lambda t: t["order"])[0]
    remote = todo["source"]["id"]

    # Completed here: 2 s later the tracker has it.
    tick(app, todo["id"])
    wait_for(lambda: [m for m in fake.moves(tracker) if m["id"] == remote], timeout=2 * PATIENCE,
             what=f"the {tracker} status change")
    [move] = [m for m in fake.moves(tracker) if m["id"] == remote]
    assert move["to"] in ("completed", "done")
    wait_for(lambda: next(t for t in imported(env, tracker) if t["id"] == todo["id"])["source"]["status"] == "done",
             what="the pushed status recorded")

    # The next poll leaves it done and moves nothing again.
    polls = len(fake.requests(tracker))
    press(app, card(tracker), "Check now")
    wait_for(lambda: len(fake.requests(tracker)) > polls, what="the next poll")
    wait_for(lambda: "In step" in card_text(app, tracker), what="the poll to end")
    time.sleep(1)
    again = next(t for t in imported(env, tracker) if t["id"] == todo["id"])
    assert again["done"] is True
    assert len([m for m in fake.moves(tracker) if m["id"] == remote]) == 1


def test_a_401_shows_the_form_again(env):
    app, fake = env.app, env.fake
    open_connections(app)
    if "Connected as" not in card_text(app, "linear"):
        connect(app, "linear", KEYS["linear"])
        wait_for(lambda: "Connected as" in card_text(app, "linear"), what="linear connected")
    fake.deny("linear")
    try:
        press(app, card("linear"), "Check now")
        wait_for(lambda: "Linear didn't accept that key." in card_text(app, "linear"), what="the key error")
        assert app.eval("main", "return !!document.querySelector(arguments[0])", f"{card('linear')} input[type=password]")
    finally:
        fake.deny("linear", False)
    connect(app, "linear", KEYS["linear"])
    wait_for(lambda: "In step" in card_text(app, "linear"), what="linear back in step")


def test_a_hidden_window_keeps_polling_and_pushing(env):
    app, fake = env.app, env.fake
    open_connections(app)
    if "Connected as" not in card_text(app, "asana"):
        connect(app, "asana", KEYS["asana"])
    wait_for(lambda: [t for t in imported(env, "asana") if not t["done"]], what="an open asana to-do")
    todo = next(t for t in imported(env, "asana") if not t["done"])
    app.eval("main", """
        window.__seenVisibility = [];
        document.addEventListener('visibilitychange', () => window.__seenVisibility.push(document.visibilityState));""")
    app.invoke("main", "plugin:window|hide")
    wait_for(lambda: app.eval("main", "return document.visibilityState") == "hidden", what="the page hidden")
    # A timer of the push's length still fires while hidden, and the push reaches the tracker.
    app.eval("main", """
        window.__timer = null; const t0 = performance.now();
        setTimeout(() => { window.__timer = performance.now() - t0; }, 2000);""")
    tick(app, todo["id"])
    wait_for(lambda: app.eval("main", "return window.__timer"), what="the timer while hidden")
    wait_for(lambda: [m for m in fake.moves("asana") if m["id"] == todo["source"]["id"]], timeout=2 * PATIENCE,
             what="the push while hidden")
    assert app.eval("main", "return document.visibilityState") == "hidden"
    polls = len(fake.requests("asana"))
    app.invoke("main", "plugin:window|show")
    wait_for(lambda: app.eval("main", "return window.__seenVisibility").count("visible") >= 1, what="visible again")
    assert app.eval("main", "return window.__seenVisibility")[:2] == ["hidden", "visible"]
    wait_for(lambda: len(fake.requests("asana")) > polls, what="the sync on becoming visible")


def test_a_restart_keeps_the_connection_and_no_key_is_kept_in_clear(env):
    fake = env.fake
    open_connections(env.app)
    assert "Connected as Lin Ear" in card_text(env.app, "linear")
    polls = len(fake.requests("linear"))
    env.start()
    app = env.app
    wait_for(lambda: len(fake.requests("linear")) > polls, what="a sync after the restart")
    open_connections(app)
    wait_for(lambda: "In step" in card_text(app, "linear"), what="linear in step after the restart")
    assert "Connected as Lin Ear" in card_text(app, "linear")
    # The keys are in the keyring only: not in the log, not in WebKit's data, not in any file.
    log = app.app_log()
    home = env.desktop.home
    for key in KEYS.values():
        assert key not in log
        for path in home.rglob("*"):
            if path.is_file() and "keyrings" not in path.parts:
                assert key.encode() not in path.read_bytes(), path
