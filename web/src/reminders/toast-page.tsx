import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { Check, ChevronDown, Clock, X } from "lucide-react";
import { invoke, listen } from "../lib/shell/bridge";
import { measureToastLayout, sameLayout, type ToastLayout } from "./toast-layout";
import {
  hasTodo,
  moreWaitingText,
  readToastList,
  stackToasts,
  toastWhenText,
  type ToastActKind,
  type ToastItem,
} from "./toasts";
import "./toast.css";

export const NOW_REFRESH_MS = 30_000;

const ICON = { strokeWidth: 2, "aria-hidden": true } as const;

function log(message: string, error?: unknown) {
  console.error(`[quorbel] ${message}`, error ?? "");
}

/** The toast window's page: the due reminders as a stack of up to three cards. */
export function ToastPage() {
  const [toasts, setToasts] = useState<ToastItem[]>([]);
  const [now, setNow] = useState(() => Date.now());
  const [snoozing, setSnoozing] = useState<string | null>(null);
  const stackRef = useRef<HTMLDivElement>(null);
  const hasToasts = useRef(false);
  const lastLayout = useRef<ToastLayout | null>(null);

  useEffect(() => {
    let gone = false;
    let eventSeen = false;
    let unlisten: (() => void) | undefined;
    const replace = (list: ToastItem[]) => {
      setToasts(list);
      setNow(Date.now());
    };

    invoke("toast_glass")
      .then((glass) => glass === true, () => false)
      .then((glass) => {
        if (!gone) document.documentElement.toggleAttribute("data-glass", glass);
      });

    void (async () => {
      try {
        const stop = await listen("toasts", ({ payload }) => {
          if (gone) return;
          const list = readToastList(payload);
          if (list === null) return log("toasts event without a list", payload);
          eventSeen = true;
          replace(list);
        });
        if (gone) stop();
        else unlisten = stop;
      } catch (error) {
        log("could not listen for toasts", error);
      }
      if (gone) return;
      let list: ToastItem[] = [];
      try {
        list = readToastList(await invoke("toasts")) ?? [];
      } catch {
        // No list to start from: the next "toasts" event brings one.
      }
      // An event that arrived while we waited is newer than this answer.
      if (!gone && !eventSeen) replace(list);
    })();

    const timer = setInterval(() => setNow(Date.now()), NOW_REFRESH_MS);
    return () => {
      gone = true;
      unlisten?.();
      clearInterval(timer);
    };
  }, []);

  const report = useCallback((always: boolean) => {
    const stack = stackRef.current;
    if (!stack) return;
    const layout = measureToastLayout(stack, hasToasts.current);
    if (!always && sameLayout(lastLayout.current, layout)) return;
    lastLayout.current = layout;
    invoke("toast_layout", { height: layout.height, cards: layout.cards, radius: layout.radius }).catch(() => {});
  }, []);

  useLayoutEffect(() => {
    hasToasts.current = toasts.length > 0;
    report(true);
  }, [toasts, snoozing, report]);

  useEffect(() => {
    const stack = stackRef.current;
    if (!stack || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => report(false));
    observer.observe(stack);
    return () => observer.disconnect();
  }, [report]);

  const act = useCallback((id: string, kind: ToastActKind) => {
    setToasts((list) => list.filter((toast) => toast.id !== id));
    setSnoozing(null);
    invoke("toast_act", { id, kind }).catch(() => {});
  }, []);

  const { cards, more } = stackToasts(toasts);

  return (
    <div className="toast-stack" ref={stackRef}>
      {cards.map((toast) => (
        <ToastCard
          key={toast.id}
          toast={toast}
          now={now}
          snoozeOpen={snoozing === toast.id}
          onAct={act}
          onSnooze={setSnoozing}
        />
      ))}
      {more > 0 && <div className="toast-more">{moreWaitingText(more)}</div>}
    </div>
  );
}

interface ToastCardProps {
  toast: ToastItem;
  now: number;
  snoozeOpen: boolean;
  onAct(id: string, kind: ToastActKind): void;
  onSnooze(id: string | null): void;
}

function ToastCard({ toast, now, snoozeOpen, onAct, onSnooze }: ToastCardProps) {
  const { id } = toast;
  const forTodo = hasTodo(toast);

  return (
    <article className="toast" role="alert" aria-label={`Reminder: ${toast.title}`}>
      <div className="toast-top">
        <span className="toast-when" data-due={forTodo ? "" : undefined}>
          <Clock size={13} {...ICON} />
          {toastWhenText(toast, now)}
        </span>
        <button type="button" className="toast-close" aria-label="Dismiss" onClick={() => onAct(id, "dismiss")}>
          <X size={14} {...ICON} />
        </button>
      </div>
      {forTodo ? (
        <button type="button" className="toast-title" title="Open in Quorbel" onClick={() => onAct(id, "open")}>
          {toast.title}
        </button>
      ) : (
        <div className="toast-title">{toast.title}</div>
      )}
      {toast.body !== "" && <div className="toast-where">{toast.body}</div>}
      <div className="toast-actions">
        {!forTodo ? (
          <button type="button" className="toast-btn toast-btn-primary" onClick={() => onAct(id, "dismiss")}>
            Dismiss
          </button>
        ) : snoozeOpen ? (
          <>
            <button type="button" className="toast-btn" onClick={() => onAct(id, "hour")}>
              In 1 hour
            </button>
            <button type="button" className="toast-btn" onClick={() => onAct(id, "tomorrow")}>
              Tomorrow
            </button>
            <button type="button" className="toast-btn toast-btn-quiet" onClick={() => onSnooze(null)}>
              Cancel
            </button>
          </>
        ) : (
          <>
            <button type="button" className="toast-btn toast-btn-primary" onClick={() => onAct(id, "done")}>
              <Check size={14} {...ICON} />
              Mark done
            </button>
            {!toast.repeating && (
              <button type="button" className="toast-btn" aria-expanded={false} onClick={() => onSnooze(id)}>
                Snooze
                <ChevronDown size={14} className="toast-chevron" {...ICON} />
              </button>
            )}
          </>
        )}
      </div>
    </article>
  );
}
