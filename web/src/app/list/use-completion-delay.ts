// Ticking a row off plays its animation first; the list changes once the animation is over,
// so the row does not vanish under the finger.

import { startTransition, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { viewTransitionsOn, withViewTransition } from "../../lib/look/view-transition";

export const COMPLETION_DELAY_MS = 320;

/**
 * Told at once when a row's animation starts and when it ends. A list showing the row starts
 * the animation from here, in the tap's own task, while the window around it learns of it in a
 * transition of its own: a tap redraws one row before the next frame, not the whole window.
 */
export const completionSignals = (() => {
  const listeners = new Set<(id: string, on: boolean) => void>();
  return {
    listen(listener: (id: string, on: boolean) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    tell(id: string, on: boolean) {
      for (const listener of listeners) listener(id, on);
    },
  };
})();

// Played on, the row's collapse would lay out and redraw the list on every frame while the
// transition draws: it holds where it is until the list without it is drawn.
function holdAnimations(id: string) {
  if (typeof document === "undefined") return;
  for (const row of document.querySelectorAll("[data-completing][data-todo-id]")) {
    if (row.getAttribute("data-todo-id") !== id) continue;
    for (const animation of row.getAnimations?.({ subtree: true }) ?? []) animation.pause();
  }
}

export interface CompletionDelay {
  completing: ReadonlySet<string>;
  toggle(id: string): void;
}

/**
 * `isDone` reads a to-do's done state now. The state wanted is taken at the tap, and the
 * toggle is skipped when the to-do already got there another way in the meantime (a toast's
 * "Mark done", the other window, an outside save), which would otherwise reopen it.
 */
export function useCompletionDelay(
  apply: (id: string) => void,
  delay: number = COMPLETION_DELAY_MS,
  isDone?: (id: string) => boolean | undefined,
): CompletionDelay {
  const [completing, setCompleting] = useState<ReadonlySet<string>>(() => new Set());
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  const latest = useRef({ apply, isDone });
  latest.current = { apply, isDone };

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const [id, timer] of pending) {
        clearTimeout(timer);
        completionSignals.tell(id, false);
      }
      pending.clear();
    };
  }, []);

  const toggle = useCallback(
    (id: string) => {
      if (timers.current.has(id)) return;
      const before = latest.current.isDone?.(id);
      const wanted = before === undefined ? undefined : !before;
      completionSignals.tell(id, true);
      startTransition(() => setCompleting((set) => new Set(set).add(id)));
      const timer = setTimeout(() => {
        timers.current.delete(id);
        // The row keeps its finished look until the list without it is drawn: the list still
        // names it as completing until then.
        completionSignals.tell(id, false);
        const land = () => {
          setCompleting((set) => {
            if (!set.has(id)) return set;
            const next = new Set(set);
            next.delete(id);
            return next;
          });
          const { apply: run, isDone: read } = latest.current;
          if (wanted !== undefined && read?.(id) === wanted) return;
          run(id);
        };
        // A view transition has to capture the new page at once. Without one, the window
        // redraws the list, its counts and its history as a transition, in slices.
        if (viewTransitionsOn()) withViewTransition(land);
        else {
          holdAnimations(id);
          startTransition(land);
        }
      }, delay);
      timers.current.set(id, timer);
    },
    [delay],
  );

  // One object while neither changes: what is built on it (the window's operations) stays put.
  return useMemo(() => ({ completing, toggle }), [completing, toggle]);
}
