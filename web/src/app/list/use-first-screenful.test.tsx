// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { todo } from "../../lib/todo-fixtures";
import type { ListGroup, ListRow } from "./open-list-builder";
import { useFirstScreenful } from "./use-first-screenful";

const rows = (n: number) => Array.from({ length: n }, (_, i) => ({ todo: todo(`t${i}`), depth: 0 }) as unknown as ListRow);
const group = (index: number): ListGroup => ({ index, label: `g${index}`, count: 1 });

describe("useFirstScreenful", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("draws the first rows and their headings, then everything once a frame has painted", async () => {
    const all = rows(100);
    const groups = [group(0), group(39), group(40), group(90)];
    const hook = renderHook(() => useFirstScreenful(all, groups, 40));
    expect(hook.result.current.rows).toHaveLength(40);
    expect(hook.result.current.groups.map((g) => g.index)).toEqual([0, 39]);
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(hook.result.current.rows).toBe(all);
    expect(hook.result.current.groups).toBe(groups);
  });

  it("leaves a short list whole from the start", () => {
    const few = rows(12);
    const hook = renderHook(() => useFirstScreenful(few, [], 40));
    expect(hook.result.current.rows).toBe(few);
  });
});
