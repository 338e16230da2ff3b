"""Reminder sync in the main window (not a test), in the real program: the 1,000-to-do document
of big_document.py, whose future due times leave 64 reminders pending. Ten edits of notes and
labels (labels in the page, notes as another window's save) must start no sync run and make no
native call of it; a run after a due-time change must take at most 50 ms of script (its own
work between the native answers, plus the signature of the change that started it).
Prints the figures and whether they keep within the bars; it never fails.
Usage: reminder_sync.py BUILD_DIR [ROUNDS]"""

import json
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Desktop, Driver, NotificationServer, seed_store, store_file, wait_for  # noqa: E402

from big_document import iso, make_document  # noqa: E402

RUN_BAR_MS = 50.0
DUE_CHANGES = 5
# Another window's save, as Quick Add makes one: the shared store's "data" key, set whole.
SAVE_NOTE = """
const [id, note, at] = arguments;
const q = window.__QUORBEL__;
(async () => {
  const { rid } = await q.invoke("plugin:store|load", { path: "quorbel.json", options: {} });
  const { value } = await q.invoke("plugin:store|get", { rid, key: "data" });
  const todo = value.todos.find((t) => t.id === id);
  todo.note = note;
  todo.updatedAt = at;
  await q.invoke("plugin:store|set", { rid, key: "data", value });
})().then(() => done(true), (error) => done(String(error)));"""
RUNS = "return (window.__quorbelReminderRuns || []).map((r) => ({ms: r.scriptMs, sig: r.signatureMs, calls: r.calls, finished: r.finished}))"


def stored(desktop) -> dict:
    return json.loads(store_file(desktop).read_text())


def runs(driver) -> list[dict]:
    return driver.eval("main", RUNS)


def settled(driver, count: int) -> list[dict]:
    """Waits until at least `count` runs exist and the last has finished."""
    return wait_for(lambda: (r := runs(driver)) and len(r) >= count and r[-1]["finished"] and r,
                    timeout=60, what="the sync run to finish")


def one_round(build: Path):
    desktop = Desktop()
    try:
        NotificationServer(desktop)  # ends with the desktop
        now = int(time.time() * 1000)
        doc = make_document(now)
        seed_store(desktop, {"data": doc})
        driver = Driver(desktop, binary=build / "quorbel-automation")
        try:
            driver.wait_ready("main")
            wait_for(lambda: len(driver.invoke("main", "pending")) == 64, timeout=120, what="64 pending reminders")
            before = len(settled(driver, 1))

            # Ten edits: labels through the page's own operation, notes as another window's save.
            labels = [label["id"] for label in doc["labels"]]
            open_todos = [t for t in doc["todos"] if not t["done"] and not t.get("deleted") and t["dueAt"]]
            for n in range(5):
                saved = driver.eval_async("popover", SAVE_NOTE, open_todos[n]["id"], f"Edited elsewhere, round {n}.",
                                          iso(int(time.time() * 1000)))
                assert saved is True, saved
                time.sleep(0.5)
                labelled = open_todos[10 + n]
                driver.eval("main", "window.__quorbelRoot.ops.toggleLabel(arguments[0], arguments[1])", labelled,
                            labels[n])
                # The page's next save carries the label and the note it merged before.
                wait_for(lambda: (d := stored(desktop)["data"]) and any(
                    t["id"] == labelled["id"] and labels[n] in (t.get("labels") or []) for t in d["todos"]) and any(
                    t["id"] == open_todos[n]["id"] and t.get("note") == f"Edited elsewhere, round {n}." for t in d["todos"]),
                    what="the edit saved")
            time.sleep(1.0)
            during = runs(driver)[before:]
            calls = sum(len(r["calls"]) for r in during)

            # Due-time changes: each new to-do comes due first, pushing the 64th reminder out.
            figures, signatures = [], []
            for n in range(DUE_CHANGES):
                count = len(runs(driver))
                due = iso(int(time.time() * 1000) + (10 + n) * 60_000)
                driver.eval("main", "window.__quorbelRoot.ops.submitComposer(arguments[0])",
                            {"title": f"Due soon {n}", "dueAt": due})
                after = settled(driver, count + 1)[count:]
                done = [r for r in after if r["finished"] and "schedule" in r["calls"]]
                if done:
                    figures.append(done[-1]["ms"])
                    signatures.append(done[-1]["sig"])
            pending = driver.invoke("main", "pending")
            return {"runs during edits": len(during), "calls during edits": calls, "run ms": figures,
                    "signature ms": signatures, "pending at the end": len(pending)}
        finally:
            driver.close()
    finally:
        desktop.close()


def main():
    build = Path(sys.argv[1]).resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    edit_runs = edit_calls = 0
    figures, signatures, pending = [], [], []
    for _ in range(rounds):
        result = one_round(build)
        edit_runs += result["runs during edits"]
        edit_calls += result["calls during edits"]
        figures += result["run ms"]
        signatures += result["signature ms"]
        pending.append(result["pending at the end"])
    print(f"reminder sync, ten note and label edits x {rounds}: {edit_runs} runs, {edit_calls} native calls "
          f"({'within' if edit_calls == 0 else 'OVER'} the bar of none)")
    if figures:
        print(f"reminder sync, run after a due-time change: {len(figures)} samples, median "
              f"{statistics.median(figures):.1f} ms, max {max(figures):.1f} ms of script "
              f"(signature {max(signatures):.1f} ms at most; "
              f"{'within' if max(figures) <= RUN_BAR_MS else 'OVER'} the {RUN_BAR_MS:.0f} ms bar); "
              f"pending at the end {pending}")
    else:
        print("reminder sync, run after a due-time change: no run finished (OVER the bar)")


if __name__ == "__main__":
    main()
