import { clsx } from "clsx";
import type { ComponentProps, ReactNode } from "react";

/** One full-width line of a bottom sheet: an icon column, the text and an optional value at the end. */
export function SheetAction({
  icon,
  trailing,
  destructive = false,
  className,
  children,
  ...props
}: ComponentProps<"button"> & { icon?: ReactNode; trailing?: ReactNode; destructive?: boolean }) {
  return (
    <button
      type="button"
      data-slot="sheet-action"
      data-variant={destructive ? "destructive" : "default"}
      className={clsx("sheet-action", className)}
      {...props}
    >
      <span className="sheet-action-icon" aria-hidden="true">
        {icon}
      </span>
      <span className="sheet-action-text">{children}</span>
      {trailing != null ? <span className="sheet-action-value">{trailing}</span> : null}
    </button>
  );
}
