// The panel's head: "Recent activity" with the bars, then Wrap up (or List) and Clear.

import { ChevronDown } from "lucide-react";
import { ActivityBars, type ActivityBarsProps } from "./activity-bars";

export interface ActivityHeadProps extends Omit<ActivityBarsProps, "open"> {
  open: boolean;
  onToggle(): void;
  wrapShown?: boolean;
  onWrap?(): void;
  onClear?(): void;
}

export function ActivityHead({ open, onToggle, wrapShown, onWrap, onClear, ...bars }: ActivityHeadProps) {
  return (
    <div data-slot="activity-head" className="activity-head" data-state={open ? "open" : "closed"}>
      <button type="button" className="activity-head-main" aria-expanded={open} onClick={onToggle}>
        <span className="activity-head-title">Recent activity</span>
        <ChevronDown aria-hidden="true" className="activity-head-chevron" />
        <ActivityBars {...bars} open={open} />
      </button>
      {onWrap ? (
        <button type="button" className="activity-head-action" data-shown={wrapShown ? "" : undefined} onClick={onWrap}>
          {wrapShown ? "List" : "Wrap up"}
        </button>
      ) : null}
      {onClear ? (
        <button type="button" className="activity-head-action activity-head-clear" onClick={onClear}>
          Clear
        </button>
      ) : null}
    </div>
  );
}
