// Draws the rows in view and a margin around them, not the whole list: a thousand rows in the
// page cost hundreds of megabytes and made every change, drag frame and paint slow. The rows
// stay in their normal flow (the list's gap, indents and drag transforms work unchanged); the
// rows not drawn are stood in for by the list's padding and by spacers between drawn runs.

import { useVirtualizer, type Range, defaultRangeExtractor } from "@tanstack/react-virtual";
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
  type ComponentProps,
  type ReactNode,
  type Ref,
  type RefCallback,
} from "react";
import { afterPaint } from "../../lib/after-paint";
import type { ListGroup, ListRow } from "./open-list-builder";

/**
 * Lists up to this long are drawn whole: about a screenful, which windowing would draw anyway.
 * A longer one (a project of fifty) is drawn as far as it shows: every row drawn is drawn anew
 * on each change of view or search.
 */
export const WHOLE_LIST = 24;
/**
 * Entries drawn past each edge of the view (about 150 px, more than a wheel step): a short scroll
 * shows rows already there. They come a frame after a change of view or search, so that the
 * rows in view are painted without waiting for them.
 */
export const OVERSCAN = 4;
/** At most this many are drawn before the list's place on screen is known. */
export const FIRST_DRAWN = 40;

/**
 * Drawn before the list's place on screen is known (the first frame of a list, or no layout at
 * all): the rows that fit in the height the list had last time, or in the window's.
 */
export function firstDrawn(viewHeight: number, rowHeight: number, gap = 0): number {
  if (!(viewHeight > 0) || !(rowHeight > 0)) return FIRST_DRAWN;
  return Math.min(FIRST_DRAWN, Math.ceil(viewHeight / (rowHeight + Math.max(0, gap))));
}

/**
 * While the rows of a new view or search are painted for the first time: the entries in view,
 * the pinned ones and those already drawn, but not yet the margin around the view.
 */
export function heldIndexes(range: Range, drawn: readonly number[], keep: ReadonlySet<number>): number[] {
  if (range.count <= WHOLE_LIST) return [...drawn];
  return drawn.filter((i) => (i >= range.startIndex && i <= range.endIndex) || keep.has(i));
}

export type ListEntry =
  | { kind: "row"; key: string; row: ListRow; index: number }
  | { kind: "heading"; key: string; group: ListGroup; first: boolean };

/** Rows and headings in the order drawn: each group's heading before the row at its index. */
export function listEntries(rows: readonly ListRow[], groups: readonly ListGroup[]): ListEntry[] {
  const headingAt = new Map<number, ListGroup[]>();
  for (const group of groups) headingAt.set(group.index, [...(headingAt.get(group.index) ?? []), group]);
  const out: ListEntry[] = [];
  let headings = 0;
  const pushHeadings = (index: number) => {
    for (const group of headingAt.get(index) ?? [])
      out.push({ kind: "heading", key: `group-${group.index}-${group.label}`, group, first: headings++ === 0 });
  };
  rows.forEach((row, index) => {
    pushHeadings(index);
    out.push({ kind: "row", key: row.todo.id, row, index });
  });
  pushHeadings(rows.length);
  return out;
}

/**
 * Which entries to draw: all of a short list; otherwise the range in view with its margin, plus
 * the pinned ones (the selected row, the row being dragged, a row with a picker open) so they
 * keep their element wherever the list is scrolled.
 */
export function drawnIndexes(range: Range, pinned: readonly number[]): number[] {
  if (range.count <= WHOLE_LIST) return Array.from({ length: range.count }, (_, i) => i);
  const shown = defaultRangeExtractor(range);
  const extra = pinned.filter((i) => i >= 0 && i < range.count && !shown.includes(i));
  if (extra.length === 0) return shown;
  return [...shown, ...extra].sort((a, b) => a - b);
}

