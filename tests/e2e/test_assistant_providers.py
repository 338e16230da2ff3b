"""Say it's provider adapters in the real program: requests leave through the shell's HTTP
client and reach local HTTPS stand-ins of the model APIs (fakes/model-apis.py), which speak each
API's streaming format. The test settings file maps the API hosts to the stand-in and trusts only
its CA, so nothing here can reach the network."""

from __future__ import annotations

import json
import subprocess

import pytest

from harness import APP, Desktop, Driver, HERE, stop, wait_for
from test_assistant_core import build_setting, bundle

HOSTS = {k: build_setting(f"QUORBEL_HOST_{k}") for k in ("ANTHROPIC", "OPENAI", "XAI", "GOOGLE")}
MODELS = {"anthropic": "claude-sonnet-5-5", "openai": "gpt-5", "grok": "grok-4", "gemini": "gemini-2.5-flash"}
BUY_MILK = {"title": "Buy milk", "due": "2026-10-30"}


class ModelApis:
    def __init__(self, desktop: Desktop):
        self.dir = desktop.tmp / "model-apis"
        self.log = self.dir / "events.jsonl"
        self.proc = desktop.spawn(
            ["/usr/bin/python3", str(HERE / "fakes" / "model-apis.py"), "--dir", str(self.dir),
             "--hosts", ",".join(HOSTS.values()), "--log", str(self.log), "--lifetime", "300"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline().split()
        if len(line) != 2 or line[0] != "port":
            stop(self.proc)
            raise RuntimeError(f"the model API stand-in did not start ({line!r})")
        self.port = int(line[1])
        self.ca = self.dir / "ca.pem"

    def events(self) -> list[dict]:
        if not self.log.exists():
            return []
        return [json.loads(line) for line in self.log.read_text().splitlines() if line.strip()]

    def mark(self) -> int:
        return len(self.events())

    def since(self, mark: int) -> list[dict]:
        return self.events()[mark:]


@pytest.fixture(scope="module")
def env():
    desktop = Desktop()
    drivers = []
    try:
        apis = ModelApis(desktop)
        # The API hosts first, then every other host and port: a refused address that slipped
        # through would show up in the stand-in's log instead of leaving the machine.
        connect = [f"{host}:443:127.0.0.1:{apis.port}" for host in HOSTS.values()] + [f"::127.0.0.1:{apis.port}"]
        folder = desktop.home / ".config" / "com.quorbel.app"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "automation-test.json").write_text(json.dumps({"httpCaFile": str(apis.ca), "httpConnectTo": connect}))
        app = Driver(desktop, binary=APP)
        drivers.append(app)
        app.wait_ready("main")
        app.eval("main", bundle("automation-providers.ts") + "\nreturn true;")
        yield app, apis
    finally:
        for driver in drivers:
            driver.close()
        desktop.close()


def ask(app, provider, key, abort_after_ms=None):
    return app.eval_async("main", """
        const [provider, model, key, abortAfter] = arguments;
        window.__quorbelProviders.askProvider(provider, model, key, 'Buy milk tomorrow', abortAfter ?? undefined)
          .then(done, (e) => done({ threw: String(e && e.message || e) }));""",
                          provider, MODELS[provider], key, abort_after_ms, timeout=60)


@pytest.mark.parametrize("provider", ["anthropic", "openai", "grok", "gemini"])
def test_an_answer_streams_in_through_the_shell(env, provider):
    app, apis = env
    mark = apis.mark()
    events = ask(app, provider, "qk-good")
    ops = [e for e in events if e["type"] == "op"]
    assert [e["type"] for e in events] == ["text", "op", "done"], events
    assert events[0]["text"] == "On it."
    assert ops[0]["tool"] == "add_task" and ops[0]["input"] == BUY_MILK
    assert events[-1]["stop"] == "tool_use"
    requests = [e for e in apis.since(mark) if e["event"] == "request"]
    assert len(requests) == 1  # one request: no retries
    request = requests[0]
    assert request["key"] == "qk-good" and request["method"] == "POST"
    if provider == "anthropic":
        assert request["host"] == HOSTS["ANTHROPIC"] and request["path"] == "/v1/messages"
        assert request["body"]["model"] == "claude-sonnet-5-5" and request["body"]["stream"] is True
    elif provider == "gemini":
        assert request["host"] == HOSTS["GOOGLE"]
        assert request["path"] == "/v1beta/models/gemini-2.5-flash:streamGenerateContent?alt=sse"
        assert events[-1]["model"] == "gemini-2.5-flash-001"
    else:
        assert request["host"] == HOSTS["XAI" if provider == "grok" else "OPENAI"] and request["path"] == "/v1/responses"
        assert request["body"]["model"] == MODELS[provider]
        assert request["body"].get("store") is (False if provider == "grok" else None)


@pytest.mark.parametrize("provider,key,message", [
    ("anthropic", "qk-refused", "That Claude key wasn't accepted. Check it in Settings."),
    ("anthropic", "qk-midstream", "Claude couldn't answer (no status)."),
    ("openai", "qk-busy", "ChatGPT is busy, or the key is out of credit. Try again shortly."),
    ("grok", "qk-midstream", "Grok couldn't answer that. Try again."),
    ("openai", "qk-broken", "ChatGPT couldn't answer (500)."),
    ("gemini", "qk-refused", "That Gemini key wasn't accepted. Check it in Settings."),
    ("gemini", "qk-busy", "Gemini is busy, or the key has hit its limit. Try again shortly."),
])
def test_failures_read_as_our_own_sentences(env, provider, key, message):
    app, _ = env
    events = ask(app, provider, key)
    assert events[-1] == {"type": "error", "message": message}
    assert all(e["type"] != "done" for e in events)
    assert not any(key in json.dumps(e) for e in events if e["type"] == "error")


def test_an_aborted_request_reports_nothing_and_lets_go_of_the_connection(env):
    app, apis = env
    mark = apis.mark()
    assert ask(app, "anthropic", "qk-hang", abort_after_ms=800) == []
    wait_for(lambda: any(e["event"] == "gone" for e in apis.since(mark)), what="the connection to go")


def test_key_checks_list_the_usable_models(env):
    app, _ = env
    check = lambda provider, key: app.eval_async("main", """
        window.__quorbelProviders.checkKey(arguments[0], arguments[1]).then(done);""", provider, key, timeout=60)
    assert check("anthropic", "qk-good") == {"ok": {"model": "claude-sonnet-5-5", "models": ["claude-sonnet-5-5"]}}
    assert check("openai", "qk-good") == {"ok": {"model": "gpt-5-mini", "models": ["gpt-5-mini", "gpt-5"]}}
    assert check("grok", "qk-good") == {"ok": {"model": "grok-4", "models": ["grok-4", "grok-3"]}}
    assert check("gemini", "qk-good") == {"ok": {"model": "gemini-3-flash", "models": ["gemini-3-flash", "gemini-2.5-pro"]}}
    assert check("openai", "qk-refused") == {"error": "That OpenAI key wasn't accepted. Make sure it was copied in full."}
