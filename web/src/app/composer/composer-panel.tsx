// The composer's chips in the touch layout: a sideways row of larger chips whose project and
// reminder open bottom sheets.

import { Bell, Check, FileText, FolderOpen, Zap } from "lucide-react";
import { useEffect, useState, type CSSProperties, type RefObject } from "react";
import { dueLabel, presetDate, type PresetKind } from "../../lib/relative-dates";
import { projectColour, repeatChoiceOf, repeatChoices, type PaletteKey, type Project } from "../../lib/todo-list";
import { Button } from "../kit/button";
import { ColourPicker } from "../kit/colour-picker";
import { Input } from "../kit/input";
import { BottomSheet } from "../list/bottom-sheet";
import { SheetAction } from "../list/sheet-action";
import { MonthCalendar } from "../when/month-calendar";
import { describeDue } from "../when/natural-date";
import { projectChipText } from "./composer-bar";
import type { ComposerModel } from "./use-composer";

const dot = (colour: string | null | undefined): CSSProperties => ({
  background: colour ? projectColour(colour) : "transparent",
});

const PRESETS: ReadonlyArray<{ id: PresetKind; label: string }> = [
  { id: "today", label: "Today" },
  { id: "tomorrow", label: "Tomorrow" },
  { id: "nextWeek", label: "Next week" },
];

type Sheet = "project" | "reminder" | null;

export function ComposerPanel({
  model,
  projects,
  titleRef,
}: {
  model: ComposerModel;
  projects: readonly Project[];
  titleRef: RefObject<HTMLInputElement | null>;
}) {
  const { state, setByHand } = model;
  const [sheet, setSheet] = useState<Sheet>(null);
  const project = projects.find((p) => p.id === state.projectId) ?? null;
  const noteOn = model.noteOpen || model.link !== null || model.draft.note.trim() !== "";

  // The note closes by itself once title and note are both empty.
  const empty = model.draft.title === "" && model.draft.note === "";
  const { setNoteOpen } = model;
  useEffect(() => {
    if (empty) setNoteOpen(false);
  }, [empty, setNoteOpen]);

  const openSheet = (which: Sheet) => {
    titleRef.current?.blur();
    setSheet(which);
  };

  return (
    <>
      <div className="composer-chips" data-touch="" role="group" aria-label="To-do details">
        <button
          type="button"
          className="ln-selectable composer-chip"
          data-on={noteOn ? "" : undefined}
          onClick={() => model.setNoteOpen(!model.noteOpen || model.draft.note.trim() !== "")}
        >
          <FileText aria-hidden="true" />
          Note
        </button>
        <button
          type="button"
          className="ln-selectable composer-chip"
          data-on={project || state.creatingProject ? "" : undefined}
          onClick={() => openSheet("project")}
        >
          {project || state.creatingProject ? (
            <span className="project-dot" style={dot(state.creatingProject ? state.newColor : project?.color)} />
          ) : (
            <FolderOpen aria-hidden="true" />
          )}
          <span className="composer-chip-text">{projectChipText(state, projects)}</span>
        </button>
        <button
          type="button"
          className="ln-selectable composer-chip"
          data-tone="urgent"
          data-on={state.urgent ? "" : undefined}
          aria-pressed={state.urgent}
          // The title keeps the focus, so the keyboard stays up.
          onPointerDown={(event) => event.preventDefault()}
          onClick={() => setByHand({ urgent: !state.urgent })}
        >
          <Zap aria-hidden="true" />
          Urgent
        </button>
        <button
          type="button"
          className="ln-selectable composer-chip"
          data-tone="remind"
          data-on={state.dueAt ? "" : undefined}
          onClick={() => openSheet("reminder")}
        >
          <Bell aria-hidden="true" />
          {state.dueAt ? dueLabel(state.dueAt) : "Remind"}
        </button>
      </div>
      <ProjectSheet open={sheet === "project"} model={model} projects={projects} onClose={() => setSheet(null)} />
      <ReminderSheet open={sheet === "reminder"} model={model} onClose={() => setSheet(null)} />
    </>
  );
}

