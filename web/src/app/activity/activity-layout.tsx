// Where the history sits beside the list: under it (strip), in a sheet over the window, as
// the Done tab (tabs), pulled down above it (pull) or on the back of the list's card (flip).

import { clsx } from "clsx";
import { History } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type FocusEvent, type ReactNode, type RefObject, type TouchEvent } from "react";
import { Button } from "../kit/button";
import { InBody } from "../kit/in-body";
import { useSheetDrag } from "../list/use-sheet-drag";
import { ActivityHead } from "./activity-head";
import { ActivityList } from "./activity-list";
import type { ActivityMode } from "./activity-mode";
import { ListTabs, type TabCount } from "./list-tabs";
import type { ActivityEvent } from "./timeline";
import { useTimeline } from "./use-timeline";
import "./activity.css";

export interface ActivityProps {
  events: readonly ActivityEvent[];
  projects: Parameters<typeof ActivityList>[0]["projects"];
  open: boolean;
  onOpenChange(open: boolean): void;
  onRestore(ids: string[]): void;
  onForget(event: ActivityEvent): void;
  ghosts?: ReadonlySet<string>;
  wrapShown: boolean;
  onWrap?(): void;
  /** The wrap card while shown. */
  wrap: ReactNode;
  scrubber: ReactNode;
  onClearAll?(): void;
  now: number;
  touch: boolean;
}

export interface ActivityLayoutProps {
  mode: ActivityMode;
  /** The list's scroll area. */
  list: ReactNode;
  listRef: RefObject<HTMLElement | null>;
  listOverflows: boolean;
  openCount: number;
  /** Tabs layout only. */
  review?: TabCount;
  backlog?: TabCount;
  onOpenTab?(): void;
  grouping?: ReactNode;
  activity: ActivityProps;
}

/** Pulling opens from 64 px; the box stretches by 0.7 of the pull, 200 px at most. */
export const PULL = { axisPx: 8, openPx: 64, factor: 0.7, maxPx: 200 } as const;
const SHEET_OPEN_PX = 24;

function useEscapeCloses(active: boolean, close: () => void) {
  const latest = useRef(close);
  latest.current = close;
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      latest.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}

function ListCard({ list, overflows, children }: { list: ReactNode; overflows: boolean; children?: ReactNode }) {
  return (
    <div data-slot="list-card" className="list-card" data-overflows={overflows ? "" : undefined}>
      {list}
      {children}
    </div>
  );
}

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * The tabs layout's list, under the Done card while it shows. It is faded out rather than
 * hidden: hiding restyles every row, which cost as much as drawing the card. Assistive tech
 * skips it, and focus passes over it to the card or back to the tab bar.
 */
function CoverableListCard({ list, overflows, covered, cover }: { list: ReactNode; overflows: boolean; covered: boolean; cover: RefObject<HTMLElement | null> }) {
  const card = useRef<HTMLDivElement>(null);
  const chosenTab = () => card.current?.closest("[data-slot=activity-layout]")?.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]');
  useLayoutEffect(() => {
    if (covered && card.current?.contains(document.activeElement)) chosenTab()?.focus();
  }, [covered]);
  const onFocus = (event: FocusEvent) => {
    if (!covered) return;
    const from = event.relatedTarget;
    const back = from instanceof Node && cover.current?.contains(from);
    const next = back ? null : cover.current?.querySelector<HTMLElement>(FOCUSABLE);
    (next ?? chosenTab())?.focus();
  };
  return (
    <div
      ref={card}
      data-slot="list-card"
      className={clsx("list-card", covered && "list-card-covered")}
      data-overflows={overflows ? "" : undefined}
      aria-hidden={covered || undefined}
      onFocus={onFocus}
    >
      {list}
    </div>
  );
}

