import { clsx } from "clsx";
import type { ComponentProps, CSSProperties } from "react";
import type { Label } from "../../lib/todo-list";

type ChipProps = Omit<ComponentProps<"span">, "onClick"> & { label: Label; onClick?: () => void };

/** A label's name on a chip tinted with its colour; a button titled with the name when clickable. */
export function LabelChip({ label, onClick, className, style, ...props }: ChipProps) {
  const tint = { ...style, "--label-hue": `var(--project-${label.color}, var(--project-slate))` } as CSSProperties;
  if (onClick) {
    return (
      <button
        type="button"
        data-slot="label-chip"
        className={clsx("label-chip", className)}
        style={tint}
        title={label.name}
        onClick={(event) => {
          event.stopPropagation();
          onClick();
        }}
      >
        {label.name}
      </button>
    );
  }
  return (
    <span data-slot="label-chip" className={clsx("label-chip", className)} style={tint} {...props}>
      {label.name}
    </span>
  );
}
