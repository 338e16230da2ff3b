import { useEffect, useRef, useState, type TouchEvent } from "react";
import { SWIPE, swipeEnd, swipeMove, swipeStart, type SwipeCommit, type SwipeTrack } from "./row-swipe";

export interface RowSwipeOptions {
  enabled: boolean;
  open: boolean;
  onOpen(): void;
  onClose(): void;
  onDelete(): void;
  onComplete?: () => void;
}

export interface RowSwipe {
  offset: number;
  side: "trailing" | "leading" | null;
  swiping: boolean;
  commit: SwipeCommit;
  handlers: {
    onTouchStart(event: TouchEvent<HTMLElement>): void;
    onTouchMove(event: TouchEvent<HTMLElement>): void;
    onTouchEnd(): void;
    onTouchCancel(): void;
  };
}

/** The row body follows a horizontal finger over its trays; the row's CSS keeps vertical scrolling. */
export function useRowSwipe({ enabled, open, onOpen, onClose, onDelete, onComplete }: RowSwipeOptions): RowSwipe {
  const [offset, setOffset] = useState(open ? SWIPE.openOffset : 0);
  const [swiping, setSwiping] = useState(false);
  const [commit, setCommit] = useState<SwipeCommit>(null);
  const track = useRef<SwipeTrack | null>(null);
  const latest = useRef({ onOpen, onClose, onDelete, onComplete });
  latest.current = { onOpen, onClose, onDelete, onComplete };

  useEffect(() => {
    if (!open) setOffset(0);
  }, [open]);

  useEffect(() => {
    if (enabled) return;
    track.current = null;
    setSwiping(false);
    setCommit(null);
    setOffset(open ? SWIPE.openOffset : 0);
  }, [enabled, open]);

  const finish = () => {
    const t = track.current;
    track.current = null;
    setSwiping(false);
    setCommit(null);
    if (!t || t.axis !== "x") return;
    const { onOpen: opened, onClose: closed, onDelete: deleted, onComplete: completed } = latest.current;
    switch (swipeEnd(t)) {
      case "delete":
        setOffset(0);
        deleted();
        return;
      case "complete":
        setOffset(0);
        completed?.();
        return;
      case "open":
        setOffset(SWIPE.openOffset);
        opened();
        return;
      case "close":
        setOffset(0);
        if (t.wasOpen || t.offset !== 0) closed();
        return;
    }
  };

  const handlers: RowSwipe["handlers"] = {
    onTouchStart(event) {
      if (!enabled || event.touches.length !== 1) return;
      const touch = event.touches[0];
      const width = event.currentTarget.getBoundingClientRect().width || window.innerWidth;
      track.current = swipeStart(touch.clientX, touch.clientY, event.timeStamp || performance.now(), width, open);
    },
    onTouchMove(event) {
      const t = track.current;
      if (!enabled || !t || event.touches.length !== 1) return;
      const touch = event.touches[0];
      const next = swipeMove(t, touch.clientX, touch.clientY, event.timeStamp || performance.now(), !!latest.current.onComplete);
      track.current = next;
      if (!next || next.axis !== "x") return;
      setSwiping(true);
      setOffset(next.offset);
      setCommit(next.commit);
    },
    onTouchEnd: finish,
    onTouchCancel() {
      track.current = null;
      setSwiping(false);
      setCommit(null);
      setOffset(open ? SWIPE.openOffset : 0);
    },
  };

  return { offset, side: offset < 0 ? "trailing" : offset > 0 ? "leading" : null, swiping, commit, handlers };
}
