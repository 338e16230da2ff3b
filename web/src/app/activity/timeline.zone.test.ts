// A daylight-saving day in a known zone: 10 March 2024 has 23 hours in New York.
import { describe, expect, it, vi } from "vitest";

vi.hoisted(() => {
  process.env.TZ = "America/New_York";
});

import { todo } from "../../lib/todo-fixtures";
import { dailyCounts, streakLength, type ActivityEvent } from "./timeline";

const done = (iso: string): ActivityEvent => ({ at: iso, kind: "done", todo: todo(iso) });

describe("across a daylight-saving change", () => {
  it("keeps each completion on its own calendar day", () => {
    const now = new Date("2024-03-11T14:00:00Z"); // 10:00 on 11 March, EDT
    const events = [
      done("2024-03-11T04:30:00Z"), // 00:30 on 11 March
      done("2024-03-11T03:30:00Z"), // 23:30 on 10 March, the short day
      done("2024-03-10T05:30:00Z"), // 00:30 on 10 March, before the change
      done("2024-03-10T04:30:00Z"), // 23:30 on 9 March
    ];
    const counts = dailyCounts(events, 4, now);
    expect(counts).toEqual([0, 1, 2, 1]);
    expect(streakLength(counts)).toBe(3);
  });
});
