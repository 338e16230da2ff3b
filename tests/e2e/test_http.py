"""The pages' HTTP client end to end: page calls through the bridge, the native client and curl,
against the local HTTPS fake. The test settings file maps every host and port to the fake and
trusts only its CA, so nothing here can reach the network."""

from __future__ import annotations

import base64
import json
import subprocess
import time
from pathlib import Path

import pytest

from harness import APP, PATIENCE, Desktop, Driver, HERE, InvokeError, stop, wait_for

HOST = "api.openai.com"  # an allowed host of the address list
BASE = f"https://{HOST}"


class HttpsFake:
    """fakes/https-server.py with its certificate for HOST, its event log and release files."""

    def __init__(self, desktop: Desktop):
        self.dir = desktop.tmp / "https"
        self.log = self.dir / "events.jsonl"
        self.proc = desktop.spawn(
            ["/usr/bin/python3", str(HERE / "fakes" / "https-server.py"), "--dir", str(self.dir),
             "--host-name", HOST, "--log", str(self.log), "--lifetime", "120"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline().split()
        if len(line) != 2 or line[0] != "port":
            stop(self.proc)
            raise RuntimeError(f"the HTTPS fake did not start ({line!r})")
        self.port = int(line[1])
        self.ca = self.dir / "ca.pem"

    def events(self, since=0) -> list[dict]:
        if not self.log.exists():
            return []
        lines = self.log.read_text().splitlines()
        return [json.loads(line) for line in lines[since:] if line.strip()]

    def mark(self) -> int:
        return len(self.events())

    def requests(self, path_start: str) -> list[dict]:
        return [e for e in self.events() if e["event"] == "request" and e["path"].startswith(path_start)]

    def gone(self, path: str) -> bool:
        return any(e["event"] == "gone" and e["path"] == path for e in self.events())

    def release(self, name: str):
        (self.dir / name).touch()


@pytest.fixture(scope="module")
def env():
    desktop = Desktop()
    drivers = []
    try:
        fake = HttpsFake(desktop)
        # The allowed host first, then every other host and port: a refused address that slipped
        # through would show up in the fake's log instead of leaving the machine.
        settings = {"httpCaFile": str(fake.ca),
                    "httpConnectTo": [f"{HOST}:443:127.0.0.1:{fake.port}", f"::127.0.0.1:{fake.port}"]}
        folder = desktop.home / ".config" / "com.quorbel.app"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "automation-test.json").write_text(json.dumps(settings))
        driver = Driver(desktop, binary=APP)
        drivers.append(driver)
        driver.wait_ready("main")
        driver.curl_at_start = maps_library(driver, "libcurl")
        yield driver, fake
    finally:
        for driver in drivers:
            driver.close()
        desktop.close()


def maps_library(app, name: str) -> bool:
    return name in Path(f"/proc/{app.app_pid()}/maps").read_text()


# ---- page helpers ----

def b64(text: str) -> str:
    return base64.b64encode(text.encode()).decode()


def unb64(data: str) -> str:
    return base64.b64decode(data).decode()


def fetch(app, label, url, method="GET", headers=(), body=None) -> int:
    return app.invoke(label, "plugin:http|fetch", {"method": method, "url": url, "headers": [list(h) for h in headers],
                                                   "data": None if body is None else b64(body)})


def read_all(app, label, rid, limit=50) -> list[str]:
    pieces = []
    for _ in range(limit):
        piece = app.invoke(label, "plugin:http|fetch_read_body", {"rid": rid})
        if piece["done"]:
            assert piece["data"] == ""
            return pieces
        pieces.append(unb64(piece["data"]))
    raise AssertionError(f"the body did not end after {limit} reads: {pieces!r}")


def start(app, label, key, command, args):
    """Starts a page call without waiting for it; `outcome` reads how it went."""
    app.eval(label, """
        const [key, cmd, args] = arguments;
        window.__pending = window.__pending || {};
        const slot = window.__pending[key] = { state: 'pending', started: performance.now() };
        window.__QUORBEL__.invoke(cmd, args).then(
          (value) => Object.assign(slot, { state: 'resolved', value, at: performance.now() }),
          (error) => Object.assign(slot, { state: 'rejected', error: String(error && error.message || error),
                                           at: performance.now() }));
        return true;""", key, command, args)


def outcome(app, label, key) -> dict:
    return app.eval(label, "return (window.__pending || {})[arguments[0]] || null", key)


def settled(app, label, key, timeout=PATIENCE) -> dict:
    return wait_for(lambda: (o := outcome(app, label, key))["state"] != "pending" and o,
                    timeout=timeout, interval=0.02, what=f"the call {key} to settle")


def timed_invoke(app, label, command, args=None) -> tuple[object, float]:
    """A page call and how long the page waited for it, in ms."""
    result = app.eval_async(label, """
        const [cmd, args] = arguments;
        const t0 = performance.now();
        window.__QUORBEL__.invoke(cmd, args).then(
          (value) => done({ ok: true, value, ms: performance.now() - t0 }),
          (error) => done({ ok: false, error: String(error && error.message || error), ms: performance.now() - t0 }));
    """, command, args or {}, timeout=PATIENCE)
    if not result["ok"]:
        raise InvokeError(result["error"])
    return result["value"], result["ms"]


# ---- tests ----

def test_the_http_library_is_loaded_by_the_first_request_not_at_start(env):
    app, _ = env
    assert app.curl_at_start is False
    rid = fetch(app, "main", BASE + "/status?code=204")
    assert app.invoke("main", "plugin:http|fetch_send", {"rid": rid})["status"] == 204
    read_all(app, "main", rid)
    assert maps_library(app, "libcurl")


def test_a_streamed_body_arrives_piece_by_piece_before_the_server_is_done(env):
    app, fake = env
    path = "/stream?n=3&delay=300&hold=stream-go"
    rid = fetch(app, "main", BASE + path, headers=[("Accept", "text/event-stream")])
    head = app.invoke("main", "plugin:http|fetch_send", {"rid": rid})
    assert head["status"] == 200 and head["statusText"] == "OK"
    assert head["url"] == BASE + path
    names = {k.lower(): v for k, v in head["headers"]}
    assert names["content-type"] == "text/event-stream"
    assert names["server"].startswith("BaseHTTP")

    # The server holds everything after the first chunk until it is released.
    first = app.invoke("main", "plugin:http|fetch_read_body", {"rid": rid})
    assert first == {"data": b64("chunk 0\n"), "done": False}
    assert not (fake.dir / "stream-go").exists()
    start(app, "main", "stream-next", "plugin:http|fetch_read_body", {"rid": rid})
    time.sleep(0.3)
    assert outcome(app, "main", "stream-next")["state"] == "pending"  # waits for bytes, answers none

    fake.release("stream-go")
    second = settled(app, "main", "stream-next")
    assert second["state"] == "resolved", second
    assert unb64(second["value"]["data"]) == "chunk 1\n" and second["value"]["done"] is False
    assert read_all(app, "main", rid) == ["chunk 2\n"]
    # The request is over and forgotten.
    with pytest.raises(InvokeError, match=f"there is no request {rid}"):
        app.invoke("main", "plugin:http|fetch_read_body", {"rid": rid})
    [request] = fake.requests(path)
    assert request["host"] == HOST and request["method"] == "GET"


def test_a_post_carries_its_body_and_headers_but_not_the_ones_the_client_owns(env):
    app, _ = env
    rid = fetch(app, "main", BASE + "/echo", method="post", body='{"model":"m"}',
                headers=[("Content-Type", "application/json"), ("Authorization", "Bearer k"),
                         ("Host", "evil.example"), ("Content-Length", "1")])
    head = app.invoke("main", "plugin:http|fetch_send", {"rid": rid})
    assert head["status"] == 200
    echo = json.loads("".join(read_all(app, "main", rid)))
    assert echo["method"] == "POST" and echo["body"] == '{"model":"m"}'
    assert echo["headers"]["content-type"] == "application/json"
    assert echo["headers"]["authorization"] == "Bearer k"
    assert echo["headers"]["host"] == HOST
    assert echo["headers"]["content-length"] == str(len('{"model":"m"}'))


@pytest.mark.parametrize("command", ["plugin:http|fetch_cancel", "plugin:http|fetch_cancel_body"])
def test_cancelling_a_body_that_never_ends_answers_the_waiting_read_and_drops_the_connection(env, command):
    app, fake = env
    name = command.split("|")[1]
    path = f"/stream?n=2&hold=never-{name}"
    rid = fetch(app, "main", BASE + path)
    app.invoke("main", "plugin:http|fetch_send", {"rid": rid})
    assert app.invoke("main", "plugin:http|fetch_read_body", {"rid": rid})["data"] == b64("chunk 0\n")
    start(app, "main", f"read-{name}", "plugin:http|fetch_read_body", {"rid": rid})
    time.sleep(0.2)
    assert outcome(app, "main", f"read-{name}")["state"] == "pending"

    # The fake holds the body for good, so the connection goes only when the cancel drops it.
    # How soon is measured by tests/bench/timings.py.
    assert app.invoke("main", command, {"rid": rid}) is None
    read = settled(app, "main", f"read-{name}")
    assert (read["state"] == "rejected" and "cancelled" in read["error"]) or read["value"]["done"] is True, read
    wait_for(lambda: fake.gone(path), what="the fake to see the connection go")
    with pytest.raises(InvokeError, match="there is no request"):
        app.invoke("main", "plugin:http|fetch_read_body", {"rid": rid})
    # Cancelling what is already gone is not an error.
    assert app.invoke("main", command, {"rid": rid}) is None


def test_cancelling_before_the_head_answers_the_waiting_send(env):
    app, fake = env
    path = "/wait?hold=never-head"
    rid = fetch(app, "main", BASE + path)
    start(app, "main", "send-held", "plugin:http|fetch_send", {"rid": rid})
    wait_for(lambda: fake.requests(path), what="the request to reach the fake")
    assert outcome(app, "main", "send-held")["state"] == "pending"
    assert app.invoke("main", "plugin:http|fetch_cancel", {"rid": rid}) is None
    sent = settled(app, "main", "send-held")
    assert sent["state"] == "rejected" and "cancelled" in sent["error"], sent
    wait_for(lambda: fake.gone(path), what="the fake to see the connection go")


REFUSED = [
    "https://evil.example/v1/models",                      # not in the list
    "http://api.openai.com/v1/models",                     # not https
    "HTTP://api.openai.com/v1/models",
    "https://api.openai.com.evil.example/v1/models",       # look-alikes
    "https://api.openai.co/v1/models",
    "https://xapi.openai.com/v1/models",
    "https://api.openai.com@evil.example/v1/models",       # user-info tricks
    "https://user:secret@api.openai.com/v1/models",
    "https://evil.example#@api.openai.com/v1/models",
    "https://evil.example?@api.openai.com/v1/models",
    "https://evil.example\\@api.openai.com/v1/models",
    "https://api.openai.com:8443/v1/models",               # other ports
    "https://api.openai.com:80/v1/models",
    "https://api.openai.com:/v1/models",
    "https://app.asana.com/oauth/token",                   # outside a host's path pattern
    "https://app.asana.com/api/../oauth/token",
    "https://app.asana.com/api/%2e%2e/oauth/token",
    "https://x.y.atlassian.net/rest/api/3/myself",         # not one site label
    "https://api.openai.com/v1/ models",                   # raw space
    "",
]


MALFORMED = [
    ({"headers": [["X-A", "1\r\nHost: evil.example"]]}, "the value of the request header X-A is not valid"),
    ({"headers": [["Bad Name", "1"]]}, "a request header name is not valid"),
    ({"headers": [["X-A"]]}, "headers must be a list of [name, value] pairs"),
    ({"method": "GET /other"}, "the request method is not valid"),
    ({"data": "***"}, None),
    ({"redirect": "sometimes"}, "redirect must be follow, manual or error"),
]


def test_refused_addresses_and_malformed_requests_make_no_traffic(env):
    app, fake = env
    mark = fake.mark()
    for url in REFUSED:
        with pytest.raises(InvokeError) as error:
            fetch(app, "main", url)
        assert "not allowed" in str(error.value) or not url, (url, str(error.value))
        assert "secret" not in str(error.value) and "/v1" not in str(error.value), str(error.value)
    for change, message in MALFORMED:
        args = {"method": "GET", "url": BASE + "/echo", "headers": [], "data": None, **change}
        with pytest.raises(InvokeError) as error:
            app.invoke("main", "plugin:http|fetch", args)
        assert message is None or str(error.value) == message, (change, str(error.value))
    # A redirect off the list stops at the first hop: nothing asks the redirect's target.
    rid = fetch(app, "main", BASE + "/redirect?to=https://evil.example/steal")
    with pytest.raises(InvokeError, match="the redirect to https://evil.example is not allowed"):
        app.invoke("main", "plugin:http|fetch_send", {"rid": rid})
    time.sleep(0.5)
    events = fake.events(mark)
    requests = [e["path"] for e in events if e["event"] == "request"]
    assert requests == ["/redirect?to=https://evil.example/steal"], events
    assert [e["event"] for e in events].count("connect") == 1, events


def test_a_redirect_within_the_list_is_followed_and_the_answer_names_the_last_address(env):
    app, fake = env
    rid = fetch(app, "main", BASE + "/redirect?to=/stream%3Fn%3D1")
    head = app.invoke("main", "plugin:http|fetch_send", {"rid": rid})
    assert head["status"] == 200 and head["url"] == BASE + "/stream?n=1"
    assert read_all(app, "main", rid) == ["chunk 0\n"]
    # In manual mode the page gets the redirect itself.
    rid = app.invoke("main", "plugin:http|fetch", {"method": "GET", "url": BASE + "/redirect?to=/elsewhere",
                                                   "headers": [], "data": None, "redirect": "manual"})
    head = app.invoke("main", "plugin:http|fetch_send", {"rid": rid})
    assert head["status"] == 302 and ["Location", "/elsewhere"] in head["headers"]
    assert read_all(app, "main", rid) == []
    assert not fake.requests("/elsewhere")


def test_the_other_pages_answer_at_once_while_requests_wait(env):
    app, fake = env
    app.wait_ready("popover")
    # One request waits for its head; another has filled its buffer and waits for the page.
    held = fetch(app, "main", BASE + "/wait?hold=unblock")
    start(app, "main", "held-send", "plugin:http|fetch_send", {"rid": held})
    big = fetch(app, "main", BASE + "/big?size=8000000")
    assert app.invoke("main", "plugin:http|fetch_send", {"rid": big})["status"] == 200
    wait_for(lambda: fake.requests("/wait?hold=unblock"), what="the held request to reach the fake")
    time.sleep(0.3)

    # Held back by the waiting requests, these would wait as long as those do: until the
    # release below. How fast they answer is measured by tests/bench/timings.py.
    version, ms = timed_invoke(app, "popover", "plugin:app|version")
    assert version == "0.5.1" and ms < PATIENCE * 1000
    _, ms = timed_invoke(app, "main", "plugin:app|name")
    assert ms < PATIENCE * 1000
    # The popover's own request goes through while the main window's wait.
    rid = fetch(app, "popover", BASE + "/stream?n=2")
    assert app.invoke("popover", "plugin:http|fetch_send", {"rid": rid})["status"] == 200
    assert "".join(read_all(app, "popover", rid)) == "chunk 0\nchunk 1\n"
    # A request belongs to the window that made it.
    with pytest.raises(InvokeError, match=f"there is no request {big}"):
        app.invoke("popover", "plugin:http|fetch_read_body", {"rid": big})

    assert outcome(app, "main", "held-send")["state"] == "pending"
    fake.release("unblock")
    sent = settled(app, "main", "held-send")
    assert sent["state"] == "resolved" and sent["value"]["status"] == 200, sent
    assert read_all(app, "main", held) == ["released\n"]
    assert app.invoke("main", "plugin:http|fetch_cancel_body", {"rid": big}) is None
    wait_for(lambda: fake.gone("/big?size=8000000"), what="the big download to stop")


def test_the_toast_page_may_reach_the_allowed_hosts(env):
    app, fake = env
    app.wait_ready("toast")
    mark = fake.mark()
    rid = fetch(app, "toast", BASE + "/stream?n=2&delay=50")
    head = app.invoke("toast", "plugin:http|fetch_send", {"rid": rid})
    assert head["status"] == 200
    assert "".join(read_all(app, "toast", rid)) == "chunk 0\nchunk 1\n"
    assert [e["path"] for e in fake.events(mark) if e["event"] == "request"] == ["/stream?n=2&delay=50"]
    with pytest.raises(InvokeError, match="not allowed"):
        fetch(app, "toast", "https://evil.example/")
