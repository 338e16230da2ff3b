// The fields of one to-do as a column of labelled rows; every change goes back into the draft.
import { clsx } from "clsx";
import { CalendarDays, Plus, Undo2, X } from "lucide-react";
import { useEffect, useId, useImperativeHandle, useRef, useState, type CSSProperties, type KeyboardEvent, type ReactNode, type Ref } from "react";
import { presetDate } from "../../lib/relative-dates";
import { estimatePresets, estimateText } from "../../lib/todo-estimate";
import { firstLinkIn, normaliseLink } from "../../lib/todo-links";
import { projectColour, repeatChoiceOf, repeatChoices, type PaletteKey, type Project } from "../../lib/todo-list";
import { priorityChoiceOf, priorityChoices, statusChoices, type PriorityChoice } from "../../lib/todo-status";
import { ColourPicker } from "../kit/colour-picker";
import { Input } from "../kit/input";
import { Popover, PopoverContent, PopoverTrigger } from "../kit/popover";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../kit/select";
import { Switch } from "../kit/switch";
import { Textarea } from "../kit/textarea";
import { PriorityMark } from "../list/priority-mark";
import { StatusMark } from "../list/status-mark";
import { useStatuses } from "../root/contexts";
import { MonthCalendar } from "../when/month-calendar";
import { WhenPicker } from "../when/when-picker";
import { DescriptionField } from "./description-field";
import type { TodoDraftApi } from "./todo-draft";
import "./form.css";

const NO_PROJECT = "__none";
const NEW_PROJECT = "__new";
const NO_ESTIMATE = "__none";
const NO_SECTION = "__none";
const EDIT_STATUSES = "__edit";

export const NOT_A_LINK_HINT = "Not a link yet: it's saved once it is.";

/** What `noteRef` gives: focus the note, caret at the end. */
export interface NoteHandle {
  focus(): void;
}

export interface FormSection {
  value: string | null;
  options: ReadonlyArray<{ id: string; name: string }>;
  onChange(id: string | null): void;
}

export interface TodoFormProps {
  draft: TodoDraftApi;
  /** Live projects in list order. */
  projects: readonly Project[];
  /** Enter in the single-line fields. */
  onSubmit: () => void;
  review?: boolean;
  /** The to-do's status pick ("todo", "step:<id>", …). */
  status?: string;
  onStatus?: (pick: string) => void;
  section?: FormSection;
  /** The Markdown editor for the note instead of a plain text area. */
  rich?: boolean;
  noteRef?: Ref<NoteHandle>;
  autoFocusNote?: boolean;
  afterNote?: ReactNode;
  afterStatus?: ReactNode;
  className?: string;
}

/** The estimates offered: the presets plus the current one when it is not among them, ascending. */
export function estimateOptions(current: number | null): number[] {
  const all = current != null && !estimatePresets.includes(current) ? [...estimatePresets, current] : [...estimatePresets];
  return all.sort((a, b) => a - b);
}

/** Local midnight of a day, as stored in `startAt`. */
export function startOfDayIso(day: Date): string {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 0, 0, 0, 0).toISOString();
}

