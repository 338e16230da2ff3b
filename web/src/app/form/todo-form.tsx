// The fields of one to-do as a column of labelled rows; every change goes back into the draft.
import { clsx } from "clsx";
import { CalendarDays, Plus, Undo2, X } from "lucide-react";
import { memo, useCallback, useEffect, useId, useImperativeHandle, useRef, useState, type CSSProperties, type KeyboardEvent, type ReactNode, type Ref } from "react";
import { presetDate } from "../../lib/relative-dates";
import { estimatePresets, estimateText } from "../../lib/todo-estimate";
import { firstLinkIn, normaliseLink } from "../../lib/todo-links";
import { projectColour, repeatChoiceOf, repeatChoices, type CustomStatus, type PaletteKey, type Priority, type Project, type Repeat } from "../../lib/todo-list";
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
  // Stable handlers, so that a change of one field re-renders only its own row: the when
  // field re-renders the form on every key that names a new time.
  const latest = useRef({ onSubmit, onStatus, section, onEdit: statuses.onEdit });
  latest.current = { onSubmit, onStatus, section, onEdit: statuses.onEdit };
  const submit = useCallback(() => latest.current.onSubmit(), []);
  const setNote = useCallback((note: string) => patch({ note }), [patch]);
  const setStatus = useCallback((pick: string) => latest.current.onStatus?.(pick), []);
  const editStatuses = useCallback(() => latest.current.onEdit(), []);
  const setSection = useCallback((sectionId: string | null) => latest.current.section?.onChange(sectionId), []);

  return (
    <div data-slot="todo-form" className={clsx("todo-form", className)}>
      <NoteRow rich={rich} value={d.note} onChange={setNote} noteRef={noteRef} autoFocus={autoFocusNote} />
      {afterNote}
      <ProjectRow
        id={`${id}-project`}
        projects={projects}
        projectId={d.projectId}
        creating={d.creatingProject}
        newName={d.newName}
        newColor={d.newColor}
        patch={patch}
        onSubmit={submit}
      />
      <PriorityRow id={`${id}-priority`} urgent={d.urgent} priority={d.priority} patch={patch} />
      <ReminderRows id={`${id}-reminder`} dueAt={d.dueAt} patch={patch} />
      <RepeatRow id={`${id}-repeat`} repeat={d.repeat} hasDue={d.dueAt != null} patch={patch} />
      <StartRow id={`${id}-start`} startAt={d.startAt} patch={patch} />
      <EstimateRow id={`${id}-estimate`} estimate={d.estimate} patch={patch} />
      {section && section.options.length > 0 && (
        <SectionRow id={`${id}-section`} value={section.value} options={section.options} onChange={setSection} />
      )}
      {review && status !== undefined && onStatus && (
        <StatusRow id={`${id}-status`} status={status} customs={statuses.customs} onStatus={setStatus} onEdit={editStatuses} />
      )}
      {afterStatus}
      {review && (
        <ReviewRows
          id={`${id}-review`}
          withSwitch={!onStatus}
          inReview={d.inReview}
          reviewUrl={d.reviewUrl}
          note={d.note}
          patch={patch}
          onSubmit={submit}
        />
      )}
    </div>
  );
}

type Patch = TodoDraftApi["patch"];

function enterSubmits(onSubmit: () => void) {
  return (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      onSubmit();
    }
  };
}