export function ProjectSheet({
  open,
  model,
  projects,
  onClose,
}: {
  open: boolean;
  model: ComposerModel;
  projects: readonly Project[];
  onClose(): void;
}) {
  const { state, setByHand } = model;
  const leave = () => setByHand({ creatingProject: false, newName: "" });
  if (state.creatingProject) {
    return (
      <BottomSheet
        open={open}
        title="New project"
        onClose={onClose}
        footer={
          <>
            <Button variant="ghost" onClick={leave}>
              Pick one instead
            </Button>
            <Button disabled={state.newName.trim() === ""} onClick={onClose}>
              Done
            </Button>
          </>
        }
      >
        <div className="composer-sheet-new">
          <Input
            autoFocus
            placeholder="New project name"
            aria-label="New project name"
            value={state.newName}
            onChange={(event) => setByHand({ newName: event.target.value })}
            onKeyDown={(event) => {
              if (event.key === "Enter" && state.newName.trim() !== "") {
                event.preventDefault();
                onClose();
              }
            }}
          />
          <ColourPicker className="composer-sheet-colours" value={state.newColor} onChange={(key) => setByHand({ newColor: key as PaletteKey })} />
        </div>
      </BottomSheet>
    );
  }
  const choose = (projectId: string | null) => {
    setByHand({ projectId, creatingProject: false, newName: "" });
    onClose();
  };
  return (
    <BottomSheet open={open} title="Project" onClose={onClose}>
      <div role="radiogroup" aria-label="Project">
        <SheetAction
          role="radio"
          aria-checked={!state.projectId}
          icon={<span className="project-dot" style={dot(null)} />}
          trailing={!state.projectId ? <Check aria-hidden="true" /> : null}
          onClick={() => choose(null)}
        >
          No project
        </SheetAction>
        {projects.map((p) => (
          <SheetAction
            key={p.id}
            role="radio"
            aria-checked={state.projectId === p.id}
            icon={<span className="project-dot" style={dot(p.color)} />}
            trailing={state.projectId === p.id ? <Check aria-hidden="true" /> : null}
            onClick={() => choose(p.id)}
          >
            {p.name}
          </SheetAction>
        ))}
        <SheetAction role="radio" aria-checked={false} onClick={() => setByHand({ creatingProject: true, projectId: null })}>
          New project…
        </SheetAction>
      </div>
    </BottomSheet>
  );
}

const twoDigits = (n: number) => String(n).padStart(2, "0");

export function ReminderSheet({ open, model, onClose }: { open: boolean; model: ComposerModel; onClose(): void }) {
  const { state, setByHand } = model;
  const due = state.dueAt ? new Date(state.dueAt) : null;
  const setDue = (date: Date) => setByHand({ dueAt: date.toISOString() });
  const repeat = repeatChoiceOf(state.repeat);
  return (
    <BottomSheet
      open={open}
      title="Reminder"
      caption={due ? <span className="composer-sheet-caption">{describeDue(due)}</span> : undefined}
      onClose={onClose}
      footer={
        <>
          {due ? (
            <Button
              variant="ghost"
              onClick={() => {
                setByHand({ dueAt: null, repeat: null });
                onClose();
              }}
            >
              Remove
            </Button>
          ) : null}
          <Button onClick={onClose}>Done</Button>
        </>
      }
    >
      <div className="composer-sheet-presets">
        {PRESETS.map((preset) => {
          const at = presetDate(preset.id);
          return (
            <button
              key={preset.id}
              type="button"
              className="ln-selectable composer-chip"
              data-tone="remind"
              data-on={state.dueAt === at ? "" : undefined}
              onClick={() => {
                setByHand({ dueAt: presetDate(preset.id) });
                onClose();
              }}
            >
              {preset.label}
            </button>
          );
        })}
      </div>
      <MonthCalendar
        className="composer-sheet-calendar"
        selected={due}
        onSelect={(day) => {
          const next = new Date(day);
          next.setHours(due ? due.getHours() : 9, due ? due.getMinutes() : 0, 0, 0);
          setDue(next);
        }}
      />
      <label className="composer-sheet-row">
        <span>Time</span>
        <Input
          type="time"
          aria-label="Time"
          value={due ? `${twoDigits(due.getHours())}:${twoDigits(due.getMinutes())}` : ""}
          onChange={(event) => {
            const [h, m] = event.target.value.split(":").map(Number);
            if (!Number.isFinite(h) || !Number.isFinite(m)) return;
            const next = due ? new Date(due) : new Date();
            next.setHours(h, m, 0, 0);
            setDue(next);
          }}
        />
      </label>
      <div className="composer-sheet-row">
        <span>Repeats</span>
        <div className="composer-sheet-repeats" role="radiogroup" aria-label="Repeats">
          {repeatChoices.map((choice) => (
            <button
              key={choice.value}
              type="button"
              role="radio"
              aria-checked={repeat === choice.value}
              className="ln-selectable composer-chip"
              data-tone="remind"
              data-on={repeat === choice.value && choice.repeat ? "" : undefined}
              onClick={() =>
                setByHand(
                  choice.repeat && !state.dueAt ? { repeat: choice.repeat, dueAt: presetDate("tomorrow") } : { repeat: choice.repeat },
                )
              }
            >
              {choice.label}
            </button>
          ))}
        </div>
      </div>
    </BottomSheet>
  );
}
