// The main window's field for adding to-dos: one line whose recognised words are highlighted in
// place and fill the chips under it.

import { clsx } from "clsx";
import {
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
  type Ref,
} from "react";
import type { Project } from "../../lib/todo-list";
import { whenIdle } from "../../lib/when-idle";
import { Button } from "../kit/button";
import { Keycap } from "../kit/keycap";
import { Textarea } from "../kit/textarea";
import { useTouchLayout } from "../list/use-touch-layout";
import { ComposerBar } from "./composer-bar";
import { ComposerPanel } from "./composer-panel";
import { MarkedTitle } from "./marked-title";
import { warmTypedMarks } from "./typed-marks";
import { useComposer, type ComposerSubmitFields } from "./use-composer";
import "./composer.css";

export interface ComposerHandle {
  focus(): void;
}

export interface ComposerProps {
  open: boolean;
  ref?: Ref<ComposerHandle>;
  /** A change while open focuses the title. */
  focusKey?: number;
  projects: readonly Project[];
  defaultProjectId: string | null;
  onClose(): void;
  onSubmit(fields: ComposerSubmitFields, open: boolean): void;
  onCreateProject(name: string, colour: string): string;
}

const SAMPLE_NAME = "Maya";

// The parser's first run is slow; have it while the window is idle after start.
let warmed = false;
function warmWhenIdle(): void {
  if (warmed || typeof window === "undefined") return;
  warmed = true;
  const run = () => warmTypedMarks();
  whenIdle(run, 3000, 1500);
}
const OUTER_MS = 200;

function afterTwoFrames(run: () => void): () => void {
  if (typeof requestAnimationFrame !== "function") {
    const timer = setTimeout(run, 32);
    return () => clearTimeout(timer);
  }
  let inner = 0;
  const outer = requestAnimationFrame(() => {
    inner = requestAnimationFrame(run);
  });
  return () => {
    cancelAnimationFrame(outer);
    cancelAnimationFrame(inner);
  };
}

export function Composer(props: ComposerProps) {
  const { open } = props;
  useEffect(warmWhenIdle, []);
  // Closed, it stays drawn until its box has folded away.
  const [drawn, setDrawn] = useState(open);
  useEffect(() => {
    if (open) {
      setDrawn(true);
      return;
    }
    const timer = setTimeout(() => setDrawn(false), OUTER_MS + 40);
    return () => clearTimeout(timer);
  }, [open]);
  if (!open && !drawn) return null;
  return <ComposerBox {...props} onFolded={() => setDrawn(false)} />;
}

