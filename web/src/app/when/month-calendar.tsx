// A month of days drawn in the page: a native date control would take the X11 focus, and the
// Quick Add window hides as soon as it loses focus.
import { clsx } from "clsx";
import { useState } from "react";
import { DayPicker } from "react-day-picker";
import "react-day-picker/style.css";
import "./when.css";

export interface MonthCalendarProps {
  /** The chosen day, or null for none. */
  selected: Date | null;
  onSelect: (day: Date) => void;
  /** Focus the chosen day (or today) when shown, so the days answer the keyboard at once. */
  autoFocus?: boolean;
  className?: string;
}

export function MonthCalendar({ selected, onSelect, autoFocus = false, className }: MonthCalendarProps) {
  const [month, setMonth] = useState(() => selected ?? new Date());
  return (
    <DayPicker
      data-slot="calendar"
      className={clsx("when-calendar", className)}
      mode="single"
      required
      selected={selected ?? undefined}
      onSelect={(day) => day && onSelect(day)}
      month={month}
      onMonthChange={setMonth}
      autoFocus={autoFocus}
      showOutsideDays
      fixedWeeks
    />
  );
}
