import { clsx } from "clsx";
import { useLayoutEffect, useRef, type CSSProperties, type ComponentProps, type KeyboardEvent } from "react";
import { followIndicator } from "../kit/indicator";

const INDICATOR: CSSProperties = {
  top: 0,
  bottom: "auto",
  left: 0,
  width: "var(--velmo-indicator-width)",
  height: "var(--velmo-indicator-height)",
  transform: "translate(var(--velmo-indicator-x), var(--velmo-indicator-y))",
};

export interface SegmentedOption<T extends string> {
  value: T;
  label: string;
  disabled?: boolean;
}

export interface SegmentedControlProps<T extends string> extends Omit<ComponentProps<"div">, "onChange"> {
  options: ReadonlyArray<SegmentedOption<T>>;
  value: T;
  onValueChange: (value: T) => void;
  size?: "default" | "sm";
}

/** A radio group of buttons: arrows, Home and End move the choice (and the focus) and wrap. */
export function SegmentedControl<T extends string>({
  options,
  value,
  onValueChange,
  size = "default",
  className,
  ...props
}: SegmentedControlProps<T>) {
  const group = useRef<HTMLDivElement>(null);

  // Measured again whenever the group or an option resizes, or an option's choice, state or
  // disabled mark changes.
  useLayoutEffect(() => {
    const el = group.current;
    if (!el) return;
    const indicator = followIndicator(el, '[role="radio"]', '[role="radio"][aria-checked="true"]', true);
    const marks = new MutationObserver(indicator.measure);
    marks.observe(el, { subtree: true, attributes: true, attributeFilter: ["aria-checked", "data-state", "disabled"] });
    return () => {
      indicator.stop();
      marks.disconnect();
    };
  }, [options.length]);

  const enabled = options.filter((o) => !o.disabled);
  const focusable = enabled.some((o) => o.value === value) ? value : enabled[0]?.value;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (enabled.length === 0) return;
    const rtl = group.current ? getComputedStyle(group.current).direction === "rtl" : false;
    const at = Math.max(0, enabled.findIndex((o) => o.value === value));
    let next: number | null = null;
    switch (event.key) {
      case "ArrowLeft":
        next = rtl ? at + 1 : at - 1;
        break;
      case "ArrowRight":
        next = rtl ? at - 1 : at + 1;
        break;
      case "ArrowUp":
        next = at - 1;
        break;
      case "ArrowDown":
        next = at + 1;
        break;
      case "Home":
        next = 0;
        break;
      case "End":
        next = enabled.length - 1;
        break;
      default:
        return;
    }
    event.preventDefault();
    const option = enabled[(next + enabled.length) % enabled.length];
    onValueChange(option.value);
    const buttons = group.current?.querySelectorAll<HTMLElement>("[data-value]") ?? [];
    Array.from(buttons).find((b) => b.dataset.value === option.value)?.focus();
  };

  return (
    <div
      ref={group}
      role="radiogroup"
      data-slot="segmented-control"
      data-size={size}
      className={clsx("ln-segmented-control", className)}
      onKeyDown={onKeyDown}
      {...props}
    >
      <span className="ln-segmented-indicator" aria-hidden="true" style={INDICATOR} />
      {options.map((option) => {
        const on = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            role="radio"
            aria-checked={on}
            data-state={on ? "on" : "off"}
            data-value={option.value}
            disabled={option.disabled}
            tabIndex={option.value === focusable ? 0 : -1}
            onClick={() => {
              if (!on) onValueChange(option.value);
            }}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
