import { clsx } from "clsx";
import type { ComponentProps, CSSProperties } from "react";
import { projectColour, projectPalette } from "../../lib/todo-list";

export interface ColourPickerProps extends Omit<ComponentProps<"div">, "onChange"> {
  /** The current palette key ("red" … "slate"); none pressed when it matches no colour. */
  value?: string | null;
  onChange?: (key: string) => void;
  disabled?: boolean;
}

export function ColourPicker({
  value,
  onChange,
  disabled = false,
  className,
  "aria-label": ariaLabel = "Colour",
  ...props
}: ColourPickerProps) {
  return (
    <div role="group" aria-label={ariaLabel} className={clsx("ln-colour-picker", className)} {...props}>
      {projectPalette.map(({ key, name }) => (
        <button
          key={key}
          type="button"
          className="ln-colour-swatch"
          style={{ "--swatch": projectColour(key) } as CSSProperties}
          aria-label={name}
          title={name}
          aria-pressed={value === key}
          disabled={disabled}
          onClick={() => onChange?.(key)}
        />
      ))}
    </div>
  );
}