export function ActivityLayout(props: ActivityLayoutProps) {
  const { mode, activity } = props;
  const doneCard = useRef<HTMLDivElement>(null);
  const timeline = useTimeline(activity.events, activity.now);
  const latestId = activity.events[0]?.todo.id ?? null;
  const hasHistory = activity.events.length > 0;
  const setOpen = activity.onOpenChange;
  useEscapeCloses(mode !== "strip" && activity.open, () => setOpen(false));

  const onBar = (daysAgo: number) => {
    timeline.openDay(daysAgo);
    if (!activity.open) setOpen(true);
  };
  const head = (open: boolean, withActions = true) => (
    <ActivityHead
      open={open}
      onToggle={() => setOpen(!activity.open)}
      counts={timeline.counts}
      streak={timeline.streak}
      latestId={latestId}
      touch={activity.touch}
      onBar={onBar}
      wrapShown={activity.wrapShown}
      onWrap={withActions ? activity.onWrap : undefined}
      onClear={withActions ? activity.onClearAll : undefined}
    />
  );
  const historyList = (flat = false, fill = false) => (
    <ActivityList
      days={timeline.days}
      projects={activity.projects}
      flat={flat}
      fill={fill}
      unfolded={timeline.unfolded}
      onToggleDay={timeline.toggleDay}
      onRestore={activity.onRestore}
      onForget={activity.onForget}
      ghosts={activity.ghosts}
      now={activity.now}
    />
  );
  const body = () => (
    <>
      {activity.wrapShown && activity.wrap ? activity.wrap : historyList()}
      {activity.scrubber}
    </>
  );

  switch (mode) {
    case "strip":
      return (
        <div data-slot="activity-layout" data-mode="strip" className="activity-layout activity-strip">
          <ListCard list={props.list} overflows={props.listOverflows} />
          {hasHistory ? (
            <div data-slot="activity-panel" className="activity-panel" data-state={activity.open ? "open" : "closed"}>
              {head(activity.open)}
              {activity.open ? body() : null}
            </div>
          ) : null}
        </div>
      );
    case "sheet":
      return <SheetLayout {...props} head={head} historyList={historyList} hasHistory={hasHistory} />;
    case "pull":
      return <PullLayout {...props} head={head} body={body} hasHistory={hasHistory} />;
    case "flip":
      return (
        <div data-slot="activity-layout" data-mode="flip" className="activity-layout activity-flip" data-state={activity.open ? "open" : "closed"}>
          <div className="flip-card">
            <div className="flip-face flip-front" inert={activity.open || undefined}>
              <ListCard list={props.list} overflows={props.listOverflows}>
                {hasHistory ? (
                  <button
                    type="button"
                    className="flip-button"
                    aria-label="Show recent activity"
                    style={{ viewTransitionName: !activity.open && latestId ? `todo-${latestId}` : undefined }}
                    onClick={() => setOpen(true)}
                  >
                    <History aria-hidden="true" />
                  </button>
                ) : null}
              </ListCard>
            </div>
            <div className="flip-face flip-back" inert={!activity.open || undefined}>
              {head(true)}
              {activity.open ? (
                <ActivityList
                  days={timeline.days}
                  projects={activity.projects}
                  fill
                  unfolded={timeline.unfolded}
                  onToggleDay={timeline.toggleDay}
                  onRestore={(ids) => {
                    activity.onRestore(ids);
                    setOpen(false);
                  }}
                  onForget={activity.onForget}
                  ghosts={activity.ghosts}
                  now={activity.now}
                />
              ) : null}
            </div>
          </div>
        </div>
      );
    default: {
      const doneEvents = activity.events.filter((e) => e.kind === "done").length;
      const review = props.review ?? { count: 0, active: false, onSelect() {} };
      const backlog = props.backlog ?? { count: 0, active: false, onSelect() {} };
      const showBar = hasHistory || review.count > 0 || review.active || backlog.count > 0 || backlog.active;
      const doneOn = activity.open && hasHistory;
      return (
        <div data-slot="activity-layout" data-mode="tabs" className="activity-layout activity-tabs-layout">
          {showBar || props.grouping ? (
            <div className="list-bar">
              {showBar ? (
                <ListTabs
                  open={{ count: props.openCount, active: !doneOn && !review.active && !backlog.active, onSelect: () => props.onOpenTab?.() }}
                  backlog={{ ...backlog, active: backlog.active && !doneOn }}
                  review={{ ...review, active: review.active && !doneOn }}
                  done={hasHistory ? { count: doneEvents, active: doneOn, onSelect: () => setOpen(true) } : undefined}
                  latestId={latestId}
                />
              ) : (
                <span />
              )}
              {!doneOn ? props.grouping : null}
            </div>
          ) : null}
          <div className="list-stack">
          {/* The list stays laid out under the Done card: resizing a long list costs more than covering it. */}
          <CoverableListCard list={props.list} overflows={props.listOverflows} covered={doneOn} cover={doneCard} />
          {doneOn ? (
            <div ref={doneCard} data-slot="list-card" className="list-card activity-done-card">
              {historyList(true, true)}
              {activity.onClearAll ? (
                <div className="activity-clear-all">
                  <Button variant="ghost" size="sm" onClick={activity.onClearAll}>
                    Clear history
                  </Button>
                </div>
              ) : null}
            </div>
          ) : null}
          </div>
        </div>
      );
    }
  }
}