const ProjectRow = memo(function ProjectRow({
  id,
  projects,
  projectId,
  creating,
  newName,
  newColor,
  patch,
  onSubmit,
}: {
  id: string;
  projects: readonly Project[];
  projectId: string | null;
  creating: boolean;
  newName: string;
  newColor: PaletteKey;
  patch: Patch;
  onSubmit: () => void;
}) {
  const submitOnEnter = enterSubmits(onSubmit);
  return (
    <FormRow label="Project" htmlFor={id}>
      {creating ? (
        <div className="todo-form-new-project">
          <div className="todo-form-inline">
            <Input
              id={id}
              autoFocus
              placeholder="New project name"
              aria-label="New project name"
              value={newName}
              onChange={(event) => patch({ newName: event.target.value })}
              onKeyDown={(event) => {
                if (event.key === "Escape") {
                  event.preventDefault();
                  event.stopPropagation();
                  patch({ creatingProject: false, newName: "" });
                  return;
                }
                submitOnEnter(event);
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
          <ColourPicker value={newColor} onChange={(key) => patch({ newColor: key as PaletteKey })} aria-label="Project colour" />
        </div>
      ) : (
        <Select
          value={projectId ?? NO_PROJECT}
          onValueChange={(value) => {
            if (value === NEW_PROJECT) patch({ creatingProject: true });
            else patch({ projectId: value === NO_PROJECT ? null : value });
          }}
        >
          <SelectTrigger id={id} aria-label="Project" className="todo-form-select">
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
  );
});

const PriorityRow = memo(function PriorityRow({
  id,
  urgent,
  priority,
  patch,
}: {
  id: string;
  urgent: boolean;
  priority: Priority | null;
  patch: Patch;
}) {
  return (
    <FormRow label="Priority" htmlFor={id} tone={urgent ? "urgent" : undefined}>
      <Select
        value={priorityChoiceOf({ urgent, priority })}
        onValueChange={(value) => {
          const choice = value as PriorityChoice;
          if (choice === "urgent") patch({ urgent: true });
          else patch({ urgent: false, priority: choice === "none" ? null : choice });
        }}
      >
        <SelectTrigger id={id} aria-label="Priority" className="todo-form-select">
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
  );
});

const ReminderRows = memo(function ReminderRows({ id, dueAt, patch }: { id: string; dueAt: string | null; patch: Patch }) {
  const setDue = useCallback((iso: string) => patch({ dueAt: iso }), [patch]);
  return (
    <>
      <FormRow label="Reminder" htmlFor={id} tone={dueAt ? "remind" : undefined}>
        <Switch
          id={id}
          aria-label="Reminder"
          checked={dueAt != null}
          onCheckedChange={(on) => patch({ dueAt: on ? presetDate("tomorrow") : null })}
        />
      </FormRow>
      {dueAt != null && (
        <div className="todo-form-when">
          <WhenPicker value={dueAt} onChange={setDue} />
        </div>
      )}
    </>
  );
});

const RepeatRow = memo(function RepeatRow({
  id,
  repeat,
  hasDue,
  patch,
}: {
  id: string;
  repeat: Repeat | null;
  hasDue: boolean;
  patch: Patch;
}) {
  return (
    <FormRow label="Repeats" htmlFor={id} tone={repeat ? "remind" : undefined}>
      <Select
        value={repeatChoiceOf(repeat)}
        onValueChange={(value) => {
          const next = repeatChoices.find((choice) => choice.value === value)?.repeat ?? null;
          patch(next && !hasDue ? { repeat: next, dueAt: presetDate("tomorrow") } : { repeat: next });
        }}
      >
        <SelectTrigger id={id} aria-label="Repeats" className="todo-form-select">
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
  );
});

const StartRow = memo(function StartRow({ id, startAt, patch }: { id: string; startAt: string | null; patch: Patch }) {
  return (
    <FormRow label="Starts" htmlFor={id}>
      <StartField id={id} value={startAt} onChange={(next) => patch({ startAt: next })} />
    </FormRow>
  );
});

const EstimateRow = memo(function EstimateRow({ id, estimate, patch }: { id: string; estimate: number | null; patch: Patch }) {
  return (
    <FormRow label="Estimate" htmlFor={id}>
      <Select
        value={estimate == null ? NO_ESTIMATE : String(estimate)}
        onValueChange={(value) => patch({ estimate: value === NO_ESTIMATE ? null : Number(value) })}
      >
        <SelectTrigger id={id} aria-label="Estimate" className="todo-form-select">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value={NO_ESTIMATE}>None</SelectItem>
          {estimateOptions(estimate).map((minutes) => (
            <SelectItem key={minutes} value={String(minutes)}>
              {estimateText(minutes)}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </FormRow>
  );
});

const SectionRow = memo(function SectionRow({
  id,
  value,
  options,
  onChange,
}: {
  id: string;
  value: string | null;
  options: FormSection["options"];
  onChange: (id: string | null) => void;
}) {
  return (
    <FormRow label="Section" htmlFor={id}>
      <Select value={value ?? NO_SECTION} onValueChange={(next) => onChange(next === NO_SECTION ? null : next)}>
        <SelectTrigger id={id} aria-label="Section" className="todo-form-select">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value={NO_SECTION}>None</SelectItem>
          {options.map((option) => (
            <SelectItem key={option.id} value={option.id}>
              {option.name}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </FormRow>
  );
});

const StatusRow = memo(function StatusRow({
  id,
  status,
  customs,
  onStatus,
  onEdit,
}: {
  id: string;
  status: string;
  customs: readonly CustomStatus[];
  onStatus: (pick: string) => void;
  onEdit: () => void;
}) {
  return (
    <FormRow label="Status" htmlFor={id}>
      <Select
        value={status}
        onValueChange={(value) => {
          if (value === EDIT_STATUSES) onEdit();
          else onStatus(value);
        }}
      >
        <SelectTrigger id={id} aria-label="Status" className="todo-form-select">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {statusChoices(customs).map((choice) => (
            <SelectItem key={choice.pick} value={choice.pick}>
              <StatusMark status={choice.mark} />
              {choice.label}
            </SelectItem>
          ))}
          <SelectItem value={EDIT_STATUSES}>
            <Plus className="todo-form-item-icon" aria-hidden />
            Edit statuses…
          </SelectItem>
        </SelectContent>
      </Select>
    </FormRow>
  );
});

const ReviewRows = memo(function ReviewRows({
  id,
  withSwitch,
  inReview,
  reviewUrl,
  note,
  patch,
  onSubmit,
}: {
  id: string;
  withSwitch: boolean;
  inReview: boolean;
  reviewUrl: string;
  note: string;
  patch: Patch;
  onSubmit: () => void;
}) {
  return (
    <>
      {withSwitch && (
        <FormRow label="In review" htmlFor={id} tone={inReview ? "secondary" : undefined}>
          <Switch
            id={id}
            aria-label="In review"
            checked={inReview}
            onCheckedChange={(on) =>
              patch(on && reviewUrl === "" ? { inReview: true, reviewUrl: firstLinkIn(note) ?? "" } : { inReview: on })
            }
          />
        </FormRow>
      )}
      {inReview && (
        <div className="todo-form-review">
          <Input
            placeholder="Prototype or doc link (optional)"
            aria-label="Review link"
            inputMode="url"
            autoCapitalize="off"
            autoCorrect="off"
            spellCheck={false}
            value={reviewUrl}
            onChange={(event) => patch({ reviewUrl: event.target.value })}
            onKeyDown={enterSubmits(onSubmit)}
          />
          {normaliseLink(reviewUrl) === undefined && <p className="todo-form-hint">{NOT_A_LINK_HINT}</p>}
        </div>
      )}
    </>
  );
});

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

const NoteRow = memo(function NoteRow({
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
});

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