function ComposerBox({
  open,
  ref,
  focusKey = 0,
  projects,
  defaultProjectId,
  onClose,
  onSubmit,
  onCreateProject,
  onFolded,
}: ComposerProps & { onFolded(): void }) {
  const model = useComposer({ projects, defaultProjectId, onSubmit, onCreateProject });
  const title = useRef<HTMLInputElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const [shown, setShown] = useState(false);
  const touch = useTouchLayout();
  const { reset } = model;

  useImperativeHandle(ref, () => ({ focus: () => title.current?.focus() }), []);

  // Opening starts afresh; two frames later the box counts as shown and the title is focused.
  useLayoutEffect(() => {
    if (!open) {
      setShown(false);
      return;
    }
    reset();
    return afterTwoFrames(() => {
      setShown(true);
      title.current?.focus({ preventScroll: true });
    });
  }, [open, reset]);

  // The projects' patterns are made once per list of projects; make them before the first key.
  useEffect(() => {
    if (!open) return;
    const timer = setTimeout(() => warmTypedMarks(projects), 0);
    return () => clearTimeout(timer);
  }, [open, projects]);

  useEffect(() => {
    if (open && focusKey > 0) title.current?.focus({ preventScroll: true });
  }, [focusKey, open]);

  const blank = !model.canSubmit;
  const detailsOpen = shown && !blank;

  const submit = (openAfter: boolean) => {
    if (!model.submit(openAfter)) return;
    if (!openAfter) title.current?.focus({ preventScroll: true });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === "Escape") {
      // A menu or popover inside takes its own Escape first.
      if (event.defaultPrevented) return;
      event.preventDefault();
      event.stopPropagation();
      onClose();
      return;
    }
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey) {
      event.preventDefault();
      event.stopPropagation();
      submit(true);
    }
  };

  const placeholder = `Intro for ${projects[0]?.name ?? SAMPLE_NAME} tomorrow at 3pm`;

  return (
    <div
      className="composer-outer"
      data-state={open && shown ? "open" : "closed"}
      onTransitionEnd={(event) => {
        if (!open && event.target === event.currentTarget) onFolded();
      }}
    >
      <div className="composer-clip">
        <div ref={box} className="composer" data-slot="composer" data-touch={touch ? "" : undefined} onKeyDown={onKeyDown}>
          <div className="composer-first">
            <span className="composer-box" aria-hidden="true" />
            <div className="composer-title">
              <MarkedTitle text={model.draft.title} marks={model.marks} field={title} />
              <input
                ref={title}
                className="composer-title-field"
                data-testid="todo-input"
                aria-label="New to-do"
                placeholder={placeholder}
                autoComplete="off"
                spellCheck
                value={model.draft.title}
                onChange={(event) => model.setTitle(event.target.value)}
                onKeyDown={(event) => {
                  if (event.nativeEvent.isComposing) return;
                  if (event.key === "Enter" && !event.ctrlKey && !event.metaKey && !event.altKey) {
                    event.preventDefault();
                    submit(false);
                  }
                }}
                onBlur={() => {
                  if (touch && model.draft.title.trim() === "") onClose();
                }}
              />
            </div>
          </div>
          <div className="composer-details" data-open={detailsOpen ? "" : undefined} inert={!detailsOpen}>
            <div className="composer-details-clip">
              <div className="composer-details-content">
                {model.noteOpen ? (
                  <Textarea
                    className="composer-note"
                    placeholder="Note, or paste a link…"
                    aria-label="Note or link"
                    value={model.draft.note}
                    onChange={(event) => model.setNote(event.target.value)}
                  />
                ) : null}
                {touch ? (
                  <ComposerPanel model={model} projects={projects} titleRef={title} />
                ) : (
                  <ComposerBar model={model} projects={projects} onSubmit={() => submit(false)} />
                )}
                {touch ? (
                  <div className="composer-footer" data-touch="">
                    <KeepKeyboard>
                      <Button variant="ghost" size="sm" onClick={onClose}>
                        Cancel
                      </Button>
                    </KeepKeyboard>
                    <KeepKeyboard>
                      <Button variant="outline" size="sm" disabled={blank} onClick={() => submit(true)}>
                        Add and open
                      </Button>
                    </KeepKeyboard>
                    <KeepKeyboard>
                      <Button size="sm" data-testid="todo-add" disabled={blank} onClick={() => submit(false)}>
                        Add
                      </Button>
                    </KeepKeyboard>
                  </div>
                ) : (
                  <div className="composer-footer">
                    <p className="composer-hint">
                      <span className="composer-hint-keep">
                        <Keycap>↵</Keycap> adds and keeps going
                        <span className="composer-hint-dot" aria-hidden="true">
                          ·
                        </span>
                      </span>
                      <button type="button" className="composer-hint-close" onClick={onClose}>
                        <Keycap>esc</Keycap> closes
                      </button>
                    </p>
                    <Button variant="outline" size="sm" shortcut="⌘↵" disabled={blank} onClick={() => submit(true)}>
                      Add and open
                    </Button>
                    <Button size="sm" data-testid="todo-add" shortcut="↵" disabled={blank} onClick={() => submit(false)}>
                      Add to-do
                    </Button>
                  </div>
                )}
              </div>
            </div>
          </div>
        </div>
      </div>
    </div>
  );
}

/** Pressing keeps the focus (and the on-screen keyboard) where it is. */
function KeepKeyboard({ children }: { children: ReactNode }) {
  return (
    <span className={clsx("composer-keep")} onPointerDown={(event) => event.preventDefault()}>
      {children}
    </span>
  );
}