function SheetLayout({
  list,
  listOverflows,
  activity,
  head,
  historyList,
  hasHistory,
}: ActivityLayoutProps & {
  head(open: boolean, withActions?: boolean): ReactNode;
  historyList(flat?: boolean, fill?: boolean): ReactNode;
  hasHistory: boolean;
}) {
  const close = () => activity.onOpenChange(false);
  const drag = useSheetDrag({ enabled: activity.open, onDismiss: close });
  const start = useRef<number | null>(null);
  const { reset } = drag;
  useEffect(() => {
    if (activity.open) reset();
  }, [activity.open, reset]);
  const onHeadTouchStart = (event: TouchEvent) => {
    start.current = event.touches[0]?.clientY ?? null;
  };
  const onHeadTouchMove = (event: TouchEvent) => {
    const y = event.touches[0]?.clientY;
    if (start.current === null || y === undefined) return;
    if (start.current - y > SHEET_OPEN_PX) {
      start.current = null;
      activity.onOpenChange(true);
    }
  };
  return (
    <div data-slot="activity-layout" data-mode="sheet" className="activity-layout activity-sheet-layout">
      <ListCard list={list} overflows={listOverflows} />
      {hasHistory ? (
        <div className="activity-sheet-head" onTouchStart={onHeadTouchStart} onTouchMove={onHeadTouchMove}>
          {head(false)}
        </div>
      ) : null}
      {/* In the body: the layer covers the window, and the main area it sits in is laid out apart. */}
      {activity.open && hasHistory ? (
        <InBody>
          <div className="activity-sheet-layer">
            <button type="button" className="activity-sheet-scrim" aria-label="Close activity" style={{ opacity: drag.scrim }} onClick={close} />
            <div
              role="dialog"
              aria-modal="true"
              aria-label="Recent activity"
              className="activity-sheet"
              data-dragging={drag.dragging ? "" : undefined}
              style={{ transform: `translateY(${drag.dy}px)` }}
              {...drag.handlers}
            >
              {head(true)}
              <div data-sheet-scroll="" className="activity-sheet-body">
                {activity.wrapShown && activity.wrap ? activity.wrap : historyList(false, true)}
                {activity.scrubber}
              </div>
            </div>
          </div>
        </InBody>
      ) : null}
    </div>
  );
}

function PullLayout({
  list,
  listRef,
  listOverflows,
  activity,
  head,
  body,
  hasHistory,
}: ActivityLayoutProps & { head(open: boolean): ReactNode; body(): ReactNode; hasHistory: boolean }) {
  const [pull, setPull] = useState(0);
  const gesture = useRef<{ x: number; y: number; axis: "y" | "x" | null } | null>(null);
  const onTouchStart = (event: TouchEvent) => {
    const t = event.touches[0];
    const scroller = listRef.current;
    if (!t || activity.open || !hasHistory || (scroller && scroller.scrollTop > 0)) return;
    gesture.current = { x: t.clientX, y: t.clientY, axis: null };
  };
  const onTouchMove = (event: TouchEvent) => {
    const g = gesture.current;
    const t = event.touches[0];
    if (!g || !t) return;
    const dx = t.clientX - g.x;
    const dy = t.clientY - g.y;
    if (g.axis === null) {
      if (Math.max(Math.abs(dx), Math.abs(dy)) < PULL.axisPx) return;
      g.axis = Math.abs(dy) > Math.abs(dx) && dy > 0 ? "y" : "x";
      if (g.axis === "x") {
        gesture.current = null;
        setPull(0);
        return;
      }
    }
    setPull(Math.max(0, dy));
  };
  const onTouchEnd = () => {
    if (gesture.current?.axis === "y" && pull >= PULL.openPx) activity.onOpenChange(true);
    gesture.current = null;
    setPull(0);
  };
  const stretch = Math.min(PULL.maxPx, pull * PULL.factor);
  return (
    <div data-slot="activity-layout" data-mode="pull" className="activity-layout activity-pull">
      {hasHistory ? (
        <div className="pull-box" data-state={activity.open ? "open" : "closed"} style={{ height: activity.open ? undefined : 28 + stretch }}>
          {head(activity.open)}
          {activity.open ? <div className="pull-body">{body()}</div> : null}
          {!activity.open && pull > 0 ? (
            <span className="pull-hint" style={{ opacity: Math.min(1, pull / PULL.openPx) }}>
              {pull >= PULL.openPx ? "Release to open" : "Keep pulling"}
            </span>
          ) : null}
        </div>
      ) : null}
      <div className="pull-list" onTouchStart={onTouchStart} onTouchMove={onTouchMove} onTouchEnd={onTouchEnd} onTouchCancel={onTouchEnd}>
        <ListCard list={list} overflows={listOverflows} />
      </div>
    </div>
  );
}
