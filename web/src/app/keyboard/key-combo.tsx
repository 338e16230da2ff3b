import { clsx } from "clsx";
import type { ComponentProps } from "react";
import { keyCaps } from "./shortcut-table";

/** A shortcut as keycaps, one per key. */
export function KeyCombo({ keys, className, ...props }: ComponentProps<"span"> & { keys: string }) {
  return (
    <span data-slot="key-combo" className={clsx("key-combo", className)} {...props}>
      {keyCaps(keys).map((cap, i) => (
        <kbd key={i} className="ln-keycap">
          {cap}
        </kbd>
      ))}
    </span>
  );
}
