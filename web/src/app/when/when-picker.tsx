// The reminder field: a phrase typed in plain English, re-read on every key and handed on
// as soon as it names a new time, or a preset, a calendar day or a half-hour slot.
import { clsx } from "clsx";
import { CalendarDays } from "lucide-react";
import { startTransition, useCallback, useEffect, useRef, useState, type ChangeEvent } from "react";
import { presetDate, type PresetKind } from "../../lib/relative-dates";
import { Popover, PopoverAnchor, PopoverContent, PopoverTrigger } from "../kit/popover";
import { MonthCalendar } from "./month-calendar";
import { describeDue, formatWhenField, parseDueInput, warmDateParser } from "./natural-date";
import { TimeList } from "./time-list";
import { WhenPresets } from "./when-presets";
import "./when.css";

export const WHEN_HINT = "Try “tomorrow at 3pm”, “next friday”, or “in 2 hours”";

export interface WhenPickerProps {
  /** The reminder time as ISO-8601 text. */
  value: string;
  onChange: (iso: string) => void;
  className?: string;
}

interface Typed {
  text: string;
  /** What the text reads as, parsed once per key. */
  parsed: Date | null;
}

const valid = (d: Date | null): d is Date => d !== null && !Number.isNaN(d.getTime());

export function WhenPicker({ value, onChange, className }: WhenPickerProps) {
  const [typed, setTyped] = useState<Typed | null>(null);
  const [open, setOpen] = useState(false);
  const lastEmitted = useRef(value);
  useEffect(warmDateParser, []);
  // A change from outside is the new baseline, so typing its old time again emits.
  useEffect(() => {
    lastEmitted.current = value;
  }, [value]);

  const resting = formatWhenField(value);
  const stored = new Date(value);
  const shown = typed ? typed.parsed : valid(stored) ? stored : null;
  const invalid = typed !== null && typed.parsed === null;

  const emit = (date: Date) => {
    const iso = date.toISOString();
    if (iso === lastEmitted.current) return;
    lastEmitted.current = iso;
    onChange(iso);
  };

  const onType = (event: ChangeEvent<HTMLInputElement>) => {
    const text = event.target.value;
    if (text === resting) {
      setTyped(null);
      return;
    }
    const parsed = parseDueInput(text);
    setTyped({ text, parsed });
    // The field echoes the key at once; what the owner redraws for a new time can follow.
    if (parsed) startTransition(() => emit(parsed));
  };

  const pick = (date: Date) => {
    setTyped(null);
    emit(date);
  };
  const latestPick = useRef(pick);
  latestPick.current = pick;
  const pickPreset = useCallback((id: PresetKind) => latestPick.current(new Date(presetDate(id))), []);
  const pickDay = (day: Date) => {
    const base = shown ?? new Date();
    pick(new Date(day.getFullYear(), day.getMonth(), day.getDate(), base.getHours(), base.getMinutes(), 0, 0));
  };
  const pickTime = (hour: number, minute: number) => {
    const base = shown ?? new Date();
    pick(new Date(base.getFullYear(), base.getMonth(), base.getDate(), hour, minute, 0, 0));
  };

  return (
    <div data-slot="when-picker" className={clsx("when-picker", className)}>
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverAnchor asChild>
          <div className="when-field" data-invalid={invalid || undefined}>
            <input
              data-slot="input"
              className="when-input"
              type="text"
              aria-label="When"
              placeholder="tomorrow at 3pm"
              autoComplete="off"
              spellCheck={false}
              aria-invalid={invalid || undefined}
              value={typed ? typed.text : resting}
              onChange={onType}
            />
            <PopoverTrigger asChild>
              <button type="button" className="when-open" aria-label="Pick a date" title="Pick a date">
                <CalendarDays aria-hidden />
              </button>
            </PopoverTrigger>
          </div>
        </PopoverAnchor>
        <PopoverContent align="end" collisionPadding={4} className="when-popover" onOpenAutoFocus={(event) => event.preventDefault()}>
          <MonthCalendar selected={shown} onSelect={pickDay} autoFocus />
          <TimeList value={shown ?? new Date()} onPick={pickTime} />
        </PopoverContent>
      </Popover>
      <p className={clsx("when-confirm", invalid && "when-confirm-hint")} aria-live="polite">
        {shown && !invalid ? describeDue(shown) : WHEN_HINT}
      </p>
      <WhenPresets onPick={pickPreset} />
    </div>
  );
}