/** Row and heading heights come from the list's style variables, read from the drawn list. */
interface Metrics {
  rowH: number;
  gap: number;
  /** Where the list starts inside its scroll area's content. */
  top: number;
}

const FALLBACK: Metrics = { rowH: 36, gap: 2, top: 0 };
/**
 * The last list's metrics and the height of its scroll area: a list drawn again for another view
 * starts from them, not from a guess.
 */
let lastMetrics: Metrics & { view: number } = { ...FALLBACK, view: 0 };

function scrollParentOf(el: HTMLElement | null): HTMLElement | null {
  for (let p = el?.parentElement ?? null; p; p = p.parentElement) {
    const overflow = getComputedStyle(p).overflowY;
    if (overflow === "auto" || overflow === "scroll" || overflow === "overlay") return p;
  }
  return null;
}

function readMetrics(list: HTMLElement, scroller: HTMLElement | null): Metrics & { view: number } {
  const style = getComputedStyle(list);
  const rowH = parseFloat(style.getPropertyValue("--row-h")) || FALLBACK.rowH;
  const gap = parseFloat(style.rowGap);
  const top = Math.round(scroller ? list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop : 0);
  return { rowH, gap: Number.isFinite(gap) ? gap : FALLBACK.gap, top, view: scroller ? scroller.clientHeight : 0 };
}

function viewHeight(): number {
  return typeof window === "undefined" ? 0 : window.innerHeight;
}

export interface WindowedListProps extends Omit<ComponentProps<"ul">, "children"> {
  entries: readonly ListEntry[];
  /** Keys of entries that stay drawn when out of view. */
  pinned: readonly (string | null | undefined)[];
  touch: boolean;
  compact: boolean;
  /** The element of an entry: it carries `index` as `data-index` and takes `measure` as its ref. */
  renderEntry(entry: ListEntry, index: number, measure: RefCallback<HTMLElement>): ReactNode;
  ref?: Ref<HTMLUListElement>;
}

