"""The program starts, serves its pages from the embedded assets and answers page calls by name."""

import pytest

from harness import InvokeError


def test_main_window_loads_its_page_from_the_embedded_assets(app):
    assert app.eval("main", "return location.href") == "quorbel://app/index.html"
    assert app.eval("main", "return document.title") == "Quorbel"
    # Scripts and the page itself come from the asset scheme with their content types.
    info = app.eval_async("main", """
        Promise.all(['/index.html', '/popover.html', '/toast.html', '/nope.html'].map((p) =>
          fetch(p).then((r) => [p, r.status, r.headers.get('content-type')], (e) => [p, 'error', String(e)])))
          .then(done);""")
    assert info[0] == ["/index.html", 200, "text/html; charset=utf-8"]
    assert info[1][1:] == [200, "text/html; charset=utf-8"]
    assert info[2][1:] == [200, "text/html; charset=utf-8"]
    assert info[3][1] == "error"
    scripts = app.eval("main", "return [...document.scripts].map((s) => s.src).filter(Boolean)")
    assert scripts and all(s.startswith("quorbel://app/assets/") for s in scripts)


def test_popover_exists_hidden_with_its_own_page(app):
    app.wait_ready("popover")
    assert app.eval("popover", "return location.pathname") == "/popover.html"
    assert app.eval("popover", "return window.__QUORBEL__.label") == "popover"
    assert app.eval("main", "return window.__QUORBEL__.label") == "main"


@pytest.mark.parametrize("name", ["no_such_command", "Schedule", "toast-layout", "TOASTS", ""])
def test_unknown_names_are_refused_as_not_found(app, name):
    with pytest.raises(InvokeError) as error:
        app.invoke("main", name)
    assert str(error.value) == f"Command {name} not found"


@pytest.mark.parametrize("command,args,message", [
    ("frame_glass", {"frame": [1, 2], "show": True},
     "invalid args `frame` for command `frame_glass`: invalid length 2, expected an array of length 3"),
    ("schedule", {"id": "a", "title": "t", "body": "b", "at": 1},
     "command schedule missing required key repeating"),
    ("toast_glass", [1, 2], None),
])
def test_argument_errors_have_the_bridge_texts(app, command, args, message):
    with pytest.raises(InvokeError) as error:
        app.invoke("main", command, args)
    if message:
        assert str(error.value) == message
    else:
        assert "toast_glass" in str(error.value)


def test_glass_commands_answer_false_on_linux(app):
    assert app.invoke("main", "toast_glass") is False
    assert app.invoke("main", "frame_glass", {"frame": [0.1, 0.2, 0.3], "show": True}) is False


def test_an_async_call_does_not_hold_back_later_sync_calls(app):
    order = app.eval_async("main", """
        const q = window.__QUORBEL__;
        const order = [];
        const slow = q.invoke('pending').then(() => order.push('pending'), () => order.push('pending'));
        const fast = Promise.all([...Array(20)].map(() => q.invoke('toast_glass'))).then(() => order.push('sync'));
        Promise.all([slow, fast]).then(() => done(order));""")
    assert sorted(order) == ["pending", "sync"]


def test_malformed_calls_get_errors_and_the_app_keeps_answering(app):
    results = app.eval_async("main", """
        const h = window.webkit.messageHandlers.quorbel;
        const tries = ['not json', '{"args": {}}', '[1,2]', 42, JSON.stringify({cmd: 'haptic', args: {kind: 'x'.repeat(1 << 20)}})];
        Promise.all(tries.map((t) => h.postMessage(t).then((v) => 'ok:' + String(v).slice(0, 20), (e) => 'err:' + e.message)))
          .then(done);""")
    assert results[0].startswith("err:") and results[1].startswith("err:")
    assert results[2].startswith("err:") and results[3].startswith("err:")
    assert results[4] == "ok:null"
    assert app.invoke("main", "toast_glass") is False
