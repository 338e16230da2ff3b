"""The page shells as the program serves them: the theme stamp before the first paint, the toast
that stays dark, the panel's pre-painted shadow and the list's fade that look like what they stand
in for, the tray title that counts open urgent to-dos outside the backlog, and the main window's
page on the screen."""

import struct
import time
import zlib

import pytest

from harness import APP, PATIENCE, SHIPPED_APP, X, launch_app, seed_store, stamp, todo, wait_for

THEME_KEY = "quorbel:theme2"


# ---- the theme stamp ----

# The page's shell as served, written into a same-origin frame without its modules, with two probes: a
# classic script at the start of the body (before anything can paint) and a module script
# (module scripts run in order, so this one runs before the page's own would).
PROBE = """
const [page, stored, host] = arguments;
const snap = "(function () { var r = document.documentElement;" +
  " return (r.getAttribute('data-velmo-theme') || 'none') + (r.classList.contains('dark') ? ' .dark' : ''); })()";
const restore = localStorage.getItem('quorbel:theme2');
if (stored === null) localStorage.removeItem('quorbel:theme2'); else localStorage.setItem('quorbel:theme2', stored);
fetch(page).then((r) => r.text()).then((html) => {
  html = html.replace(/<script type="module"[^>]*><\\/script>/g, '').replace(/<link rel="modulepreload"[^>]*>/g, '');
  html = html.replace('<head>', '<head><script type="module">parent.__probe.module = ' + snap + ';</script>');
  html = html.replace('<body>', '<body><script>parent.__probe.body = ' + snap + ';</script>');
  if (host) html = html.replace('<html lang="en">', '<html lang="en" data-theme="' + host + '">');
  window.__probe = {};
  const frame = document.createElement('iframe');
  frame.style.cssText = 'position:fixed;width:1px;height:1px;opacity:0;pointer-events:none';
  // about:blank is the one foreign address the views load; writing into it keeps the parser's order.
  document.body.appendChild(frame);
  frame.onload = () => {
    const seen = window.__probe;
    frame.remove();
    if (restore === null) localStorage.removeItem('quorbel:theme2'); else localStorage.setItem('quorbel:theme2', restore);
    done(seen);
  };
  const doc = frame.contentDocument;
  doc.open();
  doc.write(html);
  doc.close();
}, (error) => done({ error: String(error) }));
"""

STAMP_CASES = [
    # stored choice, host stamp, theme
    ("light", None, "light"),
    ("dark", "light", "dark .dark"),
    (None, None, "dark .dark"),
    (None, "light", "light"),
    ("system", "light", "light"),
    ("system", None, "dark .dark"),
]


@pytest.mark.parametrize("page", ["/index.html", "/popover.html"])
def test_the_served_shell_stamps_the_theme_before_anything_paints(app, page):
    seen = {}
    for stored, host, _ in STAMP_CASES:
        probe = app.eval_async("main", PROBE, page, stored, host)
        seen[(stored, host)] = (probe.get("body"), probe.get("module"), probe.get("error"))
    assert seen == {(stored, host): (theme, theme, None) for stored, host, theme in STAMP_CASES}


def stamps(app, label):
    return app.eval(label, "const r = document.documentElement;"
                           "return [r.getAttribute('data-velmo-theme'), r.classList.contains('dark')]")


