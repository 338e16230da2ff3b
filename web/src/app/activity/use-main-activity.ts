// What the activity panel gets from the main window: the history of the stored list within
// the view, the rewind's ghosts, the wrap, and the handlers.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { withViewTransition } from "../../lib/look/view-transition";
import type { Todo } from "../../lib/todo-list";
import { passesView } from "../list/open-list-builder";
import type { Root } from "../root/use-root";
import { ALL } from "../root/view";
import { daySummary, eventsAfter, timelineEventsSince, todaysEvents, type ActivityEvent, type KnownEvents } from "./timeline";

function useMinuteTick(): number {
  const [tick, setTick] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setTick((n) => n + 1), 30_000);
    return () => clearInterval(timer);
  }, []);
  return tick;
}

export function useMainActivity(root: Root) {
  const { state, ops } = root;
  const storedTodos = root.stored?.todos;
  // Always the stored list, never a draft under review. The same events while no line of the
  // history changed, so nothing that follows from them is worked out again.
  const known = useRef<KnownEvents | null>(null);
  const all = useMemo(() => {
    if (!storedTodos) return [];
    const events = timelineEventsSince(known.current, storedTodos);
    known.current = { todos: storedTodos, events };
    return events;
  }, [storedTodos]);
  const events = useMemo(
    () => (state.view === ALL ? all : all.filter((e) => passesView(e.todo, state.view))),
    [all, state.view],
  );
  const tick = useMinuteTick();
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const now = useMemo(() => Date.now(), [events, tick]);
  const today = useMemo(() => todaysEvents(events, now), [events, now]);
  const [scrubTime, setScrubTime] = useState<number | null>(null);
  const [wrapShown, setWrapShown] = useState(false);

  const ghostTodos = useMemo<Todo[]>(() => {
    if (scrubTime === null) return [];
    return eventsAfter(today, scrubTime).map((e) => ({ ...e.todo, deleted: false, done: false, completedAt: null }));
  }, [today, scrubTime]);
  const ghosts = useMemo(() => new Set(ghostTodos.map((t) => t.id)), [ghostTodos]);
  const summary = useMemo(() => daySummary(events, root.projects, now), [events, root.projects, now]);

  const setOpen = useCallback((open: boolean) => withViewTransition(() => ops.setActivityOpen(open)), [ops]);
  const onForget = useCallback(
    (event: ActivityEvent) => {
      // The line stood for its folded sub-tasks too.
      ops.forget(event.todo.id);
      for (const child of event.children ?? []) ops.forget(child.id);
    },
    [ops],
  );
  const onWrap = useCallback(() => {
    if (wrapShown) setWrapShown(false);
    else {
      setWrapShown(true);
      if (!state.activityOpen) setOpen(true);
    }
  }, [wrapShown, state.activityOpen, setOpen]);

  return {
    all,
    events,
    today,
    now,
    summary,
    ghostTodos,
    ghosts,
    scrubTime,
    setScrubTime,
    wrapShown,
    setWrapShown,
    setOpen,
    onForget,
    onWrap,
  };
}
