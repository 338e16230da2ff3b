import { Check, ChevronLeft, ChevronRight, CircleCheck, CircleDashed, ExternalLink, ListPlus, Pencil, Tag, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import type { Label, Project, Todo } from "../../lib/todo-list";
import { isInReview } from "../../lib/todo-links";
import { priorityChoiceOf, priorityChoices, statusChoices, statusName, statusPickOf, type PriorityChoice } from "../../lib/todo-status";
import { labelsOf } from "../../lib/todo-labels";
import { openLink } from "../kit/open-link";
import { useStatuses } from "../root/contexts";
import { BottomSheet } from "./bottom-sheet";
import { LabelChip } from "./label-chip";
import { PriorityMark } from "./priority-mark";
import { SheetAction } from "./sheet-action";
import { StatusMark } from "./status-mark";

/** A chosen action runs this long after its sheet starts closing, so the sheet is seen leaving. */
export const SHEET_ACTION_DELAY_MS = 200;

type Page = "main" | "priority" | "status" | "labels";

export interface RowActionSheetProps {
  todo: Todo | null;
  project?: Project | null;
  onClose(): void;
  onEdit(todo: Todo): void;
  onToggle(id: string): void;
  onDelete(id: string): void;
  onSetPriority(todo: Todo, priority: PriorityChoice): void;
  labels?: readonly Label[];
  onToggleLabel?: (todo: Todo, labelId: string) => void;
  onAddSubtask?: (todo: Todo) => void;
  onSetStatus?: (todo: Todo, pick: string) => void;
}

export function RowActionSheet({
  todo,
  project,
  onClose,
  onEdit,
  onToggle,
  onDelete,
  onSetPriority,
  labels = [],
  onToggleLabel,
  onAddSubtask,
  onSetStatus,
}: RowActionSheetProps) {
  const { customs } = useStatuses();
  const [page, setPage] = useState<Page>("main");
  // While closing, the sheet keeps showing the to-do it was opened for.
  const [shown, setShown] = useState<Todo | null>(todo);
  if (todo && todo !== shown) setShown(todo);
  const open = todo !== null;
  useEffect(() => {
    if (open) setPage("main");
  }, [open, todo?.id]);

  const current = todo ?? shown;
  if (!current) return null;
  const later = (run: () => void) => {
    onClose();
    setTimeout(run, SHEET_ACTION_DELAY_MS);
  };
  const priority = priorityChoiceOf(current);
  const pick = statusPickOf(current, customs);
  const own = labelsOf(labels, current);
  const review = isInReview(current) ? current.review?.url ?? null : null;
  const back = (title: string) => (
    <SheetAction icon={<ChevronLeft />} onClick={() => setPage("main")} className="sheet-action-back">
      {title}
    </SheetAction>
  );

  return (
    <BottomSheet
      open={open}
      title={current.title}
      onClose={onClose}
      caption={
        project ? (
          <span className="sheet-project">
            <span className="project-dot" style={{ background: `var(--project-${project.color})` }} aria-hidden="true" />
            {project.name}
          </span>
        ) : null
      }
    >
      {page === "main" ? (
        <div className="sheet-actions" data-page="main">
          <SheetAction icon={<Pencil />} onClick={() => later(() => onEdit(current))}>
            Edit
          </SheetAction>
          {onAddSubtask && !current.parentId ? (
            <SheetAction icon={<ListPlus />} onClick={() => later(() => onAddSubtask(current))}>
              Add sub-task
            </SheetAction>
          ) : null}
          <SheetAction icon={current.done ? <CircleDashed /> : <CircleCheck />} onClick={() => later(() => onToggle(current.id))}>
            {current.done ? "Mark not done" : "Mark done"}
          </SheetAction>
          <SheetAction icon={<PriorityMark priority={priority} />} trailing={<Chevron text={priorityChoices.find((c) => c.value === priority)?.label} />} onClick={() => setPage("priority")}>
            Priority
          </SheetAction>
          {onSetStatus ? (
            <SheetAction icon={<StatusMark status={statusChoices(customs).find((c) => c.pick === pick)?.mark ?? "todo"} />} trailing={<Chevron text={statusName(current, customs)} />} onClick={() => setPage("status")}>
              Status
            </SheetAction>
          ) : null}
          {onToggleLabel ? (
            <SheetAction icon={<Tag />} trailing={<Chevron text={own.length > 0 ? String(own.length) : "None"} />} onClick={() => setPage("labels")}>
              Labels
            </SheetAction>
          ) : null}
          {review ? (
            <SheetAction icon={<ExternalLink />} onClick={() => later(() => openLink(review))}>
              Open review link
            </SheetAction>
          ) : null}
          <div className="sheet-divider" role="separator" />
          <SheetAction icon={<Trash2 />} destructive onClick={() => later(() => onDelete(current.id))}>
            Delete
          </SheetAction>
        </div>
      ) : null}
      {page === "priority" ? (
        <div className="sheet-actions" data-page="priority">
          {back("Priority")}
          {priorityChoices.map((choice) => (
            <SheetAction
              key={choice.value}
              icon={<PriorityMark priority={choice.value} />}
              trailing={choice.value === priority ? <Check aria-label="Current" /> : null}
              onClick={() => later(() => onSetPriority(current, choice.value))}
            >
              {choice.label}
            </SheetAction>
          ))}
        </div>
      ) : null}
      {page === "status" && onSetStatus ? (
        <div className="sheet-actions" data-page="status">
          {back("Status")}
          {statusChoices(customs).map((choice) => (
            <SheetAction
              key={choice.pick}
              icon={<StatusMark status={choice.mark} />}
              trailing={choice.pick === pick ? <Check aria-label="Current" /> : null}
              onClick={() => later(() => onSetStatus(current, choice.pick))}
            >
              {statusPickText(choice, current)}
            </SheetAction>
          ))}
        </div>
      ) : null}
      {page === "labels" && onToggleLabel ? (
        <div className="sheet-actions" data-page="labels">
          {back("Labels")}
          {labels.length === 0 ? <p className="sheet-note">No labels yet. Open the task with Edit to make one.</p> : null}
          {labels.map((label) => (
            <SheetAction
              key={label.id}
              trailing={(current.labels ?? []).includes(label.id) ? <Check aria-label="On" /> : null}
              onClick={() => onToggleLabel(current, label.id)}
            >
              <LabelChip label={label} />
            </SheetAction>
          ))}
        </div>
      ) : null}
    </BottomSheet>
  );
}

function Chevron({ text }: { text?: string }) {
  return (
    <>
      {text}
      <ChevronRight aria-hidden="true" />
    </>
  );
}

/** "In review" reads "In review…" while the to-do is not in review: choosing it asks for a link. */
export function statusPickText(choice: { pick: string; label: string }, todo: Todo): string {
  return choice.pick === "in_review" && !isInReview(todo) ? `${choice.label}…` : choice.label;
}
