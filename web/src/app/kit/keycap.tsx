import { clsx } from "clsx";
import type { ComponentProps } from "react";
import { keyHint } from "./key-hint";

/** A keyboard key drawn inline; text written with Mac glyphs reads as this desktop's ("⌘" → "Ctrl"). */
export function Keycap({ className, children, ...props }: ComponentProps<"kbd">) {
  return (
    <kbd className={clsx("ln-keycap", className)} {...props}>
      {typeof children === "string" ? keyHint(children) : children}
    </kbd>
  );
}
