import { clsx } from "clsx";
import type { ComponentProps } from "react";
import type { ListTab } from "../list/open-list-builder";

export const tabLabels: ReadonlyArray<{ tab: ListTab; label: string }> = [
  { tab: "todo", label: "Open" },
  { tab: "backlog", label: "Backlog" },
  { tab: "review", label: "In review" },
];

export interface ListTabsProps extends Omit<ComponentProps<"div">, "onChange"> {
  tab: ListTab;
  onTabChange: (tab: ListTab) => void;
}

/** The tabs of the list's "tabs" layout: Open, Backlog and In review. */
export function ListTabs({ tab, onTabChange, className, ...props }: ListTabsProps) {
  return (
    <div role="tablist" aria-label="Lists" data-slot="list-tabs" className={clsx("ln-segmented-control list-tabs", className)} data-size="sm" {...props}>
      {tabLabels.map((t) => (
        <button
          key={t.tab}
          type="button"
          role="tab"
          aria-selected={t.tab === tab}
          data-state={t.tab === tab ? "active" : "inactive"}
          tabIndex={t.tab === tab ? 0 : -1}
          onClick={() => onTabChange(t.tab)}
          onKeyDown={(event) => {
            const at = tabLabels.findIndex((x) => x.tab === tab);
            const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
            if (!step) return;
            event.preventDefault();
            const next = tabLabels[(at + step + tabLabels.length) % tabLabels.length];
            onTabChange(next.tab);
            (event.currentTarget.parentElement?.querySelector(`[data-tab="${next.tab}"]`) as HTMLElement | null)?.focus();
          }}
          data-tab={t.tab}
        >
          {t.label}
        </button>
      ))}
    </div>
  );
}
