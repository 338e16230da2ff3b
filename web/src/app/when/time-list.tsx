// The day's half-hour slots, picked by click or keyboard, the current one scrolled to the middle.
import { clsx } from "clsx";
import { useLayoutEffect, useRef } from "react";

export interface TimeSlot {
  h: number;
  m: 0 | 30;
}

/** The 48 slots of a day, 00:00 to 23:30. */
export const timeSlots: readonly TimeSlot[] = Array.from({ length: 48 }, (_, k) => ({
  h: Math.floor(k / 2),
  m: k % 2 === 0 ? 0 : 30,
}));

let labels: string[] | null = null;
// Formatting 48 times costs more than the list itself; the texts never change in a session.
function slotLabels(): string[] {
  labels ??= timeSlots.map(({ h, m }) =>
    new Date(2000, 0, 1, h, m).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" }),
  );
  return labels;
}

export function TimeList({
  value,
  onPick,
  className,
}: {
  value: Date;
  onPick: (hour: number, minute: number) => void;
  className?: string;
}) {
  const list = useRef<HTMLDivElement>(null);
  const h = value.getHours();
  const m = value.getMinutes();

  // Only on first show: scrolling again on every pick would pull the list from under the pointer.
  useLayoutEffect(() => {
    const box = list.current;
    const chosen = box?.querySelector<HTMLElement>('[aria-selected="true"]');
    if (!box || !chosen) return;
    box.scrollTop = chosen.offsetTop - (box.clientHeight - chosen.offsetHeight) / 2;
  }, []);

  const texts = slotLabels();
  return (
    <div ref={list} role="listbox" aria-label="Time" data-slot="time-list" className={clsx("when-time-list scroll-thin", className)}>
      {timeSlots.map((slot, k) => {
        const selected = slot.h === h && slot.m === m;
        return (
          <button
            key={k}
            type="button"
            role="option"
            aria-selected={selected}
            className="when-time-slot"
            onClick={() => onPick(slot.h, slot.m)}
          >
            {texts[k]}
          </button>
        );
      })}
    </div>
  );
}
