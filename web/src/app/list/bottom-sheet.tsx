import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { useSheetDrag } from "./use-sheet-drag";
import { useTouchLayout } from "./use-touch-layout";
import { useViewportInset } from "./use-viewport-inset";
import { InBody } from "../kit/in-body";

/** How long a closing sheet stays drawn for its exit. */
export const SHEET_EXIT_MS = 260;

export interface BottomSheetProps {
  open: boolean;
  title: string;
  caption?: ReactNode;
  onClose(): void;
  footer?: ReactNode;
  children?: ReactNode;
}

export function BottomSheet({ open, title, caption, onClose, footer, children }: BottomSheetProps) {
  const [drawn, setDrawn] = useState(open);
  const [focusInside, setFocusInside] = useState(false);
  const touch = useTouchLayout();
  const { inset, height } = useViewportInset();
  const drag = useSheetDrag({ enabled: open, onDismiss: onClose });
  const sheet = useRef<HTMLDivElement>(null);
  const { reset } = drag;

  useEffect(() => {
    if (open) {
      reset();
      setDrawn(true);
      return;
    }
    const timer = setTimeout(() => setDrawn(false), SHEET_EXIT_MS);
    return () => clearTimeout(timer);
  }, [open, reset]);

  useEffect(() => {
    if (open) sheet.current?.focus({ preventScroll: true });
  }, [open, drawn]);

  if (!drawn) return null;
  const style = {
    "--sheet-dy": `${drag.dy}px`,
    "--sheet-lift": `${focusInside ? inset : 0}px`,
    maxHeight: `${Math.max(0, height - 12)}px`,
  } as CSSProperties;
  return (
    <InBody>
      <div data-slot="bottom-sheet-layer" data-state={open ? "open" : "closed"} className="bottom-sheet-layer">
        <button
          type="button"
          data-slot="bottom-sheet-scrim"
          className="bottom-sheet-scrim"
          aria-label={`Close ${title.toLowerCase()}`}
          style={{ opacity: open ? drag.scrim : 0 }}
          onClick={onClose}
          tabIndex={-1}
        />
        <div
          ref={sheet}
          role="dialog"
          aria-modal="true"
          aria-label={title}
          tabIndex={-1}
          data-slot="bottom-sheet"
          data-state={open ? "open" : "closed"}
          data-dragging={drag.dragging ? "" : undefined}
          className="bottom-sheet"
          style={style}
          onFocus={() => setFocusInside(true)}
          onBlur={(event) => {
            if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusInside(false);
          }}
          onKeyDown={(event) => {
            if (event.key === "Escape") {
              event.stopPropagation();
              onClose();
            }
          }}
          {...drag.handlers}
        >
          {touch ? <div data-slot="bottom-sheet-grabber" className="bottom-sheet-grabber" aria-hidden="true" /> : null}
          <div data-slot="bottom-sheet-header" className="bottom-sheet-header">
            <h2 className="bottom-sheet-title">{title}</h2>
            {caption ? <div className="bottom-sheet-caption">{caption}</div> : null}
          </div>
          <div data-slot="bottom-sheet-body" data-sheet-scroll="" className="bottom-sheet-body scroll-thin">
            {children}
          </div>
          {footer ? <div data-slot="bottom-sheet-footer" className="bottom-sheet-footer">{footer}</div> : null}
        </div>
      </div>
    </InBody>
  );
}
