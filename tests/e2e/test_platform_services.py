"""The platform services the pages call as "plugin:<service>|<command>": the store file shared by
the main and Quick Add windows, file access within the home folder, and the scopes of the opener
and the HTTP client."""

import json

import pytest

from harness import InvokeError, start_fake, store_file, wait_for


def test_a_save_in_one_window_reaches_the_other_and_lands_on_disk_whole(app, desktop):
    app.wait_ready("popover")
    app.eval_async("popover", """
        window.__heard = [];
        window.__QUORBEL__.listen('store://change', (e) => window.__heard.push(e.payload));
        window.__QUORBEL__.invoke('plugin:store|load', {path: 'quorbel.json', options: {autoSave: false}})
          .then(() => done(true));""")
    rid = app.invoke("main", "plugin:store|load", {"path": "quorbel.json", "options": {"autoSave": False}})["rid"]
    document = {"version": 1, "todos": [], "projects": [], "mark": "e2e"}
    app.invoke("main", "plugin:store|set", {"rid": rid, "key": "data", "value": document})
    app.invoke("main", "plugin:store|save", {"rid": rid})

    heard = app.eval("popover", "return window.__heard.filter((p) => p.key === 'data' && p.value && p.value.mark)")
    assert heard and heard[-1] == {"path": "quorbel.json", "key": "data", "value": document, "exists": True}
    on_disk = json.loads(store_file(desktop).read_text())
    assert on_disk["data"] == document
    assert store_file(desktop).stat().st_mode & 0o777 == 0o600
    leftovers = [p.name for p in store_file(desktop).parent.iterdir() if ".tmp-" in p.name]
    assert leftovers == []


def test_an_unreadable_store_file_is_kept_aside_not_overwritten(desktop, start_app):
    store_file(desktop).parent.mkdir(parents=True, exist_ok=True)
    store_file(desktop).write_text('{"data": {"todos": [')
    driver = start_app()
    driver.invoke("main", "plugin:store|load", {"path": "quorbel.json", "options": {"autoSave": False}})
    kept = [p for p in store_file(desktop).parent.iterdir() if p.name.startswith("quorbel.json.unreadable-")]
    assert len(kept) == 1
    assert kept[0].read_text() == '{"data": {"todos": ['
    assert "[quorbel] load failed" in driver.app_log()


def test_files_are_reachable_under_home_only_and_never_from_the_toast(app, desktop):
    folder = desktop.home / "Sync"
    folder.mkdir()
    (folder / "quorbel.json").write_text('{"version":1}')
    assert app.invoke("main", "plugin:fs|read_text_file", {"path": str(folder / "quorbel.json")}) == '{"version":1}'
    with pytest.raises(InvokeError):
        app.invoke("main", "plugin:fs|read_text_file", {"path": "/etc/hostname"})
    app.invoke("main", "plugin:fs|write_text_file", {"path": str(folder / "out.json"), "contents": "{}"})
    assert (folder / "out.json").read_text() == "{}"
    labels = app.window_labels()
    if "toast" in labels:
        app.wait_ready("toast")
        with pytest.raises(InvokeError):
            app.invoke("toast", "plugin:fs|read_text_file", {"path": str(folder / "quorbel.json")})


@pytest.mark.parametrize("command,args", [
    ("plugin:http|fetch", {"method": "GET", "url": "https://example.com/", "headers": [], "data": None}),
    ("plugin:http|fetch", {"method": "GET", "url": "http://127.0.0.1:9/", "headers": [], "data": None}),
    ("plugin:opener|open_url", {"url": "javascript:alert(1)"}),
    ("plugin:opener|open_path", {"path": "/etc/passwd"}),
])
def test_scopes_refuse_what_is_outside_them(app, command, args):
    with pytest.raises(InvokeError):
        app.invoke("main", command, args)


def test_app_identity_and_folders(app, desktop):
    assert app.invoke("main", "plugin:app|name") == "Quorbel"
    assert app.invoke("main", "plugin:app|version") == "0.5.1"
    assert app.invoke("main", "plugin:app|identifier") == "com.quorbel.app"
    cache = app.invoke("main", "plugin:path|resolve_directory", {"directory": "AppCache", "path": "attachments"})
    assert cache == str(desktop.home / ".cache/com.quorbel.app/attachments")


def test_a_watched_file_reports_a_replace_to_its_page(app, desktop):
    target = desktop.home / "Sync" / "quorbel.json"
    target.parent.mkdir()
    rid = app.eval_async("main", """
        window.__watch = [];
        window.__QUORBEL__.listen('fs://watch', (e) => window.__watch.push(e.payload));
        window.__QUORBEL__.invoke('plugin:fs|watch', {paths: [arguments[0]], options: {recursive: false}}).then(done);
    """, str(target))
    temp = target.with_name(".quorbel.json.tmp")
    temp.write_text('{"version":1}')
    temp.replace(target)
    wait_for(lambda: app.eval("main", "return window.__watch.length") > 0, what="a watch event")
    events = app.eval("main", "return window.__watch")
    assert all(e["rid"] == rid for e in events)
    assert any(str(target) in e["paths"] for e in events)
    app.invoke("main", "plugin:resources|close", {"rid": rid})


def test_reveal_shows_the_item_in_the_file_manager(app, desktop):
    log = desktop.tmp / "file-manager.log"
    start_fake(desktop, "file-manager.py", "--log", log)  # ends with the desktop
    item = desktop.home / "report one.pdf"
    item.write_text("%PDF")
    app.invoke("main", "plugin:opener|reveal_item_in_dir", {"paths": [str(item)]})
    wait_for(lambda: log.exists() and log.read_text().strip(), what="a ShowItems call")
    call = json.loads(log.read_text().splitlines()[0])
    assert call == {"method": "ShowItems", "uris": [item.as_uri()]}
    with pytest.raises(InvokeError):
        app.invoke("main", "plugin:opener|reveal_item_in_dir", {"paths": ["/etc/passwd"]})


def test_a_link_opens_in_the_default_application_without_the_apps_rendering_switches(app, desktop):
    # A stand-in browser, the user's default for https, that writes down what it was started with.
    out = desktop.tmp / "browser-started.txt"
    script = desktop.tmp / "browser"
    script.write_text(f"#!/bin/sh\n{{ env; echo \"url=$1\"; }} > {out}.part && mv {out}.part {out}\n")
    script.chmod(0o755)
    apps = desktop.home / ".local/share/applications"
    apps.mkdir(parents=True, exist_ok=True)
    (apps / "stand-in-browser.desktop").write_text(
        f"[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec={script} %u\n"
        "MimeType=x-scheme-handler/https;\n")
    (desktop.home / ".config" / "mimeapps.list").write_text(
        "[Default Applications]\nx-scheme-handler/https=stand-in-browser.desktop\n")

    app.invoke("main", "plugin:opener|open_url", {"url": "https://example.com/a?b=1"})
    started = wait_for(lambda: out.exists() and out.read_text(), what="the browser to start")
    assert "url=https://example.com/a?b=1" in started
    # The app paints without GL here and told GDK and WebKit so; a browser it starts must not
    # inherit that.
    assert "GDK_GL=" not in started and "WEBKIT_DISABLE_DMABUF_RENDERER=" not in started
    assert f"HOME={desktop.home}" in started
