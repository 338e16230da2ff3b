// The composer's chips on the desktop: project, urgency, reminder, repeat and note, each a
// menu or a popover; a change made here outranks the title's words.

import { Bell, Check, FileText, FolderOpen, Repeat as RepeatIcon, Undo2, Zap } from "lucide-react";
import { useState, type CSSProperties, type KeyboardEvent } from "react";
import { dueLabel, presetDate } from "../../lib/relative-dates";
import { projectColour, repeatChoiceOf, repeatChoices, repeatLabel, type PaletteKey, type Project } from "../../lib/todo-list";
import { priorityText } from "../../lib/todo-status";
import { Button } from "../kit/button";
import { ColourPicker } from "../kit/colour-picker";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../kit/dropdown-menu";
import { Input } from "../kit/input";
import { Popover, PopoverContent, PopoverTrigger } from "../kit/popover";
import { WhenPicker } from "../when/when-picker";
import type { ComposerModel } from "./use-composer";

const dot = (colour: string | null | undefined): CSSProperties => ({
  background: colour ? projectColour(colour) : "transparent",
});

export function projectChipText(state: ComposerModel["state"], projects: readonly Project[]): string {
  if (state.creatingProject) return state.newName.trim() || "New project";
  return projects.find((p) => p.id === state.projectId)?.name ?? "Project";
}

export function ComposerBar({
  model,
  projects,
  onSubmit,
}: {
  model: ComposerModel;
  projects: readonly Project[];
  onSubmit(): void;
}) {
  const { state, setByHand } = model;
  const project = projects.find((p) => p.id === state.projectId) ?? null;
  const [remindOpen, setRemindOpen] = useState(false);
  const noteOn = model.noteOpen || model.link !== null || model.draft.note.trim() !== "";
  const showPriority = state.priority !== null && !state.urgent;
  const repeat = repeatChoiceOf(state.repeat);

  return (
    <>
      <div className="composer-chips" role="group" aria-label="To-do details">
        <DropdownMenu modal={false}>
          <DropdownMenuTrigger asChild>
            <button type="button" className="ln-selectable composer-chip" data-on={project || state.creatingProject ? "" : undefined}>
              {project || state.creatingProject ? (
                <span className="project-dot" style={dot(state.creatingProject ? state.newColor : project?.color)} />
              ) : (
                <FolderOpen aria-hidden="true" />
              )}
              <span className="composer-chip-text">{projectChipText(state, projects)}</span>
            </button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="start" className="composer-menu">
            <DropdownMenuItem onSelect={() => setByHand({ projectId: null, creatingProject: false, newName: "" })}>
              <span className="project-dot" style={dot(null)} />
              No project
              {!state.projectId && !state.creatingProject ? <Check className="composer-menu-check" aria-hidden="true" /> : null}
            </DropdownMenuItem>
            {projects.map((p) => (
              <DropdownMenuItem key={p.id} onSelect={() => setByHand({ projectId: p.id, creatingProject: false, newName: "" })}>
                <span className="project-dot" style={dot(p.color)} />
                <span className="composer-menu-name">{p.name}</span>
                {state.projectId === p.id && !state.creatingProject ? (
                  <Check className="composer-menu-check" aria-hidden="true" />
                ) : null}
              </DropdownMenuItem>
            ))}
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={() => setByHand({ creatingProject: true, projectId: null })}>
              New project…
              {state.creatingProject ? <Check className="composer-menu-check" aria-hidden="true" /> : null}
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>

        {showPriority ? (
          <button type="button" className="ln-selectable composer-chip" data-on="" onClick={() => setByHand({ priority: null })}>
            <Zap aria-hidden="true" />
            {priorityText(state.priority ?? "none")}
          </button>
        ) : (
          <button
            type="button"
            className="ln-selectable composer-chip"
            data-tone="urgent"
            data-on={state.urgent ? "" : undefined}
            aria-pressed={state.urgent}
            onClick={() => setByHand({ urgent: !state.urgent })}
          >
            <Zap aria-hidden="true" />
            Urgent
          </button>
        )}

        <Popover open={remindOpen} onOpenChange={setRemindOpen}>
          <PopoverTrigger asChild>
            <button type="button" className="ln-selectable composer-chip" data-tone="remind" data-on={state.dueAt ? "" : undefined}>
              <Bell aria-hidden="true" />
              {state.dueAt ? dueLabel(state.dueAt) : "Remind"}
            </button>
          </PopoverTrigger>
          <PopoverContent align="start" className="composer-remind">
            <WhenPicker value={state.dueAt ?? presetDate("tomorrow")} onChange={(iso) => setByHand({ dueAt: iso })} />
            {state.dueAt ? (
              <Button
                variant="ghost"
                size="sm"
                className="composer-remind-clear"
                onClick={() => {
                  setByHand({ dueAt: null, repeat: null });
                  setRemindOpen(false);
                }}
              >
                No reminder
              </Button>
            ) : null}
          </PopoverContent>
        </Popover>

        <DropdownMenu modal={false}>
          <DropdownMenuTrigger asChild>
            <button type="button" className="ln-selectable composer-chip" data-tone="remind" data-on={state.repeat ? "" : undefined}>
              <RepeatIcon aria-hidden="true" />
              {state.repeat ? repeatLabel(state.repeat) : "Repeat"}
            </button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="start" className="composer-menu">
            {repeatChoices.map((choice) => (
              <DropdownMenuItem
                key={choice.value}
                onSelect={() =>
                  setByHand(
                    choice.repeat && !state.dueAt
                      ? { repeat: choice.repeat, dueAt: presetDate("tomorrow") }
                      : { repeat: choice.repeat },
                  )
                }
              >
                {choice.label}
                {repeat === choice.value ? <Check className="composer-menu-check" aria-hidden="true" /> : null}
              </DropdownMenuItem>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>

        <button
          type="button"
          className="ln-selectable composer-chip"
          data-on={noteOn ? "" : undefined}
          aria-pressed={model.noteOpen}
          onClick={() => {
            if (!model.noteOpen) model.setNoteOpen(true);
            else if (model.draft.note.trim() === "") model.setNoteOpen(false);
          }}
        >
          <FileText aria-hidden="true" />
          Note
        </button>
      </div>

      {state.creatingProject ? (
        <div className="composer-new-project">
          <div className="composer-new-project-row">
            <Input
              autoFocus
              className="composer-new-project-name"
              placeholder="New project name"
              aria-label="New project name"
              value={state.newName}
              onChange={(event) => setByHand({ newName: event.target.value })}
              onKeyDown={(event: KeyboardEvent<HTMLInputElement>) => {
                if (event.nativeEvent.isComposing) return;
                if (event.key === "Enter" && !event.ctrlKey && !event.metaKey) {
                  event.preventDefault();
                  onSubmit();
                } else if (event.key === "Escape") {
                  event.preventDefault();
                  event.stopPropagation();
                  setByHand({ creatingProject: false, newName: "" });
                }
              }}
            />
            <Button
              variant="ghost"
              size="icon-sm"
              iconOnly
              leadingIcon={<Undo2 aria-hidden="true" />}
              title="Pick an existing project instead"
              onClick={() => setByHand({ creatingProject: false, newName: "" })}
            >
              Pick an existing project instead
            </Button>
          </div>
          <ColourPicker value={state.newColor} onChange={(key) => model.setByHand({ newColor: key as PaletteKey })} />
        </div>
      ) : null}
    </>
  );
}
