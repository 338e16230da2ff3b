// Today at a glance: the count, the projects, urgent cleared and the streak, and a button
// that copies (or, on touch, shares) the day as a picture.

import { useEffect, useRef, useState, type CSSProperties } from "react";
import { computedColours } from "../../lib/look/computed-colour";
import { reducedMotion } from "../../lib/look/view-transition";
import { Button } from "../kit/button";
import { drawShareCard, loadCardFonts, shareCard } from "./share-card";
import { summaryLine, type DaySummary } from "./timeline";

export const COUNT_UP_MS = 420;

export interface WrapCardProps {
  summary: DaySummary;
  /** The day in the user's locale: weekday, short month and day. */
  dayLabel: string;
  touch: boolean;
  onShowList(): void;
}

function useCountUp(target: number): number {
  const [value, setValue] = useState(() => (reducedMotion() ? target : 0));
  useEffect(() => {
    if (reducedMotion() || typeof requestAnimationFrame !== "function") {
      setValue(target);
      return;
    }
    const start = performance.now();
    let frame = requestAnimationFrame(function step(t) {
      const p = Math.min(1, (t - start) / COUNT_UP_MS);
      setValue(Math.round(target * (1 - Math.pow(1 - p, 3))));
      if (p < 1) frame = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(frame);
  }, [target]);
  return value;
}

/** A project colour variable as the canvas needs it: its computed value. */
function computedColour(color: string | null): string {
  return color ? computedColours([color])[0] : "";
}

type Phase = "idle" | "working" | "copied" | "shared" | "unsupported";

export function WrapCard({ summary, dayLabel, touch, onShowList }: WrapCardProps) {
  const count = useCountUp(summary.done);
  const [phase, setPhase] = useState<Phase>("idle");
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const projects = summary.byProject.slice(0, 8);
  const line = summaryLine(summary);

  const exportCard = async () => {
    setPhase("working");
    try {
      await loadCardFonts();
      const canvas = document.createElement("canvas");
      drawShareCard(canvas, { dayLabel, summary, colourOf: computedColour });
      const result = await shareCard(canvas, touch);
      setPhase(result);
      clearTimeout(timer.current);
      if (result !== "unsupported") timer.current = setTimeout(() => setPhase("idle"), 1800);
    } catch (error) {
      console.error("[quorbel] the wrap card couldn't be exported", error);
      setPhase("idle");
    }
  };

  const label =
    phase === "copied" ? "Copied" : phase === "shared" ? "Shared" : phase === "unsupported" ? "Can't export here" : touch ? "Share card" : "Copy card";
  return (
    <div data-slot="wrap-card" className="wrap-card">
      <div className="wrap-orbit" aria-hidden="true">
        {projects.map((p, i) => {
          const angle = (i / Math.max(1, projects.length)) * Math.PI * 2 - Math.PI / 2;
          const size = 4 + Math.round((p.count / Math.max(1, summary.done)) * 6);
          const style = {
            width: size,
            height: size,
            left: 16 + Math.cos(angle) * 16 - size / 2,
            top: 16 + Math.sin(angle) * 16 - size / 2,
            background: p.color ?? "var(--project-slate)",
            animationDelay: `${120 + 55 * i}ms`,
          } as CSSProperties;
          return <span key={p.id ?? "none"} className="wrap-orbit-dot" style={style} />;
        })}
      </div>
      <span className="wrap-day wrap-part" style={{ animationDelay: "60ms" }}>
        {dayLabel}
      </span>
      <span className="wrap-count wrap-part" style={{ animationDelay: "160ms" }}>
        <span className="wrap-number">{count}</span> done
      </span>
      {projects.length > 0 ? (
        <ul className="wrap-projects wrap-part" style={{ animationDelay: "240ms" }}>
          {projects.map((p) => (
            <li key={p.id ?? "none"}>
              <span className="project-dot" style={{ background: p.color ?? "var(--project-slate)" }} />
              <span>{p.name}</span>
              <span className="activity-meta">{p.count}</span>
            </li>
          ))}
        </ul>
      ) : null}
      {line ? (
        <span className="wrap-line wrap-part" style={{ animationDelay: "320ms" }}>
          {line}
        </span>
      ) : null}
      <div className="wrap-actions">
        <Button variant="ghost" size="sm" onClick={onShowList}>
          Show list
        </Button>
        <Button
          variant="outline"
          size="sm"
          disabled={phase === "working"}
          data-done={phase === "copied" || phase === "shared" ? "" : undefined}
          onClick={() => void exportCard()}
        >
          {label}
        </Button>
      </div>
    </div>
  );
}
