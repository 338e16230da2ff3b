// The tabs layout's tab bar: Backlog, Open, In review and Done, each with its count.

import { clsx } from "clsx";
import { useLayoutEffect, useRef, type KeyboardEvent } from "react";
import { followIndicator } from "../kit/indicator";

export type TabChoice = "backlog" | "todo" | "review" | "done";

export interface TabCount {
  count: number;
  active: boolean;
  onSelect(): void;
}

export interface ListTabsProps {
  open: TabCount;
  backlog: TabCount;
  review: TabCount;
  /** Present when there is history. */
  done?: TabCount;
  latestId: string | null;
}

export function ListTabs({ open, backlog, review, done, latestId }: ListTabsProps) {
  const bar = useRef<HTMLDivElement>(null);
  const tabs: Array<{ key: TabChoice; label: string; tab: TabCount }> = [];
  if (backlog.count > 0 || backlog.active) tabs.push({ key: "backlog", label: "Backlog", tab: backlog });
  tabs.push({ key: "todo", label: "Open", tab: open });
  if (review.count > 0 || review.active) tabs.push({ key: "review", label: "In review", tab: review });
  if (done) tabs.push({ key: "done", label: "Done", tab: done });
  const chosen = tabs.find((t) => t.tab.active)?.key ?? "todo";

  // Measured when the choice or the set of tabs changes, and after a layout that resized a tab
  // (a count grew a digit). Never on every render: a read here lays out the whole page, list
  // included, before its own frame would.
  const shown = tabs.map((t) => t.key).join(" ");
  useLayoutEffect(() => {
    const group = bar.current;
    if (!group) return;
    return followIndicator(group, '[role="tab"]', '[role="tab"][aria-selected="true"]').stop;
  }, [chosen, shown]);

  const onKeyDown = (event: KeyboardEvent) => {
    const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
    if (!step) return;
    event.preventDefault();
    const at = tabs.findIndex((t) => t.key === chosen);
    const next = tabs[(at + step + tabs.length) % tabs.length];
    next.tab.onSelect();
    bar.current?.querySelector<HTMLElement>(`[data-tab="${next.key}"]`)?.focus();
  };

  return (
    <div
      ref={bar}
      role="tablist"
      aria-label="Backlog, open, in review and done"
      data-slot="list-tabs"
      className="ln-segmented-control list-tabs activity-tabs"
      data-size="sm"
      onKeyDown={onKeyDown}
    >
      <span className="activity-tabs-indicator" aria-hidden="true" />
      {tabs.map(({ key, label, tab }) => {
        const on = key === chosen;
        return (
          <button
            key={key}
            type="button"
            role="tab"
            data-tab={key}
            aria-selected={on}
            data-state={on ? "active" : "inactive"}
            tabIndex={on ? 0 : -1}
            onClick={tab.onSelect}
            style={{ viewTransitionName: key === "done" && !tab.active && latestId ? `todo-${latestId}` : undefined }}
          >
            {label}
            <span className={clsx("activity-tab-count", !on && "activity-tab-count-dim")}>{tab.count}</span>
          </button>
        );
      })}
    </div>
  );
}
