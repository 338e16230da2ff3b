"""A large stored task list for the benchmarks, the same for the same seed and clock: 1,000 live
open to-dos (200 of them sub-tasks of live top-level ones), 20 projects, 30 labels, and 3,000
done or deleted to-do records. Times are placed relative to `now_ms` so that none of the deleted
records is old enough to be purged when the page loads the list.
Usage: big_document.py [OUT.json]  (prints a summary; writes the document when given a path)"""

from __future__ import annotations

import json
import random
import re
import sys
import time
import uuid
from datetime import datetime, timezone

DAY_MS = 86_400_000
PURGE_DAYS = 90
PALETTE = ["red", "orange", "peach", "yellow", "lime", "emerald", "teal", "cyan", "sky", "blue", "indigo",
           "violet", "purple", "fuchsia", "pink", "slate"]
VERBS = ["Call", "Email", "Draft", "Review", "Book", "Fix", "Plan", "Order", "Renew", "Send", "Check", "Update",
         "Write", "Clean", "Prepare", "Pay", "Sort", "Print", "Schedule", "Follow up on"]
THINGS = ["the quarterly report", "the dentist", "the insurance form", "the team offsite", "the landlord",
          "the release notes", "the onboarding deck", "the car service", "the tax return", "the garden shed",
          "the invoice for March", "the school trip", "the design review", "the budget sheet", "the gym membership",
          "the passport photos", "the client contract", "the backup drive", "the kitchen tap", "the newsletter"]
NOTES = [
    "Ask about the **second** option before Friday.",
    "- [ ] check the numbers\n- [ ] send the summary\n\nSee https://example.com/notes/{n} for the thread.",
    "Waiting on a reply from the supplier; nudge them if nothing comes by the end of the week.",
    "Keep the receipt. The form is in the shared folder under *Admin / {n}*.",
]
PROJECT_NAMES = ["Home", "Work", "Garden", "Finances", "Health", "Travel", "Reading", "Side project", "Family",
                 "Car", "Kitchen", "Learning", "Volunteering", "Wedding", "Moving house", "Photography", "Music",
                 "Fitness", "Client: Harbour", "Client: Lantern"]
LABEL_NAMES = ["errand", "phone", "computer", "waiting", "quick", "deep work", "someday", "weekend", "office",
               "outside", "shopping", "email", "meeting", "read", "watch", "write", "fix", "buy", "ask", "plan",
               "call back", "low energy", "high energy", "together", "alone", "morning", "evening", "monthly",
               "receipts", "big rock"]
PRIORITIES = ["high", "medium", "low", None, None, None]


