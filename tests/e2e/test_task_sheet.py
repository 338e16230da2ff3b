"""The task sheet in the real program: a file attached through the page's file input is kept in the
device's file store, still there after a restart, and opens in the default application; a file of
a kind that could run is shown in its folder instead; a file over 10 MB is refused."""

import json

from harness import seed_store, start_fake, store_file, todo, wait_for

PDF = b"%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n"
FILE_INPUT = "[data-slot=attach-file-input]"


def open_sheet(app, todo_id):
    app.eval("main", "window.__quorbelRoot.ops.openTodo(arguments[0])", todo_id)
    app.element("main", "[data-slot=sheet-content] textarea[aria-label=Title]")


def attach(app, path):
    # WebDriver answers the file input's chooser with the path, as the user's pick would.
    app.type_text("main", FILE_INPUT, str(path))


def stored_todo(desktop, todo_id):
    data = json.loads(store_file(desktop).read_text())["data"]
    return next(t for t in data["todos"] if t["id"] == todo_id)


def stand_in_viewer(desktop, mime):
    """A default application for `mime` that writes down the file it was asked to open."""
    out = desktop.tmp / "opened.txt"
    script = desktop.tmp / "viewer"
    script.write_text(f"#!/bin/sh\n{{ echo \"$1\"; cat \"$1\" | head -c 8; }} > {out}.part && mv {out}.part {out}\n")
    script.chmod(0o755)
    apps = desktop.home / ".local/share/applications"
    apps.mkdir(parents=True, exist_ok=True)
    (apps / "stand-in-viewer.desktop").write_text(
        f"[Desktop Entry]\nType=Application\nName=Stand-in viewer\nExec={script} %f\nMimeType={mime};\n")
    (desktop.home / ".config" / "mimeapps.list").write_text(
        f"[Default Applications]\n{mime}=stand-in-viewer.desktop\n")
    return out


def test_a_pdf_is_kept_on_the_device_and_opens_after_a_restart(desktop, start_app):
    item = todo("Read the contract")
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [item]}})
    pdf = desktop.home / "contract.pdf"
    pdf.write_bytes(PDF)
    opened = stand_in_viewer(desktop, "application/pdf")

    app = start_app()
    open_sheet(app, item["id"])
    attach(app, pdf)
    wait_for(lambda: stored_todo(desktop, item["id"]).get("attachments"), what="the attachment saved")
    [attachment] = stored_todo(desktop, item["id"])["attachments"]
    assert attachment["name"] == "contract.pdf"
    assert attachment["file"]["size"] == len(PDF) and attachment["file"]["type"] == "application/pdf"
    assert attachment["url"] == "quorbel-file:" + attachment["file"]["id"]
    app.close()

    app = start_app()
    open_sheet(app, item["id"])
    row = f"[data-attachment-id='{attachment['id']}']"
    wait_for(lambda: "not downloaded" not in app.eval("main", "return document.querySelector(arguments[0]).textContent", row),
             what="the file found in the store after the restart")
    app.click("main", row + " .attachment-title")
    copy = desktop.home / ".cache/com.quorbel.app/attachments" / attachment["file"]["id"] / "contract.pdf"
    seen = wait_for(lambda: opened.exists() and opened.read_text(), what="the viewer to open the file")
    assert seen.splitlines()[0] == str(copy)
    assert copy.read_bytes() == PDF
    assert copy.stat().st_mode & 0o111 == 0
    # The file store lives in the app's own data folder.
    assert list((desktop.data_dir / "web/databases/indexeddb").rglob("IndexedDB.sqlite3"))


