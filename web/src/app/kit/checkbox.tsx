import { CheckIcon, MinusIcon } from "lucide-react";
import type { ComponentProps } from "react";

export type CheckedState = boolean | "indeterminate";

export interface CheckboxProps extends Omit<ComponentProps<"button">, "value" | "onChange"> {
  checked: CheckedState;
  onCheckedChange?: (checked: boolean) => void;
}

/**
 * A native button with the checkbox role, its state in `aria-checked` and `data-state`. Lists
 * draw one on every row and draw a new screenful on each change of view or search, so it is
 * one element and one icon rather than a primitive's stack of providers.
 */
export function Checkbox({ className, checked, onCheckedChange, onClick, onKeyDown, disabled, ...props }: CheckboxProps) {
  const state = checked === "indeterminate" ? "indeterminate" : checked ? "checked" : "unchecked";
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={checked === "indeterminate" ? "mixed" : checked}
      data-state={state}
      data-disabled={disabled ? "" : undefined}
      data-slot="checkbox"
      className={className}
      disabled={disabled}
      onKeyDown={(event) => {
        onKeyDown?.(event);
        // A checkbox toggles on Space only.
        if (event.key === "Enter") event.preventDefault();
      }}
      onClick={(event) => {
        onClick?.(event);
        if (!event.defaultPrevented) onCheckedChange?.(checked !== true);
      }}
      {...props}
    >
      {state === "unchecked" ? null : (
        <span data-state={state} data-slot="checkbox-indicator" style={{ pointerEvents: "none" }}>
          {state === "indeterminate" ? <MinusIcon strokeWidth={3} /> : <CheckIcon strokeWidth={3} />}
        </span>
      )}
    </button>
  );
}
