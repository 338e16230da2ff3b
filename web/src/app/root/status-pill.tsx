// A short notice at the bottom of the window ("ENG-4 came in from Linear, in Open") that
// closes itself after 6 s.

import { useEffect, useRef } from "react";
import "./status-pill.css";

export const STATUS_PILL_MS = 6_000;

export function StatusPill({ text, onDone }: { text: string | null; onDone: () => void }) {
  const done = useRef(onDone);
  done.current = onDone;
  // Counted from when the text appears, not from each render.
  useEffect(() => {
    if (!text) return;
    const timer = setTimeout(() => done.current(), STATUS_PILL_MS);
    return () => clearTimeout(timer);
  }, [text]);
  if (!text) return null;
  return (
    <div data-slot="status-pill" className="status-pill" role="status" aria-live="polite">
      {text}
    </div>
  );
}