def png_line(png: bytes, y: int) -> tuple[bytes, int]:
    """Row y of an 8-bit, non-interlaced PNG, with its bytes per pixel."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, header = 8, b"", None
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and interlace == 0 and colour in (2, 6)
    bpp = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), width * bpp
    prev = bytearray(stride)
    for row in range(y + 1):
        kind, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
    return bytes(prev), bpp


def png_pixel(png: bytes, x: int, y: int) -> tuple:
    """The RGB(A) value at (x, y) of an 8-bit, non-interlaced PNG."""
    line, bpp = png_line(png, y)
    return tuple(line[x * bpp:(x + 1) * bpp])


def test_a_stored_light_theme_paints_light_while_the_toast_stays_dark(app):
    app.wait_ready("popover")
    app.wait_ready("toast")
    # Glass off: without a compositor a see-through frame shows black, whatever the theme.
    app.eval("main", f"localStorage.setItem('{THEME_KEY}', 'light'); localStorage.setItem('quorbel:glass', 'off')")
    for label in ("main", "popover", "toast"):
        app.reload(label)
    assert stamps(app, "main") == ["light", False]
    assert stamps(app, "popover") == ["light", False]
    assert stamps(app, "toast") == ["dark", True]

    shot = app.screenshot("main")
    r, g, b = png_pixel(shot, 300, 400)[:3]
    assert min(r, g, b) > 200, (r, g, b)

    app.eval("main", f"localStorage.setItem('{THEME_KEY}', 'dark')")
    app.reload("main")
    assert stamps(app, "main") == ["dark", True]
    r, g, b = png_pixel(app.screenshot("main"), 300, 400)[:3]
    assert max(r, g, b) < 60, (r, g, b)


# The main panel's shadows and edge are a pre-painted image: it must look like the box shadow it
# stands in for, in either theme, and follow a theme change.
PANEL_EDGE = """
const r = document.querySelector('[data-slot=sidebar-inset]').getBoundingClientRect();
const css = getComputedStyle(document.querySelector('[data-slot=sidebar-inset]'));
return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, shadow: css.boxShadow, image: css.borderImageSource};
"""


def pixel_gap(one: bytes, other: bytes, point) -> int:
    """The largest difference of a colour channel at `point` between two screenshots."""
    a, b = png_pixel(one, *point)[:3], png_pixel(other, *point)[:3]
    return max(abs(p - q) for p, q in zip(a, b))


def stamped_and_plain(app, stamp: str, edge: str) -> tuple[bytes, bytes]:
    """The main window with the root's pre-painted shadow `stamp`, and without it once the plain
    box shadow is back; the stamp is put back."""
    painted = app.screenshot("main")
    app.eval("main", f"document.documentElement.removeAttribute('{stamp}')")
    wait_for(lambda: app.eval("main", edge)["shadow"] != "none", what="the plain box shadow back")
    plain = app.screenshot("main")
    app.eval("main", f"document.documentElement.setAttribute('{stamp}', '')")
    return painted, plain


def test_the_main_panel_wears_a_pre_painted_shadow_that_looks_like_the_box_shadow(app):
    app.eval("main", "localStorage.setItem('quorbel:glass', 'off')")
    images = {}
    for theme in ("light", "dark"):
        app.eval("main", f"localStorage.setItem('{THEME_KEY}', '{theme}')")
        app.reload("main")
        wait_for(lambda: app.eval("main", "return document.documentElement.hasAttribute('data-panel-shadow')"
                                          " && !!document.querySelector('[data-slot=sidebar-inset]')"),
                 what=f"the pre-painted panel shadow in {theme}")
        edge = app.eval("main", PANEL_EDGE)
        assert edge["shadow"] == "none" and edge["image"].startswith('url("data:image/png'), edge
        images[theme] = edge["image"]
        # Beside the panel's left edge, above and below the sidebar's list, and in its corners.
        left, top, bottom = int(edge["left"]), int(edge["top"]), int(edge["bottom"])
        points = [(left - 1, 40), (left - 4, 40), (left - 12, 40), (left - 1, bottom - 20), (left - 4, bottom - 20),
                  (left, top + 1), (left + 1, top + 1), (left, bottom - 2), (left + 1, bottom - 1), (left, 40)]
        painted, plain = stamped_and_plain(app, "data-panel-shadow", PANEL_EDGE)
        for point in points:
            assert pixel_gap(painted, plain, point) <= 6, (theme, point, pixel_gap(painted, plain, point))
    assert images["light"] != images["dark"]


# The right drawer's window shadow is a pre-painted image too, with the same promise.
DRAWER_EDGE = """
const d = document.querySelector('.velmo-right-drawer');
if (!d || d.getAnimations().some((a) => a.playState === 'running')) return null;
const r = d.getBoundingClientRect(), css = getComputedStyle(d);
return {left: r.left, bottom: r.bottom, shadow: css.boxShadow, image: css.borderImageSource};
"""


NO_DRAWER_SHADOW = """
const s = document.createElement('style'); s.id = 'no-drawer-shadow';
s.textContent = '.velmo-right-drawer { box-shadow: none !important; border-image: none !important }';
document.head.appendChild(s);
"""


def test_the_right_drawer_wears_a_pre_painted_shadow_that_looks_like_the_box_shadow(desktop, start_app):
    item = todo("Sort the garden shed")
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [item]}})
    app = start_app()
    app.eval("main", "localStorage.setItem('quorbel:glass', 'off')")
    for theme in ("light", "dark"):
        app.eval("main", f"localStorage.setItem('{THEME_KEY}', '{theme}')")
        app.reload("main")
        wait_for(lambda: app.eval("main", "return !!window.__quorbelRoot"), what="the main window's root")
        app.eval("main", "window.__quorbelRoot.ops.openTodo(arguments[0])", item["id"])
        wait_for(lambda: app.eval("main", DRAWER_EDGE), what=f"the task sheet open in {theme}")
        edge = app.eval("main", DRAWER_EDGE)
        assert app.eval("main", "return document.documentElement.hasAttribute('data-drawer-shadow')")
        assert edge["shadow"] == "none" and edge["image"].startswith('url("data:image/png'), edge
        # Beside the drawer's left edge: near the top, where the drop thins the shadow, and below.
        left, bottom = int(edge["left"]), int(edge["bottom"])
        points = [(left - dx, y) for dx in (1, 6, 20, 45, 80) for y in (2, 20, 60, bottom // 2, bottom - 3)]
        painted, plain = stamped_and_plain(app, "data-drawer-shadow", DRAWER_EDGE)
        for point in points:
            assert pixel_gap(painted, plain, point) <= 3, (theme, point, pixel_gap(painted, plain, point))
        if theme == "light":
            # The shadow is faint: the points must see it at all for the match to mean anything.
            app.eval("main", NO_DRAWER_SHADOW)
            wait_for(lambda: app.eval("main", DRAWER_EDGE)["image"] == "none", what="the drawer without a shadow")
            bare = app.screenshot("main")
            app.eval("main", "document.getElementById('no-drawer-shadow').remove()")
            assert pixel_gap(bare, plain, (left - 1, bottom // 2)) >= 8


# The list fades out over its last 12 px under a wash of the panel's colour: it must look like
# the mask it stands in for.
LIST_CARD = """
const r = document.querySelector('[data-slot=list-card][data-overflows]').getBoundingClientRect();
return {left: r.left, right: r.right, bottom: r.bottom};
"""
AS_MASK = """
const s = document.createElement('style'); s.id = 'as-mask';
s.textContent = '.list-card[data-overflows]::after { display: none !important }' +
  ' .list-card[data-overflows] > .root-list-area { mask-image: linear-gradient(to bottom, #000 calc(100% - 12px), transparent) }';