export function TodoForm({
  draft,
  projects,
  onSubmit,
  review = false,
  status,
  onStatus,
  section,
  rich = false,
  noteRef,
  autoFocusNote = false,
  afterNote,
  afterStatus,
  className,
}: TodoFormProps) {
  const { d, patch } = draft;
  const statuses = useStatuses();
  const id = useId();
  const enterSubmits = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      onSubmit();
    }
  };

  return (
    <div data-slot="todo-form" className={clsx("todo-form", className)}>
      <NoteRow rich={rich} value={d.note} onChange={(note) => patch({ note })} noteRef={noteRef} autoFocus={autoFocusNote} />
      {afterNote}

      <FormRow label="Project" htmlFor={`${id}-project`}>
        {d.creatingProject ? (
          <div className="todo-form-new-project">
            <div className="todo-form-inline">
              <Input
                id={`${id}-project`}
                autoFocus
                placeholder="New project name"
                aria-label="New project name"
                value={d.newName}
                onChange={(event) => patch({ newName: event.target.value })}
                onKeyDown={(event) => {
                  if (event.key === "Escape") {
                    event.preventDefault();
                    event.stopPropagation();
                    patch({ creatingProject: false, newName: "" });
                    return;
                  }
                  enterSubmits(event);
                }}
              />
              <button
                type="button"
                className="todo-form-icon"
                aria-label="Pick an existing project instead"
                title="Pick an existing project instead"
                onClick={() => patch({ creatingProject: false, newName: "" })}
              >
                <Undo2 aria-hidden />
              </button>
            </div>
            <ColourPicker value={d.newColor} onChange={(key) => patch({ newColor: key as PaletteKey })} aria-label="Project colour" />
          </div>
        ) : (
          <Select
            value={d.projectId ?? NO_PROJECT}
            onValueChange={(value) => {
              if (value === NEW_PROJECT) patch({ creatingProject: true });
              else patch({ projectId: value === NO_PROJECT ? null : value });
            }}
          >
            <SelectTrigger id={`${id}-project`} aria-label="Project" className="todo-form-select">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={NO_PROJECT}>No project</SelectItem>
              {projects.map((project) => (
                <SelectItem key={project.id} value={project.id}>
                  <span className="todo-form-dot" style={{ "--dot": projectColour(project.color) } as CSSProperties} aria-hidden />
                  {project.name}
                </SelectItem>
              ))}
              <SelectItem value={NEW_PROJECT}>
                <Plus className="todo-form-item-icon" aria-hidden />
                New project…
              </SelectItem>
            </SelectContent>
          </Select>
        )}
      </FormRow>

      <FormRow label="Priority" htmlFor={`${id}-priority`} tone={d.urgent ? "urgent" : undefined}>
        <Select
          value={priorityChoiceOf(d)}
          onValueChange={(value) => {
            const choice = value as PriorityChoice;
            if (choice === "urgent") patch({ urgent: true });
            else patch({ urgent: false, priority: choice === "none" ? null : choice });
          }}
        >
          <SelectTrigger id={`${id}-priority`} aria-label="Priority" className="todo-form-select">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            {priorityChoices.map((choice) => (
              <SelectItem key={choice.value} value={choice.value}>
                <PriorityMark priority={choice.value} />
                {choice.label}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </FormRow>

      <FormRow label="Reminder" htmlFor={`${id}-reminder`} tone={d.dueAt ? "remind" : undefined}>
        <Switch
          id={`${id}-reminder`}
          aria-label="Reminder"
          checked={d.dueAt != null}
          onCheckedChange={(on) => patch({ dueAt: on ? presetDate("tomorrow") : null })}
        />
      </FormRow>
      {d.dueAt != null && (
        <div className="todo-form-when">
          <WhenPicker value={d.dueAt} onChange={(dueAt) => patch({ dueAt })} />
        </div>
      )}

      <FormRow label="Repeats" htmlFor={`${id}-repeat`} tone={d.repeat ? "remind" : undefined}>
        <Select
          value={repeatChoiceOf(d.repeat)}
          onValueChange={(value) => {
            const repeat = repeatChoices.find((choice) => choice.value === value)?.repeat ?? null;
            patch(repeat && d.dueAt == null ? { repeat, dueAt: presetDate("tomorrow") } : { repeat });
          }}
        >
          <SelectTrigger id={`${id}-repeat`} aria-label="Repeats" className="todo-form-select">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            {repeatChoices.map((choice) => (
              <SelectItem key={choice.value} value={choice.value}>
                {choice.label}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </FormRow>

      <FormRow label="Starts" htmlFor={`${id}-start`}>
        <StartField id={`${id}-start`} value={d.startAt} onChange={(startAt) => patch({ startAt })} />
      </FormRow>

      <FormRow label="Estimate" htmlFor={`${id}-estimate`}>
        <Select
          value={d.estimate == null ? NO_ESTIMATE : String(d.estimate)}
          onValueChange={(value) => patch({ estimate: value === NO_ESTIMATE ? null : Number(value) })}
        >
          <SelectTrigger id={`${id}-estimate`} aria-label="Estimate" className="todo-form-select">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            <SelectItem value={NO_ESTIMATE}>None</SelectItem>
            {estimateOptions(d.estimate).map((minutes) => (
              <SelectItem key={minutes} value={String(minutes)}>
                {estimateText(minutes)}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </FormRow>

      {section && section.options.length > 0 && (
        <FormRow label="Section" htmlFor={`${id}-section`}>
          <Select value={section.value ?? NO_SECTION} onValueChange={(value) => section.onChange(value === NO_SECTION ? null : value)}>
            <SelectTrigger id={`${id}-section`} aria-label="Section" className="todo-form-select">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={NO_SECTION}>None</SelectItem>
              {section.options.map((option) => (
                <SelectItem key={option.id} value={option.id}>
                  {option.name}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </FormRow>
      )}

      {review && status !== undefined && onStatus && (
        <FormRow label="Status" htmlFor={`${id}-status`}>
          <Select
            value={status}
            onValueChange={(value) => {
              if (value === EDIT_STATUSES) statuses.onEdit();
              else onStatus(value);
            }}
          >
            <SelectTrigger id={`${id}-status`} aria-label="Status" className="todo-form-select">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {statusChoices(statuses.customs).map((choice) => (
                <SelectItem key={choice.pick} value={choice.pick}>
                  <StatusMark status={choice.mark} />
                  {choice.label}
                </SelectItem>
              ))}
              {typeof statuses.onEdit === "function" && (
                <SelectItem value={EDIT_STATUSES}>
                  <Plus className="todo-form-item-icon" aria-hidden />
                  Edit statuses…
                </SelectItem>
              )}
            </SelectContent>
          </Select>
        </FormRow>
      )}
      {afterStatus}

      {review && (
        <>
          {!onStatus && (
            <FormRow label="In review" htmlFor={`${id}-review`} tone={d.inReview ? "secondary" : undefined}>
              <Switch
                id={`${id}-review`}
                aria-label="In review"
                checked={d.inReview}
                onCheckedChange={(on) =>
                  patch(on && d.reviewUrl === "" ? { inReview: true, reviewUrl: firstLinkIn(d.note) ?? "" } : { inReview: on })
                }
              />
            </FormRow>
          )}
          {d.inReview && (
            <div className="todo-form-review">
              <Input
                placeholder="Prototype or doc link (optional)"
                aria-label="Review link"
                inputMode="url"
                autoCapitalize="off"
                autoCorrect="off"
                spellCheck={false}
                value={d.reviewUrl}
                onChange={(event) => patch({ reviewUrl: event.target.value })}
                onKeyDown={enterSubmits}
              />
              {normaliseLink(d.reviewUrl) === undefined && <p className="todo-form-hint">{NOT_A_LINK_HINT}</p>}
            </div>
          )}
        </>
      )}
    </div>
  );
}

function FormRow({
  label,
  htmlFor,
  tone,
  children,
}: {
  label: string;
  htmlFor: string;
  tone?: "urgent" | "remind" | "secondary";
  children: ReactNode;
}) {
  return (
    <div className="todo-form-row">
      <label className="todo-form-label" htmlFor={htmlFor} data-tone={tone}>
        {label}
      </label>
      <div className="todo-form-control">{children}</div>
    </div>
  );
}

function NoteRow({
  rich,
  value,
  onChange,
  noteRef,
  autoFocus,
}: {
  rich: boolean;
  value: string;
  onChange: (note: string) => void;
  noteRef?: Ref<NoteHandle>;
  autoFocus: boolean;
}) {
  const area = useRef<HTMLTextAreaElement>(null);
  const focusEnd = () => {
    const node = area.current;
    if (!node) return;
    node.focus();
    node.setSelectionRange(node.value.length, node.value.length);
  };
  useImperativeHandle(rich ? null : noteRef, () => ({ focus: focusEnd }), []);
  useEffect(() => {
    if (!rich && autoFocus) focusEnd();
    // Only when the note first shows.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  if (rich) {
    return (
      <DescriptionField value={value} onChange={onChange} placeholder="Add a description…" noteRef={noteRef} autoFocus={autoFocus} />
    );
  }
  return (
    <Textarea
      ref={area}
      className="todo-form-note"
      rows={2}
      placeholder="Note, or paste a link…"
      aria-label="Note or link"
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

// A button and an in-page calendar: a native date control would take the X11 focus.
function StartField({ id, value, onChange }: { id: string; value: string | null; onChange: (iso: string | null) => void }) {
  const [open, setOpen] = useState(false);
  const day = value ? new Date(value) : null;
  const shown = day && !Number.isNaN(day.getTime()) ? day : null;
  return (
    <div className="todo-form-inline">
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>
          <button id={id} type="button" className="todo-form-date" data-empty={shown ? undefined : ""} aria-label="Starts">
            <CalendarDays aria-hidden />
            <span>{shown ? shown.toLocaleDateString(undefined, { year: "numeric", month: "short", day: "numeric" }) : "None"}</span>
          </button>
        </PopoverTrigger>
        <PopoverContent align="start" className="todo-form-calendar" onOpenAutoFocus={(event) => event.preventDefault()}>
          <MonthCalendar
            selected={shown}
            autoFocus
            onSelect={(picked) => {
              onChange(startOfDayIso(picked));
              setOpen(false);
            }}
          />
        </PopoverContent>
      </Popover>
      {shown && (
        <button type="button" className="todo-form-icon" aria-label="Clear the start date" title="Clear the start date" onClick={() => onChange(null)}>
          <X aria-hidden />
        </button>
      )}
    </div>
  );
}
