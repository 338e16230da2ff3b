import { useEffect, useLayoutEffect, useRef } from "react";
import {
  CLAIM_PX,
  EDGE_PX,
  FingerSpeed,
  SETTLE_EASING,
  SETTLE_MS,
  goesThrough,
  listenTouches,
  prefersReducedMotion,
} from "./swipe-gesture";
import { isTextEntry } from "./editable";

export interface SidebarSwipeOptions {
  enabled?: boolean;
  open: boolean;
  setOpen: (open: boolean) => void;
}

const OPEN_SHARE = 0.4;
/** A touch held this long on a row is the row's own (a drag or a long press), not the menu's. */
const ROW_HOLD_MS = 240;
const FALLBACK_WIDTH = 288;

const SIDEBAR = '[data-slot="sidebar"][data-mobile]';
const OVERLAY = "[data-sidebar-overlay]";
const OTHER_DIALOG = `[role="dialog"][data-state="open"]:not(${SIDEBAR}), [role="alertdialog"][data-state="open"]`;

interface Track {
  x0: number;
  y0: number;
  t0: number;
  speed: FingerSpeed;
  opening: boolean;
  onRow: boolean;
  shown: number;
  claimed: boolean;
}

function parts() {
  return {
    sidebar: document.querySelector<HTMLElement>(SIDEBAR),
    overlay: document.querySelector<HTMLElement>(OVERLAY),
  };
}

function widthOf(sidebar: HTMLElement | null): number {
  return sidebar?.getBoundingClientRect().width || FALLBACK_WIDTH;
}

function place(shown: number, width: number, transition: string) {
  const { sidebar, overlay } = parts();
  for (const node of [sidebar, overlay]) {
    if (!node) continue;
    node.setAttribute("data-swiped", "");
    node.style.transition = transition;
  }
  if (sidebar) sidebar.style.transform = `translateX(${shown - width}px)`;
  if (overlay) overlay.style.opacity = String(width > 0 ? shown / width : 0);
}

function release() {
  const { sidebar, overlay } = parts();
  for (const node of [sidebar, overlay]) {
    if (!node) continue;
    node.removeAttribute("data-swiped");
    node.style.transition = "";
    node.style.transform = "";
    node.style.opacity = "";
  }
}

/** The phone sidebar follows a horizontal swipe anywhere on the page (rows only from the edge). */
export function useSidebarSwipe({ enabled = true, open, setOpen }: SidebarSwipeOptions) {
  const latest = useRef({ open, setOpen });
  useLayoutEffect(() => {
    latest.current = { open, setOpen };
  });

  useEffect(() => {
    if (!enabled) return;
    let track: Track | null = null;
    let settling: ReturnType<typeof setTimeout> | undefined;

    const onStart = (event: TouchEvent) => {
      if (track?.claimed) return;
      track = null;
      if (event.touches.length !== 1) return;
      const target = event.target instanceof Element ? event.target : null;
      if (isTextEntry(document.activeElement) || isTextEntry(target) || target?.closest("[data-no-menu-swipe]")) return;
      const touch = event.touches[0];
      const onRow = target?.closest("[data-swipe-row]") != null;
      const opening = !latest.current.open;
      if (opening) {
        if (document.querySelector(OTHER_DIALOG) || document.documentElement.hasAttribute("data-dragging")) return;
        // Rows swipe on their own; from the edge the menu still wins.
        if (onRow && touch.clientX > EDGE_PX) return;
      }
      const now = performance.now();
      track = {
        x0: touch.clientX,
        y0: touch.clientY,
        t0: now,
        speed: new FingerSpeed(touch.clientX, now),
        opening,
        onRow,
        shown: opening ? 0 : widthOf(parts().sidebar),
        claimed: false,
      };
    };

    const onMove = (event: TouchEvent) => {
      const touch = event.touches[0];
      if (!track || !touch) return;
      const now = performance.now();
      const dx = touch.clientX - track.x0;
      const dy = touch.clientY - track.y0;
      if (!track.claimed) {
        if (Math.abs(dx) < CLAIM_PX && Math.abs(dy) < CLAIM_PX) return;
        const aimed = track.opening ? dx > 0 : dx < 0;
        if (!aimed || Math.abs(dx) <= Math.abs(dy) || (track.onRow && now - track.t0 >= ROW_HOLD_MS)) {
          track = null;
          return;
        }
        track.claimed = true;
        clearTimeout(settling);
        if (track.opening) latest.current.setOpen(true);
      }
      track.speed.step(touch.clientX, now);
      const width = widthOf(parts().sidebar);
      track.shown = Math.min(width, Math.max(0, track.opening ? dx : width + dx));
      place(track.shown, width, "none");
      if (event.cancelable) event.preventDefault();
    };

    const onEnd = () => {
      const done = track;
      track = null;
      if (!done?.claimed) return;
      const width = widthOf(parts().sidebar);
      const endsOpen = goesThrough(done.speed.velocity, done.shown, width, OPEN_SHARE);
      const finish = () => {
        if (endsOpen) release();
        else latest.current.setOpen(false);
      };
      if (prefersReducedMotion()) {
        finish();
        return;
      }
      const transition = `transform ${SETTLE_MS}ms ${SETTLE_EASING}, opacity ${SETTLE_MS}ms ${SETTLE_EASING}`;
      place(endsOpen ? width : 0, width, transition);
      settling = setTimeout(finish, SETTLE_MS);
    };

    const stop = listenTouches(document, onStart, onMove, onEnd);
    return () => {
      clearTimeout(settling);
      stop();
    };
  }, [enabled]);
}