export function WindowedList({ entries, pinned, touch, compact, renderEntry, ref, style, ...props }: WindowedListProps) {
  const listRef = useRef<HTMLUListElement | null>(null);
  const scroller = useRef<HTMLElement | null>(null);
  const [metrics, setMetrics] = useState<Metrics>(() => ({ rowH: lastMetrics.rowH, gap: lastMetrics.gap, top: lastMetrics.top }));
  // A list that doesn't scroll inside an element of its own is drawn whole.
  const [unscrolled, setUnscrolled] = useState(false);

  const setList = useCallback(
    (node: HTMLUListElement | null) => {
      listRef.current = node;
      if (typeof ref === "function") ref(node);
      else if (ref) (ref as { current: HTMLUListElement | null }).current = node;
    },
    [ref],
  );

  const pinnedIndexes = useMemo(() => {
    const wanted = new Set(pinned.filter((key): key is string => !!key));
    if (wanted.size === 0) return [];
    const out: number[] = [];
    entries.forEach((entry, i) => wanted.has(entry.key) && out.push(i));
    return out;
  }, [entries, pinned]);
  // Keys drawn by the last commit, and the entries whose first frame is out: until then a new
  // view or search draws only what is in view (and what was drawn already), the margin a frame
  // later, and only if it was held back at all.
  const drawnKeys = useRef<ReadonlySet<string>>(new Set());
  const settled = useRef<readonly ListEntry[] | null>(null);
  const heldBack = useRef(false);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const holding = settled.current !== entries;
  const rangeExtractor = useCallback(
    (range: Range) => {
      const drawn = drawnIndexes(range, pinnedIndexes);
      if (!holding) return drawn;
      const keep = new Set(pinnedIndexes);
      for (const i of drawn) if (drawnKeys.current.has(entries[i]?.key ?? "")) keep.add(i);
      const now = heldIndexes(range, drawn, keep);
      if (now.length < drawn.length) heldBack.current = true;
      return now;
    },
    [pinnedIndexes, holding, entries],
  );
  useEffect(() => {
    if (settled.current === entries) return;
    return afterPaint(() => {
      settled.current = entries;
      if (!heldBack.current) return;
      heldBack.current = false;
      redraw();
    });
  }, [entries]);

  const { rowH, gap, top } = metrics;
  const headingH = touch ? 36 : 32;
  const rowSize = compact ? 32 : rowH;
  const virtualizer = useVirtualizer({
    count: entries.length,
    getScrollElement: () => {
      if (!scroller.current?.isConnected) scroller.current = scrollParentOf(listRef.current);
      return scroller.current;
    },
    estimateSize: (i) => {
      const entry = entries[i];
      if (!entry) return rowH;
      if (entry.kind === "heading") return entry.first ? headingH : headingH + 8;
      return rowSize;
    },
    getItemKey: (i) => entries[i]?.key ?? i,
    gap,
    scrollMargin: top,
    overscan: OVERSCAN,
    rangeExtractor,
    initialRect: { width: 0, height: lastMetrics.view > 0 ? lastMetrics.view : viewHeight() },
  });

  // The row height, the gap and the list's place follow density, the touch layout and what
  // stands above the list (the composer); re-read after each draw, cheap while nothing changed.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return;
    if (!scroller.current?.isConnected) scroller.current = scrollParentOf(list);
    setUnscrolled(scroller.current === null);
    const next = readMetrics(list, scroller.current);
    lastMetrics = next;
    setMetrics((old) => (old.rowH === next.rowH && old.gap === next.gap && old.top === next.top ? old : next));
  });
  const sized = useRef({ rowH, gap, compact, touch });
  useLayoutEffect(() => {
    const old = sized.current;
    if (old.rowH === rowH && old.gap === gap && old.compact === compact && old.touch === touch) return;
    sized.current = { rowH, gap, compact, touch };
    virtualizer.measure();
  }, [virtualizer, rowH, gap, compact, touch]);

  let items = virtualizer.getVirtualItems();
  // No view to measure yet: the first screenful, and whatever is pinned. Nothing around the
  // list scrolls: every entry, since no scrolling will ever bring the others in.
  if ((items.length === 0 || unscrolled) && entries.length > 0) {
    const all = virtualizer.measurementsCache;
    const screenful = firstDrawn(lastMetrics.view > 0 ? lastMetrics.view - top : viewHeight(), rowSize, gap);
    const end = unscrolled ? all.length : Math.min(screenful, all.length);
    const first = drawnIndexes({ startIndex: 0, endIndex: end - 1, overscan: 0, count: all.length }, pinnedIndexes);
    items = first.map((i) => all[i]).filter(Boolean);
  }
  const keys = items.map((item) => entries[item.index]?.key ?? "");
  useLayoutEffect(() => {
    drawnKeys.current = new Set(keys);
  });
  const base = items[0]?.start ?? top;
  const total = virtualizer.getTotalSize();
  const children: ReactNode[] = [];
  let last: (typeof items)[number] | null = null;
  for (const item of items) {
    const entry = entries[item.index];
    if (!entry) continue;
    if (last && item.index !== last.index + 1) {
      // Skipped entries: the list's gap stands on both sides of the spacer.
      children.push(
        <li
          key={`skip-${last.index}-${item.index}`}
          className="todo-list-skip"
          aria-hidden="true"
          role="presentation"
          style={{ height: Math.max(0, item.start - last.end - 2 * gap) }}
        />,
      );
    }
    children.push(renderEntry(entry, item.index, virtualizer.measureElement));
    last = item;
  }
  const padTop = Math.max(0, base - top);
  const padBottom = last ? Math.max(0, total - (last.end - top)) : 0;
  return (
    <ul ref={setList} style={{ ...style, paddingTop: padTop || undefined, paddingBottom: padBottom || undefined }} {...props}>
      {children}
    </ul>
  );
}