def test_a_file_that_could_run_is_shown_in_its_folder_not_opened(desktop, start_app):
    item = todo("Look at the launcher")
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [item]}})
    launcher = desktop.home / "tool.desktop"
    launcher.write_text("[Desktop Entry]\nType=Application\nName=Tool\nExec=touch /tmp/never\n")
    opened = stand_in_viewer(desktop, "application/x-desktop")
    log = desktop.tmp / "file-manager.log"
    start_fake(desktop, "file-manager.py", "--log", log)

    app = start_app()
    open_sheet(app, item["id"])
    attach(app, launcher)
    wait_for(lambda: stored_todo(desktop, item["id"]).get("attachments"), what="the attachment saved")
    [attachment] = stored_todo(desktop, item["id"])["attachments"]
    app.click("main", f"[data-attachment-id='{attachment['id']}'] .attachment-title")
    wait_for(lambda: log.exists() and log.read_text().strip(), what="a ShowItems call")
    copy = desktop.home / ".cache/com.quorbel.app/attachments" / attachment["file"]["id"] / "tool.desktop"
    assert json.loads(log.read_text().splitlines()[0]) == {"method": "ShowItems", "uris": [copy.as_uri()]}
    notice = wait_for(lambda: app.eval("main", "const n = document.querySelector('.attachments [role=status]'); return n && n.textContent"),
                      what="the notice")
    assert "shown in its folder" in notice
    assert not opened.exists()
    assert copy.stat().st_mode & 0o111 == 0


def test_a_file_over_ten_megabytes_is_refused(desktop, start_app):
    item = todo("Send the video")
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [item]}})
    big = desktop.home / "big.bin"
    big.write_bytes(b"\0" * (11 * 1024 * 1024))

    app = start_app()
    open_sheet(app, item["id"])
    attach(app, big)
    alert = wait_for(lambda: app.eval("main", "const n = document.querySelector('.attachments [role=alert]'); return n && n.textContent"),
                     what="the refusal")
    assert alert == "That file is 11 MB. Quorbel keeps files up to 10 MB; a link to it will attach."
    assert not stored_todo(desktop, item["id"]).get("attachments")


def put(app, css, text):
    """Replaces a field's text as a paste would, line breaks and all."""
    app.eval("main", """const f = document.querySelector(arguments[0]);
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(f, arguments[1]);
      f.dispatchEvent(new Event('input', { bubbles: true }));""", css, text)


def test_the_title_and_comment_fields_grow_with_their_text_and_shrink_back(desktop, start_app):
    item = todo("Plan")
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [item]}})
    app = start_app()
    open_sheet(app, item["id"])
    title = "[data-slot=sheet-content] textarea[aria-label=Title]"
    comment = "[data-slot=sheet-content] textarea[aria-label='Add a comment']"
    # This engine has no field-sizing, so the page measures: the field's box and the height its
    # text needs must agree whatever the text.
    fit = """const f = document.querySelector(arguments[0]);
      return { box: f.getBoundingClientRect().height, text: f.scrollHeight + f.offsetHeight - f.clientHeight,
               overflows: f.scrollHeight > f.clientHeight };"""
    one_line = app.eval("main", fit, title)
    assert not one_line["overflows"]

    app.type_text("main", title, " the figures for the spring and the autumn, with the appendix and its tables")
    wait_for(lambda: app.eval("main", fit, title)["box"] > one_line["box"] * 1.5, what="the title on more lines")
    grown = app.eval("main", fit, title)
    assert not grown["overflows"] and abs(grown["box"] - grown["text"]) <= 1
    # Cut back to a short title, it returns to one line.
    put(app, title, "Plan")
    wait_for(lambda: app.eval("main", fit, title)["box"] == one_line["box"], what="the title back on one line")

    # The comment box starts at two rows and stops growing at 160 px, scrolling beyond.
    two_rows = app.eval("main", fit, comment)
    app.type_text("main", comment, "one")
    assert app.eval("main", fit, comment)["box"] == two_rows["box"]
    put(app, comment, "\n".join(["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"]))
    wait_for(lambda: app.eval("main", fit, comment)["box"] >= 159, what="the comment box at its tallest")
    tallest = app.eval("main", fit, comment)
    assert tallest["box"] <= 161 and tallest["overflows"]
