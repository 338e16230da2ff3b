"""The assistant's pure code run inside the real program's page: WebKitGTK formats dates with its
own ICU (a narrow no-break space before "PM", "24" at midnight under a 12/24-hour switch), so the
request's date texts and the due-date reader are checked there as well as in Vitest."""

from __future__ import annotations

import json
import re
import subprocess
import tempfile
from pathlib import Path

from harness import ROOT

WEB = ROOT / "web"
_bundles: dict[str, str] = {}


def build_setting(name: str) -> str:
    """A build setting's default, read from CMakeLists.txt as the web build reads it."""
    found = re.search(rf'set\({name} "([^"]*)" CACHE', (ROOT / "CMakeLists.txt").read_text())
    assert found, name
    return found.group(1)


def bundle(entry: str) -> str:
    """One of the assistant's automation entries bundled into one script for the page."""
    if entry not in _bundles:
        with tempfile.TemporaryDirectory() as tmp:
            out = Path(tmp) / "bundle.js"
            subprocess.run(["npx", "rolldown", f"src/assistant/{entry}", "--format", "iife", "--platform", "browser",
                            "--inlineDynamicImports", "-o", str(out)],
                           cwd=WEB, check=True, capture_output=True, timeout=120)
            hosts = {k: build_setting(f"QUORBEL_HOST_{k.upper()}") for k in ("anthropic", "openai", "xai", "google")}
            # What the web build defines at build time, set here before the modules read it.
            _bundles[entry] = f"window.__QUORBEL_HOSTS__ = {json.dumps(hosts)};\n" + out.read_text()
    return _bundles[entry]


def load_assistant(app, label="main"):
    """Sets `window.__quorbelAssistant`: the context, tools and proposals, and their benches."""
    app.eval(label, bundle("automation-entry.ts") + "\nreturn true;")
    assert app.eval(label, "return typeof window.__quorbelAssistant === 'object'")


NY = "America/New_York"


def test_readable_times_and_zone_parts_in_the_page(app):
    load_assistant(app)
    got = app.eval("main", """
        const a = window.__quorbelAssistant, tz = arguments[0];
        return {
          readable: ['2026-10-29T19:05:00.000Z', '2026-10-30T04:05:00.000Z', '2026-10-30T16:00:00.000Z']
            .map((t) => a.readableDateTime(t, tz)),
          local: a.localDateTime('2026-10-30T04:05:00.000Z', tz),
          midnight: a.zoneParts('2026-06-01T04:00:30.000Z', tz),
          spring: a.zonedInstant(2026, 3, 8, 9, 0, tz),
          autumn: a.zonedInstant(2026, 11, 1, 9, 0, tz),
        };""", NY)
    assert got["readable"] == ["Thu, Oct 29, 3:05 PM", "Fri, Oct 30, 12:05 AM", "Fri, Oct 30, 12:00 PM"]
    assert got["local"] == "2026-10-30T00:05"
    assert got["midnight"] == {"year": 2026, "month": 6, "day": 1, "hour": 0, "minute": 0, "second": 30}
    assert got["spring"] == "2026-03-08T13:00:00.000Z"
    assert got["autumn"] == "2026-11-01T14:00:00.000Z"


def test_calendar_steps_by_days_across_clock_changes_in_the_page(app):
    load_assistant(app)
    lines = app.eval("main", """
        const a = window.__quorbelAssistant;
        return arguments[0].map(([now, tz]) => a.calendarLine(now, tz).split(', ').slice(0, 3).join(', '));""",
                     [["2026-03-28T23:30:00.000Z", "Europe/London"], ["2026-10-24T23:30:00.000Z", "Europe/London"],
                      ["2026-03-08T04:30:00.000Z", NY], ["2026-11-01T04:30:00.000Z", NY]])
    assert lines == [
        "Calendar: today Sat 2026-03-28, tomorrow Sun 2026-03-29, Mon 2026-03-30",
        "Calendar: today Sun 2026-10-25, tomorrow Mon 2026-10-26, Tue 2026-10-27",
        "Calendar: today Sat 2026-03-07, tomorrow Sun 2026-03-08, Mon 2026-03-09",
        "Calendar: today Sun 2026-11-01, tomorrow Mon 2026-11-02, Tue 2026-11-03",
    ]


def test_due_dates_read_alike_in_the_page(app):
    load_assistant(app)
    got = app.eval("main", """
        const a = window.__quorbelAssistant;
        return arguments[0].map((v) => a.dueOrRefusal(v, arguments[1]));""",
                   ["2026-10-28", "2026-10-28T15:00", "2026-10-28T15:00Z", "2026-02-30", "2026-02-30T10:00Z",
                    "2026-10-28T25:00", "NEVER"], NY)
    assert got == [
        {"due": "2026-10-28T13:00:00.000Z"},
        {"due": "2026-10-28T19:00:00.000Z"},
        {"due": "2026-10-28T15:00:00.000Z"},
        {"refused": '"2026-02-30" isn\'t a real date.'},
        {"refused": '"2026-02-30T10:00Z" isn\'t a real date.'},
        {"refused": '"2026-10-28T25:00" isn\'t a real date.'},
        {"due": None},
    ]


def test_request_text_of_an_empty_list_in_the_page(app):
    load_assistant(app)
    text = app.eval("main", """
        const a = window.__quorbelAssistant;
        const list = { version: 1, todos: [], projects: [] };
        return a.contextText(a.buildAssistantContext(list, null, arguments[0], '2026-10-29T19:05:00.000Z'), 'hi');""", NY)
    lines = text.split("\n")
    assert lines[1] == "Now: Thu, Oct 29, 3:05 PM (America/New_York)"
    assert lines[4:8] == ["Projects: none yet", "Labels: none yet",
                          "Open tasks (id | title | details; sub-tasks indented under their parent):", "(none)"]
