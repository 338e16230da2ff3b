import { clsx } from "clsx";
import { AlertTriangle, Minus } from "lucide-react";
import type { ComponentProps } from "react";
import type { PriorityChoice } from "../../lib/todo-status";
import { shapePath } from "../kit/glyph";

const BARS = [
  { x: 2, h: 5 },
  { x: 6.75, h: 8 },
  { x: 11.5, h: 11 },
];
const SOLID: Record<"high" | "medium" | "low", number> = { high: 3, medium: 2, low: 1 };

const barPath = (bars: typeof BARS) => bars.map((bar) => shapePath("rect", { x: bar.x, y: 14 - bar.h, width: 2.5, height: bar.h, rx: 1 })).join("");
/** The solid and the faint bars of each level, each drawn as one path. */
const PATHS = Object.fromEntries(
  Object.entries(SOLID).map(([level, solid]) => [level, { solid: barPath(BARS.slice(0, solid)), faint: barPath(BARS.slice(solid)) }]),
) as Record<"high" | "medium" | "low", { solid: string; faint: string }>;

/**
 * Urgent is an alert, none a dash; the others three ascending bars, as many solid as the level.
 * The faint bars are faint in their fill: an opacity would paint each one on a layer of its own.
 */
export function PriorityMark({ priority, className, ...props }: ComponentProps<"svg"> & { priority: PriorityChoice }) {
  const common = { "data-slot": "priority-mark", "data-priority": priority, "aria-hidden": true, className: clsx("priority-mark", className) };
  if (priority === "urgent") return <AlertTriangle {...common} {...(props as object)} />;
  if (priority === "none") return <Minus {...common} {...(props as object)} />;
  const { solid, faint } = PATHS[priority];
  return (
    <svg viewBox="0 0 16 16" width="16" height="16" fill="currentColor" {...common} {...props}>
      <path d={solid} />
      {faint ? <path d={faint} fillOpacity={0.28} /> : null}
    </svg>
  );
}