def iso(ms: int) -> str:
    """The form toISOString writes: UTC, milliseconds, Z."""
    t = datetime.fromtimestamp(ms // 1000, tz=timezone.utc)
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + f"{ms % 1000:03d}Z"


def ms_of(text: str) -> int:
    return int(datetime.strptime(text, "%Y-%m-%dT%H:%M:%S.%f%z").timestamp() * 1000)


def make_document(now_ms: int | None = None, seed: int = 1000, live: int = 1000, subtasks: int = 200,
                  finished: int = 3000, projects: int = 20, labels: int = 30) -> dict:
    now_ms = int(time.time() * 1000) if now_ms is None else now_ms
    rng = random.Random(seed)

    def new_id() -> str:
        return str(uuid.UUID(int=rng.getrandbits(128), version=4))

    def ago(low_days: float, high_days: float) -> int:
        return now_ms - int(rng.uniform(low_days, high_days) * DAY_MS)

    project_records = []
    for i in range(projects):
        changed = ago(1, 200)
        project = {"id": new_id(), "name": PROJECT_NAMES[i % len(PROJECT_NAMES)], "color": PALETTE[i % len(PALETTE)],
                   "order": i, "updatedAt": iso(changed)}
        if i % 3 == 0:
            project["description"] = f"Everything for {project['name'].lower()}, kept in one place."
        project_records.append(project)
    label_records = [{"id": new_id(), "name": LABEL_NAMES[i % len(LABEL_NAMES)], "color": PALETTE[(i * 7 + 11) % 16],
                      "order": i, "updatedAt": iso(ago(1, 200))} for i in range(labels)]
    project_ids = [p["id"] for p in project_records]
    label_ids = [lab["id"] for lab in label_records]

    def title(n: int) -> str:
        return f"{rng.choice(VERBS)} {rng.choice(THINGS)} ({n})"

    def base(n: int, created: int, project_id: str | None, parent_id: str | None, order: float) -> dict:
        record = {"id": new_id(), "title": title(n), "projectId": project_id, "parentId": parent_id, "order": order,
                  "done": False, "completedAt": None, "urgent": rng.random() < 0.05,
                  "priority": rng.choice(PRIORITIES), "dueAt": None, "repeat": None, "note": None,
                  "createdAt": iso(created), "updatedAt": iso(created)}
        if rng.random() < 0.4:
            record["labels"] = rng.sample(label_ids, rng.randint(1, 3))
        if rng.random() < 0.2:
            record["note"] = rng.choice(NOTES).format(n=n)
        return record

    def touched(record: dict, created: int) -> int:
        changed = min(now_ms, created + int(rng.uniform(0, 20) * DAY_MS))
        record["updatedAt"] = iso(changed)
        return changed

    todos = []
    # Live top-level to-dos: newer ones go first, as the store puts a new to-do before the rest.
    top = []
    for i in range(live - subtasks):
        created = ago(0.1, 300)
        record = base(i, created, rng.choice(project_ids) if rng.random() < 0.75 else None, None, 0)
        if rng.random() < 0.35:
            record["dueAt"] = iso(now_ms + int(rng.uniform(-14, 60) * DAY_MS))
            if rng.random() < 0.15:
                record["repeat"] = rng.choice([{"every": 1, "unit": "day"}, {"every": 1, "unit": "week"},
                                               {"every": 2, "unit": "week"}, {"every": 1, "unit": "month"}])
        if rng.random() < 0.1:
            record["estimate"] = rng.choice([15, 30, 60, 90, 240])
        changed = touched(record, created)
        if rng.random() < 0.08:
            record["phase"] = {"is": "in_progress", "at": iso(changed)}
        top.append((created, record))
    top.sort(key=lambda pair: pair[0])
    for k, (_, record) in enumerate(top):
        record["order"] = -k
    parents = [record for _, record in top]
    todos.extend(reversed(parents))

    # Sub-tasks carry their parent's project; they are numbered among their siblings.
    siblings: dict[str, int] = {}
    for i in range(subtasks):
        parent = rng.choice(parents)
        created = int(rng.uniform(ms_of(parent["createdAt"]), now_ms))
        order = siblings.get(parent["id"], 0)
        siblings[parent["id"]] = order + 1
        record = base(live + i, created, parent["projectId"], parent["id"], order)
        touched(record, created)
        todos.append(record)

    # History: done to-dos, and deleted ones recent enough to survive the purge.
    deleted_share = 1 / 3
    for i in range(finished):
        if rng.random() < deleted_share:
            created = ago(5, PURGE_DAYS - 5)
            record = base(2 * live + i, created, rng.choice(project_ids) if rng.random() < 0.75 else None, None,
                          -rng.randint(0, 4 * live))
            gone = min(now_ms - DAY_MS, created + int(rng.uniform(0, 4) * DAY_MS))
            if rng.random() < 0.3:
                record["done"], record["completedAt"] = True, iso(max(created, gone - 60_000))
            record.update(deleted=True, deletedAt=iso(gone), updatedAt=iso(gone))
        else:
            created = ago(2, 365)
            record = base(2 * live + i, created, rng.choice(project_ids) if rng.random() < 0.75 else None, None,
                          -rng.randint(0, 4 * live))
            finished_at = min(now_ms, created + int(rng.uniform(0.01, 30) * DAY_MS))
            record.update(done=True, completedAt=iso(finished_at), updatedAt=iso(finished_at))
            if rng.random() < 0.05:
                record["cancelled"] = {"at": record["completedAt"]}
        todos.append(record)

    return {"version": 1, "todos": todos, "projects": project_records, "labels": label_records, "sections": [],
            "statuses": [], "entries": [], "shares": [], "members": []}


UUID4 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
STAMP = re.compile(r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$")


def check(doc: dict, now_ms: int) -> dict:
    """Raises when the document breaks a rule of the model; answers its counts."""
    def ms(text: str) -> int:
        assert STAMP.match(text), text
        return ms_of(text)

    ids = set()
    for key in ("todos", "projects", "labels", "sections", "statuses", "entries", "shares", "members"):
        for record in doc[key]:
            assert UUID4.match(record["id"]) and record["id"] not in ids, record["id"]
            ids.add(record["id"])
            assert ms(record["updatedAt"]) <= now_ms, record
            if key in ("todos", "projects", "labels"):
                assert isinstance(record["order"], (int, float)), record
    todos = {t["id"]: t for t in doc["todos"]}
    projects = {p["id"] for p in doc["projects"] if not p.get("deleted")}
    labels = {lab["id"] for lab in doc["labels"]}
    cutoff = now_ms - PURGE_DAYS * DAY_MS
    for t in doc["todos"]:
        assert t["projectId"] is None or t["projectId"] in projects, t
        assert all(lab in labels for lab in t.get("labels", [])), t
        assert ms(t["createdAt"]) <= ms(t["updatedAt"]), t
        assert (t["completedAt"] is not None) == t["done"], t
        for field in ("dueAt", "completedAt", "deletedAt"):
            if t.get(field) is not None:
                ms(t[field])
        if t.get("phase"):
            assert ms(t["phase"]["at"]) >= ms(t["createdAt"]), t
        if t.get("deleted"):
            assert ms(t["updatedAt"]) > cutoff, t  # would be purged on load
        if t["parentId"] is not None:
            parent = todos[t["parentId"]]
            assert parent["parentId"] is None and not parent.get("deleted"), t
            assert t["projectId"] == parent["projectId"], t
    live = [t for t in doc["todos"] if not t.get("deleted")]
    return {"live open": sum(1 for t in live if not t["done"]),
            "live open sub-tasks": sum(1 for t in live if not t["done"] and t["parentId"]),
            "done": sum(1 for t in live if t["done"]),
            "deleted": len(doc["todos"]) - len(live),
            "projects": len(doc["projects"]), "labels": len(doc["labels"]),
            "due": sum(1 for t in live if t["dueAt"]), "with labels": sum(1 for t in live if t.get("labels")),
            "with notes": sum(1 for t in live if t["note"])}


if __name__ == "__main__":
    now = int(time.time() * 1000)
    document = make_document(now)
    print(check(document, now), f"{len(json.dumps(document)) / 1e6:.2f} MB as JSON")
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w", encoding="utf-8") as out:
            json.dump(document, out)
