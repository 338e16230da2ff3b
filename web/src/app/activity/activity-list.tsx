// The history by day: today and unfolded days in full, earlier days folded into one line each.

import { Check, RotateCcw, X } from "lucide-react";
import { memo, useEffect, useState } from "react";
import { timeAgo } from "../../lib/relative-dates";
import type { Project } from "../../lib/todo-list";
import { subtaskText, type ActivityEvent } from "./timeline";
import type { ActivityDay } from "./use-timeline";

/** Lines drawn at first; more follow as the list is scrolled near its end, so a long history costs only what is seen. */
const FIRST_LINES = 24;
/** A step small enough to draw between two frames; the steps follow one another while the end is near. */
const MORE_LINES = 32;
const ARRIVAL_MS = 1200;

export interface ActivityListProps {
  days: readonly ActivityDay[];
  projects: readonly Project[];
  /** Every day drawn in full, headings with their counts. */
  flat?: boolean;
  /** Fills its container instead of stopping at 176 px. */
  fill?: boolean;
  unfolded: ReadonlySet<number>;
  onToggleDay(daysAgo: number): void;
  onRestore(ids: string[]): void;
  onForget(event: ActivityEvent): void;
  /** To-dos currently shown as ghosts in the list: they keep their transition names there. */
  ghosts?: ReadonlySet<string>;
  now: number;
}

function useScrolledBudget(total: number) {
  const [budget, setBudget] = useState(FIRST_LINES);
  const [sentinel, setSentinel] = useState<HTMLElement | null>(null);
  // Until the list is scrolled, more lines come only when its end is in view: drawing ahead
  // then would double the cost of opening a long history.
  const [scrolled, setScrolled] = useState(false);
  useEffect(() => {
    if (!sentinel || budget >= total || typeof IntersectionObserver === "undefined") return;
    const scroller = sentinel.closest<HTMLElement>("[data-slot=activity-list]");
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) setBudget((b) => b + MORE_LINES);
      },
      { root: scroller, rootMargin: scrolled ? "0px 0px 400px 0px" : "0px" },
    );
    observer.observe(sentinel);
    const onScroll = () => setScrolled(true);
    if (!scrolled) scroller?.addEventListener("scroll", onScroll, { passive: true, once: true });
    return () => {
      observer.disconnect();
      scroller?.removeEventListener("scroll", onScroll);
    };
  }, [sentinel, budget, total, scrolled]);
  return { budget, setSentinel, more: budget < total };
}

const EventLine = memo(function EventLine({
  event,
  project,
  named,
  now,
  onRestore,
  onForget,
}: {
  event: ActivityEvent;
  project: Project | undefined;
  named: boolean;
  now: number;
  onRestore(ids: string[]): void;
  onForget(event: ActivityEvent): void;
}) {
  const { todo } = event;
  const deleted = event.kind === "deleted";
  const children = event.children?.length ?? 0;
  const fresh = Date.now() - Date.parse(event.at) < ARRIVAL_MS;
  return (
    <li
      className="activity-line"
      data-kind={event.kind}
      data-new={fresh ? "" : undefined}
      data-todo-id={todo.id}
      style={{ viewTransitionName: named ? `todo-${todo.id}` : undefined }}
    >
      {deleted ? (
        <button type="button" className="activity-restore" aria-label={`Put ${todo.title} back`} onClick={() => onRestore([todo.id])}>
          <RotateCcw aria-hidden="true" />
        </button>
      ) : (
        <button
          type="button"
          role="checkbox"
          aria-checked="true"
          className="activity-check"
          aria-label="Mark not done"
          onClick={() => onRestore([todo.id])}
        >
          <Check aria-hidden="true" strokeWidth={3} />
        </button>
      )}
      <span className="project-dot" style={{ background: project ? `var(--project-${project.color})` : "transparent" }} />
      <span className="activity-title">{todo.title}</span>
      {children > 0 ? <span className="activity-meta">{subtaskText(children)}</span> : null}
      {deleted ? <span className="activity-meta">Deleted</span> : null}
      <span className="activity-meta activity-ago">{timeAgo(event.at, now)}</span>
      <button type="button" className="activity-forget" aria-label={`Remove ${todo.title} from history`} onClick={() => onForget(event)}>
        <X aria-hidden="true" />
      </button>
    </li>
  );
});

export function ActivityList({
  days,
  projects,
  flat = false,
  fill = false,
  unfolded,
  onToggleDay,
  onRestore,
  onForget,
  ghosts,
  now,
}: ActivityListProps) {
  const total = days.reduce((n, day) => n + 1 + day.events.length, 0);
  const scrolled = useScrolledBudget(total);
  let budget = scrolled.budget;
  const byId = new Map(projects.map((p) => [p.id, p]));
  let named = 0;
  return (
    <div data-slot="activity-list" className="activity-list scroll-thin" data-fill={fill ? "" : undefined} data-flat={flat ? "" : undefined}>
      {days.map((day) => {
        const full = flat || day.daysAgo === 0 || unfolded.has(day.daysAgo);
        if (!full) {
          if (budget <= 0) return null;
          budget -= 1;
          return (
            <button key={day.daysAgo} type="button" className="activity-day-folded" onClick={() => onToggleDay(day.daysAgo)}>
              <span>{day.label}</span>
              <span className="activity-meta">{day.events.length}</span>
            </button>
          );
        }
        if (budget <= 0) return null;
        const shown = day.events.slice(0, Math.max(0, budget));
        budget -= shown.length + 1;
        const heading = (
          <>
            <span>{day.label}</span>
            {flat ? <span className="activity-meta">{day.events.length}</span> : null}
          </>
        );
        return (
          <section key={day.daysAgo} className="activity-day" aria-label={day.label}>
            {day.daysAgo !== 0 && !flat ? (
              <button type="button" className="activity-day-head" aria-expanded="true" onClick={() => onToggleDay(day.daysAgo)}>
                {heading}
              </button>
            ) : (
              <h3 className="activity-day-head">{heading}</h3>
            )}
            <ul className="activity-lines">
              {shown.map((event) => {
                // Transition names on the first lines only: a transition captures every named element.
                const name = !ghosts?.has(event.todo.id) && named < 40;
                if (name) named += 1;
                return (
                  <EventLine
                    key={`${event.kind}-${event.todo.id}`}
                    event={event}
                    project={event.todo.projectId ? byId.get(event.todo.projectId) : undefined}
                    named={name}
                    now={now}
                    onRestore={onRestore}
                    onForget={onForget}
                  />
                );
              })}
            </ul>
          </section>
        );
      })}
      {scrolled.more ? <div ref={scrolled.setSentinel} className="activity-more" aria-hidden="true" /> : null}
    </div>
  );
}
