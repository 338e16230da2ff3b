import { clsx } from "clsx";
import { Check, X } from "lucide-react";
import type { ComponentProps } from "react";
import type { BuiltInStatus } from "../../lib/todo-list";

/** A 14-px square carrying the status: filled with a tick when done, a cross when cancelled. */
export function StatusMark({ status, className, ...props }: ComponentProps<"span"> & { status: BuiltInStatus }) {
  return (
    <span data-slot="status-mark" data-status={status} aria-hidden="true" className={clsx("status-mark", className)} {...props}>
      {status === "done" ? <Check strokeWidth={3.5} /> : null}
      {status === "cancelled" ? <X strokeWidth={3} /> : null}
    </span>
  );
}
