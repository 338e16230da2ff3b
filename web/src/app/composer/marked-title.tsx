// The highlight of the typed marks, drawn under the title field: the same text in transparent
// letters, each mark a tinted span, kept aligned with the field's font and horizontal scroll.

import { Fragment, useEffect, useLayoutEffect, useRef, type CSSProperties, type ReactNode, type RefObject } from "react";
import { projectColour } from "../../lib/todo-list";
import type { TypedMark } from "./typed-marks";

const COPIED = ["fontFamily", "fontSize", "fontWeight", "letterSpacing", "paddingLeft", "paddingRight", "wordSpacing"] as const;

function follow(field: HTMLInputElement | null, layer: HTMLDivElement | null, inner: HTMLSpanElement | null): void {
  if (!field || !layer || !inner) return;
  const style = getComputedStyle(field);
  for (const key of COPIED) {
    if (layer.style[key] !== style[key]) layer.style[key] = style[key];
  }
  const shift = `translateX(${-field.scrollLeft}px)`;
  if (inner.style.transform !== shift) inner.style.transform = shift;
}

export function MarkedTitle({
  text,
  marks,
  field,
}: {
  text: string;
  marks: readonly TypedMark[];
  field: RefObject<HTMLInputElement | null>;
}) {
  const layer = useRef<HTMLDivElement>(null);
  const inner = useRef<HTMLSpanElement>(null);

  // After every render, in the frame before it is painted: the text may have scrolled the
  // field. Reading the field's scroll there, not during the key's own handling, spares the key
  // a layout of the page that the frame does anyway.
  const pending = useRef(0);
  useLayoutEffect(() => {
    if (typeof requestAnimationFrame !== "function") {
      follow(field.current, layer.current, inner.current);
      return;
    }
    if (pending.current) return;
    pending.current = requestAnimationFrame(() => {
      pending.current = 0;
      follow(field.current, layer.current, inner.current);
    });
  });
  useEffect(() => () => cancelAnimationFrame(pending.current), []);

  useEffect(() => {
    const el = field.current;
    if (!el) return;
    const update = () => follow(field.current, layer.current, inner.current);
    el.addEventListener("scroll", update);
    el.addEventListener("select", update);
    el.addEventListener("keyup", update);
    document.addEventListener("selectionchange", update);
    return () => {
      el.removeEventListener("scroll", update);
      el.removeEventListener("select", update);
      el.removeEventListener("keyup", update);
      document.removeEventListener("selectionchange", update);
    };
  }, [field]);

  const parts: ReactNode[] = [];
  let at = 0;
  for (const mark of marks) {
    if (mark.start < at || mark.end > text.length) continue;
    if (mark.start > at) parts.push(<Fragment key={`t${at}`}>{text.slice(at, mark.start)}</Fragment>);
    const style =
      mark.kind === "project" && mark.project
        ? ({ "--mark-project": projectColour(mark.project.color) } as CSSProperties)
        : undefined;
    parts.push(
      <span key={`m${mark.start}`} className="title-mark" data-kind={mark.kind} style={style}>
        {text.slice(mark.start, mark.end)}
      </span>,
    );
    at = mark.end;
  }
  if (at < text.length) parts.push(<Fragment key={`t${at}`}>{text.slice(at)}</Fragment>);

  return (
    <div ref={layer} className="title-marks" data-slot="title-marks" aria-hidden="true">
      <span ref={inner} className="title-marks-text">
        {parts}
      </span>
    </div>
  );
}
