// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { presetDate } from "../../lib/relative-dates";
import { formatWhenField } from "./natural-date";
import { TimeList, timeSlots } from "./time-list";
import { WHEN_HINT, WhenPicker } from "./when-picker";

// Monday 2 March 2026, 10:40 local.
const NOW = new Date(2026, 2, 2, 10, 40);
const local = (mo: number, d: number, h: number, mi = 0) => new Date(2026, mo - 1, d, h, mi, 0, 0).toISOString();

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

// The picker as its owners use it: the value follows every emission.
function Owned({ start, onChange }: { start: string; onChange: (iso: string) => void }) {
  const [value, setValue] = useState(start);
  return (
    <WhenPicker
      value={value}
      onChange={(iso) => {
        onChange(iso);
        setValue(iso);
      }}
    />
  );
}

function setup(start = local(3, 3, 9)) {
  const onChange = vi.fn();
  render(<Owned start={start} onChange={onChange} />);
  const field = screen.getByRole("textbox", { name: "When" }) as HTMLInputElement;
  const type = (text: string) => {
    for (let k = 1; k <= text.length; k++) fireEvent.change(field, { target: { value: text.slice(0, k) } });
  };
  return { onChange, field, type };
}

describe("WhenPicker", () => {
  it("rests on the stored time and confirms it", () => {
    const { field } = setup();
    expect(field.value).toBe(formatWhenField(local(3, 3, 9)));
    expect(field.placeholder).toBe("tomorrow at 3pm");
    expect(screen.getByText(/^Tomorrow at 9:00/)).toBeTruthy();
  });

  it("hands on each new time while the phrase is typed, once per time", () => {
    const { onChange, type, field } = setup(local(3, 5, 9));
    type("tomorrow at 3pm");
    // "t…tomorrow" reads as tomorrow 09:00, "tomorrow at 3" as 03:00 the day after, then 15:00.
    const emitted = onChange.mock.calls.map(([iso]) => iso);
    expect(emitted.at(-1)).toBe(local(3, 3, 15));
    expect(emitted).toContain(local(3, 3, 9));
    for (let k = 1; k < emitted.length; k++) expect(emitted[k]).not.toBe(emitted[k - 1]);
    expect(field.value).toBe("tomorrow at 3pm");
    expect(field.getAttribute("aria-invalid")).toBeNull();
    expect(screen.getByText(/^Tomorrow at 3:00/)).toBeTruthy();
  });

  it("marks text that names no time and keeps the last good one", () => {
    const { onChange, type, field } = setup();
    type("banana");
    expect(onChange).not.toHaveBeenCalled();
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect(screen.getByText(WHEN_HINT)).toBeTruthy();
  });

  it("goes back to resting when the resting text is typed again", () => {
    const { field } = setup();
    const resting = field.value;
    fireEvent.change(field, { target: { value: "nope" } });
    expect(field.getAttribute("aria-invalid")).toBe("true");
    fireEvent.change(field, { target: { value: resting } });
    expect(field.getAttribute("aria-invalid")).toBeNull();
  });

  it.each([
    ["Today", "today"],
    ["Tomorrow", "tomorrow"],
    ["Next week", "nextWeek"],
  ])("the %s preset sets its time and clears the typed text", (label, id) => {
    const { onChange, type, field } = setup(local(3, 20, 9));
    type("banana");
    fireEvent.click(screen.getByRole("button", { name: label }));
    expect(onChange).toHaveBeenLastCalledWith(presetDate(id));
    expect(field.value).toBe(formatWhenField(presetDate(id)));
    expect(field.getAttribute("aria-invalid")).toBeNull();
  });

  it("picks a day keeping the time, and a slot keeping the day", async () => {
    const { onChange } = setup(local(3, 3, 14, 15));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Pick a date" }));
    });
    const grid = screen.getByRole("grid");
    // The shown day is chosen and has the focus, so the keyboard moves through the days.
    const chosen = within(grid).getByRole("gridcell", { selected: true });
    expect(chosen.textContent).toBe("3");
    expect(document.activeElement).toBe(within(chosen).getByRole("button"));
    fireEvent.click(within(grid).getByRole("button", { name: /March 6th/ }));
    expect(onChange).toHaveBeenLastCalledWith(local(3, 6, 14, 15));
    const time = screen.getByRole("listbox", { name: "Time" });
    fireEvent.click(within(time).getAllByRole("option")[2 * 16 + 1]); // 16:30
    expect(onChange).toHaveBeenLastCalledWith(local(3, 6, 16, 30));
  });
});

describe("TimeList", () => {
  it.each([
    [new Date(2026, 2, 2, 9, 30), 19],
    [new Date(2026, 2, 2, 0, 0), 0],
    [new Date(2026, 2, 2, 23, 30), 47],
    [new Date(2026, 2, 2, 9, 15), -1],
  ])("lists 48 slots and selects the one of %s", (value, index) => {
    const onPick = vi.fn();
    render(<TimeList value={value} onPick={onPick} />);
    const options = screen.getAllByRole("option");
    expect(options).toHaveLength(48);
    expect(options.findIndex((o) => o.getAttribute("aria-selected") === "true")).toBe(index);
    fireEvent.click(options[47]);
    expect(onPick).toHaveBeenCalledWith(23, 30);
  });

  it("runs from 00:00 to 23:30 in half hours", () => {
    expect(timeSlots[0]).toEqual({ h: 0, m: 0 });
    expect(timeSlots[1]).toEqual({ h: 0, m: 30 });
    expect(timeSlots[47]).toEqual({ h: 23, m: 30 });
  });
});
