"""The task sheet in the real program: a file attached through the page's file input is kept in the
device's file store, still there after a restart, and opens in the default application; a file of
a kind that could run is shown in its folder instead; a file over 10 MB is refused; a file dragged
in from a file manager is kept like a chosen one; the "Saved" badge does not move the sheet."""

import json

from harness import PATIENCE, X, seed_store, start_fake, store_file, todo, wait_for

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


def test_the_saved_badge_comes_and_goes_without_moving_the_sheet(desktop, start_app):
    item = todo("Plan")
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [item]}})
    app = start_app()
    open_sheet(app, item["id"])
    title = "[data-slot=sheet-content] textarea[aria-label=Title]"
    place = """return { badge: !!document.querySelector('[data-slot=sheet-content] .sheet-saved'),
      title: document.querySelector(arguments[0]).getBoundingClientRect().top };"""

    def with_badge(shown):
        now = app.eval("main", place, title)
        return now if now["badge"] == shown else None

    before = app.eval("main", place, title)
    assert not before["badge"]
    app.type_text("main", title, " the trip")
    assert wait_for(lambda: with_badge(True), what="the Saved badge")["title"] == before["title"]
    # It leaves 2.6 s after the save.
    assert wait_for(lambda: with_badge(False), what="the badge gone")["title"] == before["title"]


def test_a_file_dragged_in_from_a_file_manager_is_kept(desktop, start_app):
    item = todo("Read the report")
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [item]}})
    report = desktop.home / "report.pdf"
    report.write_bytes(PDF)
    x = X(desktop)
    app = start_app()
    open_sheet(app, item["id"])
    main = x.geometry(x.window("main", app.app_pid()))
    # The sheet slides in; its place is read once it stands still.
    centre = """const r = document.querySelector('section.attachments').getBoundingClientRect();
      return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];"""
    seen = []

    def still():
        seen.append(app.eval("main", centre))
        return len(seen) >= 5 and len({tuple(p) for p in seen[-5:]}) == 1 and seen[-1]

    to_x, to_y = wait_for(still, interval=0.1, what="the sheet in place")
    to_x, to_y = main.x + to_x, main.y + to_y
    # The stand-in offers the file as a file manager does: by its address, not its bytes.
    start_fake(desktop, "drag-source.py", report, 10, 10)
    source = x.geometry(x.window("Drag source"))
    from_x, from_y = source.x + source.width // 2, source.y + source.height // 2
    over = "return document.querySelector('section.attachments').classList.contains('is-over')"

    def drag_over():
        # A press, a few moves on the source to start the drag, then on to the attachments. A
        # drag from before is let go over the source, where it drops nothing.
        x.move_pointer(from_x, from_y)
        x.xdotool("mouseup", "1")
        x.xdotool("mousedown", "1")
        for step in range(1, 6):
            x.move_pointer(from_x + step * 4, from_y + step * 4)
        for step in range(1, 21):
            x.move_pointer(from_x + (to_x - from_x) * step // 20, from_y + (to_y - from_y) * step // 20)
        return wait_for(lambda: x.move_pointer(to_x + 1, to_y) or x.move_pointer(to_x, to_y) or app.eval("main", over),
                        timeout=PATIENCE / 3, what="the drag over the attachments")

    # Let go once the page has taken the drag over its attachments; a drag that never got going
    # on a busy machine is let go and made again.
    wait_for(drag_over, timeout=3 * PATIENCE, interval=0, what="the drag over the attachments")
    x.xdotool("mouseup", "1")
    wait_for(lambda: stored_todo(desktop, item["id"]).get("attachments"), what="the dropped file saved")
    [attachment] = stored_todo(desktop, item["id"])["attachments"]
    assert attachment["name"] == "report.pdf"
    assert attachment["file"]["size"] == len(PDF)
