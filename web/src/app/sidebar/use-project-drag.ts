// Reordering the sidebar's projects by dragging: a mouse drag starts after 4 px, a touch after
// a 240 ms hold within 8 px; the drag keeps to the vertical axis and the list, and the drop goes
// to the entry whose centre is closest. A click that ends a drag is swallowed.

import { useCallback, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";

export const MOUSE_START_PX = 4;
export const HOLD_MS = 240;
export const HOLD_SLACK_PX = 8;

/** The id sequence after moving `dragged` to where `target` stands, or null when nothing moves. */
export function movedIds(ids: readonly string[], dragged: string, target: string): string[] | null {
  const from = ids.indexOf(dragged);
  const to = ids.indexOf(target);
  if (from < 0 || to < 0 || from === to) return null;
  const out = ids.filter((id) => id !== dragged);
  out.splice(to, 0, dragged);
  return out;
}

/** The entry whose vertical centre lies closest to `y`. */
export function closestEntry(centres: ReadonlyArray<{ id: string; centre: number }>, y: number): string | null {
  let best: string | null = null;
  let distance = Infinity;
  for (const { id, centre } of centres) {
    const d = Math.abs(centre - y);
    if (d < distance) {
      distance = d;
      best = id;
    }
  }
  return best;
}

interface Press {
  id: string;
  /** Taken as the drag starts, before the carried entry moves, so it doesn't count where it is carried. */
  centres: Array<{ id: string; centre: number }>;
  pointerId: number;
  startY: number;
  touch: boolean;
  dragging: boolean;
  timer: ReturnType<typeof setTimeout> | null;
}

export function useProjectDrag(ids: readonly string[], onReorder: (ids: string[]) => void) {
  const list = useRef<HTMLElement | null>(null);
  const press = useRef<Press | null>(null);
  const swallowClick = useRef(false);
  const [drag, setDrag] = useState<{ id: string; offset: number; over: string | null } | null>(null);

  const centres = () =>
    Array.from(list.current?.querySelectorAll<HTMLElement>("[data-project-id]") ?? []).map((el) => {
      const r = el.getBoundingClientRect();
      return { id: el.dataset.projectId as string, centre: r.top + r.height / 2 };
    });

  const end = useCallback(() => {
    const p = press.current;
    if (p?.timer) clearTimeout(p.timer);
    press.current = null;
    setDrag(null);
  }, []);

  const onPointerDown = (id: string) => (event: ReactPointerEvent<HTMLElement>) => {
    if (event.button !== 0) return;
    swallowClick.current = false;
    const touch = event.pointerType === "touch";
    const p: Press = { id, centres: [], pointerId: event.pointerId, startY: event.clientY, touch, dragging: false, timer: null };
    if (touch) {
      p.timer = setTimeout(() => {
        p.centres = centres();
        p.dragging = true;
        setDrag({ id, offset: 0, over: id });
      }, HOLD_MS);
    }
    press.current = p;
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLElement>) => {
    const p = press.current;
    if (!p || p.pointerId !== event.pointerId) return;
    const dy = event.clientY - p.startY;
    if (!p.dragging) {
      if (p.touch) {
        if (Math.abs(dy) > HOLD_SLACK_PX) end();
        return;
      }
      if (Math.abs(dy) < MOUSE_START_PX) return;
      p.centres = centres();
      p.dragging = true;
      event.currentTarget.setPointerCapture?.(event.pointerId);
    }
    event.preventDefault();
    const bounds = list.current?.getBoundingClientRect();
    const y = bounds ? Math.min(bounds.bottom, Math.max(bounds.top, event.clientY)) : event.clientY;
    setDrag({ id: p.id, offset: y - p.startY, over: closestEntry(p.centres, y) });
  };

  const onPointerUp = (event: ReactPointerEvent<HTMLElement>) => {
    const p = press.current;
    if (!p || p.pointerId !== event.pointerId) return;
    if (p.dragging) {
      swallowClick.current = true;
      const bounds = list.current?.getBoundingClientRect();
      const y = bounds ? Math.min(bounds.bottom, Math.max(bounds.top, event.clientY)) : event.clientY;
      const target = closestEntry(p.centres, y);
      const next = target ? movedIds(ids, p.id, target) : null;
      if (next) onReorder(next);
    }
    end();
  };

  /** Wrap a click handler: the click that ends a drag does nothing. */
  const guardClick = (run: () => void) => () => {
    if (swallowClick.current) {
      swallowClick.current = false;
      return;
    }
    run();
  };

  return {
    listRef: (el: HTMLElement | null) => {
      list.current = el;
    },
    drag,
    handlers: (id: string) => ({
      onPointerDown: onPointerDown(id),
      onPointerMove,
      onPointerUp,
      onPointerCancel: end,
    }),
    guardClick,
  };
}
