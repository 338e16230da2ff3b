import { afterEach, describe, expect, it, vi } from "vitest";
import { sampleTodoList } from "./sample-list";
import { listFingerprint, mergeTodoLists } from "./merge";
import { todoStatus } from "./todo-status";
import type { Todo } from "./todo-list";

afterEach(() => {
  vi.useRealTimers();
});

const DAY = 86_400_000;

function at(year: number, month: number, day: number, hour: number, minute = 0) {
  return new Date(year, month - 1, day, hour, minute, 0, 0);
}

function byTitle(todos: Todo[], title: string): Todo {
  const found = todos.find((t) => t.title === title);
  if (!found) throw new Error(title);
  return found;
}

describe("sampleTodoList", () => {
  it("dates everything from one reading of the clock", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const now = at(2026, 9, 14, 23, 30);
    vi.setSystemTime(now);
    // The clock moves on between readings; only the first may count.
    const real = Date.now;
    let calls = 0;
    vi.spyOn(Date, "now").mockImplementation(() => real() + calls++ * 60_000);
    const sample = sampleTodoList();
    const t = now.getTime();

    const { todos } = sample;
    expect(byTitle(todos, "Call the framer back").dueAt).toBe(at(2026, 9, 14, 16).toISOString());
    expect(byTitle(todos, "Review September expenses").dueAt).toBe(at(2026, 9, 15, 10).toISOString());
    expect(byTitle(todos, "Design review").dueAt).toBe(at(2026, 9, 16, 11).toISOString());
    expect(byTitle(todos, "Photograph the new prints").startAt).toBe(at(2026, 9, 18, 0).toISOString());
    expect(byTitle(todos, "Renew the domain").dueAt).toBe(at(2026, 9, 23, 9).toISOString());
    const ago = (d: number) => new Date(t - d * DAY).toISOString();
    expect(byTitle(todos, "Review August expenses")).toMatchObject({ completedAt: ago(5), createdAt: ago(7) });
    expect(byTitle(todos, "Welcome screen copy")).toMatchObject({ completedAt: ago(1), createdAt: ago(3) });
    expect(byTitle(todos, "Empty states for the settings screen").phase).toEqual({ is: "in_progress", at: ago(1) });
    expect(byTitle(todos, "Second pass on the pricing page").review?.at).toBe(ago(1));
  });

  it("has the shape of the sample", () => {
    const sample = sampleTodoList();
    const { todos, projects, labels } = sample;
    expect(Object.keys(sample)).toEqual(["version", "projects", "labels", "todos"]);
    expect(labels?.map((l) => [l.name, l.color, l.order])).toEqual([
      ["Design", "violet", 0],
      ["Copy", "teal", 1],
      ["Waiting on client", "orange", 2],
    ]);
    expect(projects.map((p) => [p.name, p.color, p.order])).toEqual([
      ["Lantern", "sky", 0],
      ["Harbour", "emerald", 1],
      ["Portfolio", "violet", 2],
      ["Studio", "fuchsia", 3],
      ["Personal", "slate", 4],
    ]);
    expect(projects.every((p) => typeof p.description === "string")).toBe(true);

    expect(todos).toHaveLength(29);
    const subs = todos.filter((t) => t.parentId);
    expect(subs).toHaveLength(9);
    expect(todos.filter((t) => !t.parentId && t.done)).toHaveLength(7);
    expect(subs.filter((t) => t.done)).toHaveLength(4);
    expect(todos.map((t) => t.order)).toEqual([
      0, 3, 4, 5, 6, 7, 8, 9, 1, 10, 11, 12, 2, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
    ]);
    for (const s of subs) {
      const parent = todos.find((t) => t.id === s.parentId)!;
      expect(todos.indexOf(parent)).toBeLessThan(todos.indexOf(s));
      expect(s.projectId).toBe(parent.projectId);
    }

    const statuses = todos.map((t) => todoStatus(t));
    expect(statuses[6]).toBe("in_progress");
    expect(statuses[16]).toBe("in_review");
    expect([statuses[19], statuses[21]]).toEqual(["backlog", "backlog"]);
    expect(todos.filter((t) => t.done).every((t) => todoStatus(t) === "done")).toBe(true);
    expect(
      todos.filter((t, i) => !t.done && ![6, 16, 19, 21].includes(i)).every((t) => todoStatus(t) === "todo"),
    ).toBe(true);

    const [design, copy, waiting] = labels!.map((l) => l.id);
    expect(todos[6].labels).toEqual([design, copy]);
    expect(todos[16].labels).toEqual([design, waiting]);
    expect(todos[11].repeat).toEqual({ every: 1, unit: "week" });
    const note = new URL(todos[5].note!.split("\n")[1]);
    expect([note.protocol, note.pathname, note.hostname.endsWith("example.com")]).toEqual([
      "https:",
      "/contracts/harbour-2026.pdf",
      true,
    ]);
    expect(todos[5].note!.split("\n")).toHaveLength(4);
    expect(new URL(todos[16].review!.url!).pathname).toBe("/harbour/pricing-v2");
  });

  it("makes fresh, unstamped records that lose to any stamped copy", () => {
    const a = sampleTodoList();
    const b = sampleTodoList();
    const all = [...a.todos, ...a.projects, ...a.labels!];
    expect(new Set(all.map((r) => r.id)).size).toBe(all.length);
    expect(all.some((r) => "updatedAt" in r || "deleted" in r)).toBe(false);
    expect(a.todos[0].id).not.toBe(b.todos[0].id);

    const stamped = { ...a, todos: [{ ...a.todos[0], title: "Mine", updatedAt: "1970-01-01T00:00:00.001Z" }] };
    expect(mergeTodoLists(stamped, a).todos[0].title).toBe("Mine");
    expect(listFingerprint(a)).toContain(`todos/${a.todos[0].id}@`);
  });
});
