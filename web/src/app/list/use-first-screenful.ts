// A long list paints its first screenful at once and the rest a frame later, so opening the
// window or a view doesn't wait for rows nobody sees yet.

import { useEffect, useState } from "react";
import type { ListGroup, ListRow } from "./open-list-builder";

export const FIRST_SCREENFUL = 40;

function nextFrame(run: () => void): () => void {
  if (typeof requestAnimationFrame !== "function") {
    const timer = setTimeout(run, 16);
    return () => clearTimeout(timer);
  }
  // The second frame comes after the first one has been painted.
  let inner = 0;
  const outer = requestAnimationFrame(() => {
    inner = requestAnimationFrame(run);
  });
  return () => {
    cancelAnimationFrame(outer);
    cancelAnimationFrame(inner);
  };
}

/** The rows and headings to draw now: the first screenful until the page has painted once. */
export function useFirstScreenful(
  rows: readonly ListRow[],
  groups: readonly ListGroup[],
  first: number = FIRST_SCREENFUL,
): { rows: readonly ListRow[]; groups: readonly ListGroup[] } {
  const [all, setAll] = useState(false);
  const cut = !all && rows.length > first;
  useEffect(() => {
    if (all) return;
    return nextFrame(() => setAll(true));
  }, [all]);
  if (!cut) return { rows, groups };
  return { rows: rows.slice(0, first), groups: groups.filter((group) => group.index < first) };
}
