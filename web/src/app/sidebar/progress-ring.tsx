import { clsx } from "clsx";
import type { ComponentProps } from "react";

export interface ProgressRingProps extends Omit<ComponentProps<"svg">, "color"> {
  done: number;
  total: number;
  /** Any CSS colour; the ring and the pie take it. */
  color: string;
  size?: number;
}

const RING_R = 6;
// A stroke as wide as twice its radius fills the inside: the arc reads as a pie.
const PIE_R = 2.125;
const PIE_W = 4.25;

export function ProgressRing({ done, total, color, size = 14, className, children, ...props }: ProgressRingProps) {
  const share = total > 0 ? Math.min(1, Math.max(0, done / total)) : 0;
  const around = 2 * Math.PI * PIE_R;
  return (
    <svg
      data-slot="progress-ring"
      data-complete={share === 1 ? "" : undefined}
      className={clsx("progress-ring", className)}
      width={size}
      height={size}
      viewBox="0 0 16 16"
      aria-hidden={props["aria-label"] ? undefined : true}
      role={props["aria-label"] ? "img" : undefined}
      {...props}
    >
      {children}
      <circle cx="8" cy="8" r={RING_R} fill="none" stroke={color} strokeWidth="1.5" />
      {share > 0 ? (
        <circle
          data-slot="progress-ring-arc"
          cx="8"
          cy="8"
          r={PIE_R}
          fill="none"
          stroke={color}
          strokeWidth={PIE_W}
          strokeDasharray={`${share * around} ${around}`}
          strokeOpacity={share === 1 ? 1 : 0.9}
          transform="rotate(-90 8 8)"
        />
      ) : null}
    </svg>
  );
}
