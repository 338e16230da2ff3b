// The activity layout as the main window fills it: the tab bar's counts and controls, the
// history's handlers, the wrap card and the rewind scrubber.

import { useMemo, type ReactNode } from "react";
import { withViewTransition } from "../../lib/look/view-transition";
import { ListControls } from "../header/list-controls";
import type { ListSettings } from "../header/use-list-settings";
import { useTouchLayout } from "../list/use-touch-layout";
import type { Root } from "../root/use-root";
import { ALL } from "../root/view";
import { useNarrowBar } from "../sidebar/main-frame";
import { ActivityLayout } from "./activity-layout";
import { RewindScrubber } from "./rewind-scrubber";
import { tabCounts } from "./tab-counts";
import { useListOverflow } from "./use-list-overflow";
import type { useMainActivity } from "./use-main-activity";
import { WrapCard } from "./wrap-card";

export interface MainActivityLayoutProps {
  root: Root;
  list: ListSettings;
  activity: ReturnType<typeof useMainActivity>;
  /** The list's scroll area. */
  children: ReactNode;
}

function wrapDay(now: number): string {
  return new Date(now).toLocaleDateString(undefined, { weekday: "long", month: "short", day: "numeric" });
}

export function MainActivityLayout({ root, list, activity, children }: MainActivityLayoutProps) {
  const { state, ops } = root;
  const touch = useTouchLayout();
  const narrow = useNarrowBar();
  const overflows = useListOverflow(root.scrollArea);
  const counts = useMemo(() => tabCounts(root.todos, state.view), [root.todos, state.view]);
  const mode = root.activityLayout.mode;
  const chooseTab = (tab: "todo" | "backlog" | "review") =>
    withViewTransition(() => {
      ops.setTab(tab);
      ops.setActivityOpen(false);
    });
  const open = state.activityOpen && activity.events.length > 0;
  return (
    <ActivityLayout
      mode={mode}
      list={children}
      listRef={root.scrollArea}
      listOverflows={overflows}
      openCount={counts.open}
      review={{ count: counts.review, active: state.tab === "review", onSelect: () => chooseTab("review") }}
      backlog={{ count: counts.backlog, active: state.tab === "backlog", onSelect: () => chooseTab("backlog") }}
      onOpenTab={() => chooseTab("todo")}
      grouping={
        state.tab === "todo" ? (
          <ListControls
            sort={list.sort}
            group={list.group}
            onSort={list.setSort}
            onGroup={list.setGroup}
            projectGrouping={state.view === ALL}
            board={{ on: state.listFace === "board", onChange: (on) => withViewTransition(() => ops.setListFace(on ? "board" : "list")) }}
            narrow={narrow}
          />
        ) : null
      }
      activity={{
        events: activity.events,
        projects: root.projects,
        open,
        onOpenChange: activity.setOpen,
        onRestore: ops.restore,
        onForget: activity.onForget,
        ghosts: activity.ghosts,
        wrapShown: activity.wrapShown,
        onWrap: activity.onWrap,
        wrap: activity.wrapShown ? (
          <WrapCard summary={activity.summary} dayLabel={wrapDay(activity.now)} touch={touch} onShowList={() => activity.setWrapShown(false)} />
        ) : null,
        scrubber: <RewindScrubber events={activity.today} onScrub={activity.setScrubTime} onRestore={ops.restore} now={activity.now} />,
        onClearAll: ops.askClearActivity,
        now: activity.now,
        touch,
      }}
    />
  );
}