document.head.appendChild(s);
"""


def test_the_list_fades_out_at_its_foot_as_a_mask_would(desktop, start_app):
    items = [todo(f"Call the supplier about the order {n}", order=n, urgent=n % 3 == 0) for n in range(40)]
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": items}})
    app = start_app()
    app.eval("main", "localStorage.setItem('quorbel:glass', 'off')")
    for theme in ("light", "dark"):
        app.eval("main", f"localStorage.setItem('{THEME_KEY}', '{theme}')")
        app.reload("main")
        wait_for(lambda: app.eval("main", "return !!document.querySelector('[data-slot=list-card][data-overflows]')"),
                 what=f"the overflowing list in {theme}")
        time.sleep(0.5)
        card = app.eval("main", LIST_CARD)
        washed = app.screenshot("main")
        app.eval("main", AS_MASK)
        time.sleep(0.3)
        masked = app.screenshot("main")
        app.eval("main", "document.getElementById('as-mask').remove()")
        for y in (int(card["bottom"]) - 2, int(card["bottom"]) - 6, int(card["bottom"]) - 11):
            (a, bpp), (b, _) = png_line(washed, y), png_line(masked, y)
            for x in range(int(card["left"]) + 2, int(card["right"]) - 2, 3):
                p, q = a[x * bpp:x * bpp + 3], b[x * bpp:x * bpp + 3]
                assert max(abs(i - j) for i, j in zip(p, q)) <= 6, (theme, x, y, tuple(p), tuple(q))


# ---- the tray title ----

def test_the_tray_title_counts_open_urgent_to_dos_outside_the_backlog(desktop, watcher, start_app):
    urgent = [todo("Pay the rent", age_s=3600, urgent=True), todo("Call the bank", age_s=3600, urgent=True),
              todo("Someday, urgently", age_s=3600, urgent=True, phase={"is": "backlog", "at": stamp(-60)})]
    others = [todo("Not urgent", age_s=3600),
              todo("Urgent but done", age_s=3600, urgent=True, done=True, completedAt=stamp(-60)),
              todo("Urgent but deleted", age_s=3600, urgent=True, deleted=True)]
    seed_store(desktop, {"data": {"version": 1, "todos": urgent + others, "projects": []}})

    app = start_app()
    item = watcher.wait_item()
    title = lambda: watcher.properties(item).get("Title")  # noqa: E731
    wait_for(lambda: title() == "2", what="the title 2")

    # Another window's save clears them: the title empties, and never reads "0" on the way.
    rid = app.invoke("main", "plugin:store|load", {"path": "quorbel.json", "options": {"autoSave": False}})["rid"]
    cleared = [dict(t, urgent=False, updatedAt=stamp()) for t in urgent] + others
    app.invoke("main", "plugin:store|set", {"rid": rid, "key": "data",
                                            "value": {"version": 1, "todos": cleared, "projects": []}})
    seen, deadline = [], time.monotonic() + PATIENCE
    while time.monotonic() < deadline and (not seen or seen[-1] != ""):
        seen.append(title())
        time.sleep(0.02)
    assert seen[-1] == "" and "0" not in seen, seen


# ---- the toast card ----

def luminance(rgb: str) -> float:
    """Relative luminance of a computed "rgb(r, g, b)" colour."""
    parts = [float(v) / 255 for v in rgb[rgb.index("(") + 1:rgb.index(")")].split(",")[:3]]
    r, g, b = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in parts]
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a: str, b: str) -> float:
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def test_the_toast_buttons_are_readable_on_the_dark_card(desktop, start_app):
    # The reminder's to-do is in the list and due: the main window keeps the centre in step
    # with its list, and would cancel a reminder whose to-do it doesn't have.
    due = "2026-03-01T09:00:00.000Z"
    seed_store(desktop, {"data": {"version": 1, "projects": [], "todos": [todo("Pay the rent", 0, id="t-rent", dueAt=due)]}})
    app = start_app()
    # Light main window: the toast stays dark all the same.
    app.eval("main", f"localStorage.setItem('{THEME_KEY}', 'light')")
    app.reload("main")
    at = (app.eval("main", "return Date.now()") // 1000 + 3) * 1000
    app.invoke("main", "schedule", {"id": f"quorbel:t-rent:{due}", "title": "Pay the rent",
                                    "body": "Home", "at": at, "repeating": False})
    app.wait_ready("toast")
    wait_for(lambda: app.eval("toast", "return document.querySelectorAll('article.toast .toast-btn').length"),
             what="the toast card")
    assert stamps(app, "toast") == ["dark", True]
    buttons = app.eval("toast", """
        const card = getComputedStyle(document.querySelector('article.toast')).backgroundColor;
        return [...document.querySelectorAll('article.toast .toast-btn')].map((b) => {
          const s = getComputedStyle(b);
          const solid = s.backgroundColor !== 'rgba(0, 0, 0, 0)';
          return [b.textContent.trim(), s.color, solid ? s.backgroundColor : card];
        });""")
    assert [name for name, _, _ in buttons] == ["Mark done", "Snooze"]
    for name, ink, under in buttons:
        assert contrast(ink, under) >= 4.5, (name, ink, under)


# ---- on screen ----

@pytest.mark.parametrize("binary", [APP, SHIPPED_APP], ids=["test build", "shipped"])
def test_the_main_window_shows_its_page_on_the_screen(desktop, binary):
    # What the web process paints has to reach the X server: a view can load and answer every
    # call while its window stays black. Started as a user would, without the harness's
    # rendering switch, so the program's own choice of paint path is what is shown.
    x = X(desktop)
    assert x.light_pixels() == 0
    env = desktop.env()
    env.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)
    launch_app(desktop, binary, env=env)
    # The Add button's face.
    wait_for(lambda: x.light_pixels() > 200, timeout=2 * PATIENCE, interval=0.3, what="the page on the screen")
