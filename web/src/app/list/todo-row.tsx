import { clsx } from "clsx";
import * as calendarIcon from "lucide-react/icons/calendar";
import * as checkIcon from "lucide-react/icons/check";
import * as chevronRightIcon from "lucide-react/icons/chevron-right";
import * as linkIcon from "lucide-react/icons/link-horizontal";
import * as pencilIcon from "lucide-react/icons/pencil";
import * as repeatIcon from "lucide-react/icons/repeat";
import * as stickyNoteIcon from "lucide-react/icons/sticky-note";
import * as trashIcon from "lucide-react/icons/trash";
import * as usersIcon from "lucide-react/icons/users";
import { memo, type ComponentProps, type CSSProperties, type MouseEvent, type ReactNode } from "react";
import type { CustomStatus, Label, Project, Todo } from "../../lib/todo-list";
import { isInReview } from "../../lib/todo-links";
import { labelsOf } from "../../lib/todo-labels";
import { priorityChoiceOf, priorityLabel } from "../../lib/todo-status";
import { Checkbox } from "../kit/checkbox";
import { glyph } from "../kit/glyph";
import { openLink } from "../kit/open-link";
import { LabelChip } from "./label-chip";
import { PriorityMark } from "./priority-mark";
import {
  PREVIEW_BADGES,
  boxStatus,
  dueMark,
  estimateMark,
  isTicked,
  labelChips,
  noteKind,
  rowLabel,
  rowTone,
  sourceMark,
  startsText,
  statusChip,
  subtaskCounter,
  type PreviewKind,
} from "./row-facts";
import { useRowSwipe } from "./use-row-swipe";
import { useTouchLayout } from "./use-touch-layout";

export type RowDrag = "source" | "lifted" | null;

// Rows draw their icons as one path each: a row is drawn anew on every change of view or search.
const Calendar = glyph(calendarIcon);
const Check = glyph(checkIcon);
const ChevronRight = glyph(chevronRightIcon);
const Link2 = glyph(linkIcon);
const Pencil = glyph(pencilIcon);
const Repeat = glyph(repeatIcon);
const StickyNote = glyph(stickyNoteIcon);
const Trash2 = glyph(trashIcon);
const Users = glyph(usersIcon);

const NO_CUSTOMS: readonly CustomStatus[] = [];

export interface TodoRowProps extends Omit<ComponentProps<"li">, "onToggle" | "onSelect" | "children"> {
  todo: Todo;
  depth: 0 | 1;
  progress?: { done: number; total: number } | null;
  expanded?: boolean;
  onToggleExpanded?: (id: string) => void;
  project?: Project | null;
  showProjectDot?: boolean;
  selected?: boolean;
  completing?: boolean;
  compact?: boolean;
  ghost?: boolean;
  preview?: PreviewKind | null;
  /** The live labels; the row picks its own. */
  labels?: readonly Label[];
  onSelect?: (id: string) => void;
  onToggle(id: string): void;
  onEdit?: (todo: Todo) => void;
  onDelete?: (id: string) => void;
  onShowNote?: (todo: Todo) => void;
  onLabel?: (label: Label) => void;
  /** The keyboard picker, when one is open on this row. */
  picker?: ReactNode;
  /** Swipe trays: only with a note handler, and one open row at a time (the list keeps which). */
  swipeable?: boolean;
  trayOpen?: boolean;
  onTrayOpen?: (id: string) => void;
  onTrayClose?: (id: string) => void;
  /** How this row is being dragged: left in place (mouse) or carried (touch). */
  drag?: RowDrag;
  /** Live custom statuses; the list reads them once for every row. */
  customs?: readonly CustomStatus[];
  shared?: boolean;
  /** Draws the hover actions; a list draws them only on the row under the mouse and the selected one. */
  actionsShown?: boolean;
}

/** Rows re-render only for their own changes: a tick on one row leaves the other thousand alone. */
export const TodoRow = memo(TodoRowView, sameRow);

function sameRow(a: TodoRowProps, b: TodoRowProps): boolean {
  for (const key of Object.keys({ ...a, ...b }) as (keyof TodoRowProps)[]) {
    if (a[key] === b[key]) continue;
    if (key === "progress" && a.progress?.done === b.progress?.done && a.progress?.total === b.progress?.total) continue;
    if (key === "style" && a.style?.transform === b.style?.transform && a.style?.transition === b.style?.transition) continue;
    return false;
  }
  return true;
}

function TodoRowView({
  todo,
  depth,
  progress,
  expanded = false,
  onToggleExpanded,
  project,
  showProjectDot = false,
  selected = false,
  completing = false,
  compact = false,
  ghost = false,
  preview = null,
  labels = [],
  onSelect,
  onToggle,
  onEdit,
  onDelete,
  onShowNote,
  onLabel,
  picker,
  swipeable = false,
  trayOpen = false,
  onTrayOpen,
  onTrayClose,
  drag = null,
  customs = NO_CUSTOMS,
  shared = false,
  actionsShown = true,
  className,
  style,
  onClick,
  ...props
}: TodoRowProps) {
  const touch = useTouchLayout();
  const inert = ghost || preview !== null;
  const swipeOn = swipeable && !!onShowNote && !!onDelete && !inert && drag === null && !completing;
  const closeTray = () => onTrayClose?.(todo.id);
  const swipe = useRowSwipe({
    enabled: swipeOn,
    open: trayOpen,
    onOpen: () => onTrayOpen?.(todo.id),
    onClose: closeTray,
    onDelete: () => onDelete?.(todo.id),
    onComplete: () => onToggle(todo.id),
  });

  const tone = rowTone(todo);
  const ticked = isTicked(todo, completing, preview, ghost);
  const review = isInReview(todo);
  const reviewLink = review ? todo.review?.url ?? null : null;
  const note = noteKind(todo);
  const chips = labelChips(labelsOf(labels, todo), touch);
  const priority = priorityChoiceOf(todo);
  const custom = statusChip(todo, customs);
  const starts = startsText(todo);
  const estimate = estimateMark(todo);
  const source = sourceMark(todo);
  const due = dueMark(todo);
  const counter = depth === 0 && progress && progress.total > 0 ? subtaskCounter(progress, expanded) : null;
  const badge = preview ? PREVIEW_BADGES[preview] : null;
  const hideTimes = touch && review;

  const open = (event: MouseEvent<HTMLLIElement>) => {
    onClick?.(event);
    if (event.defaultPrevented || completing || inert) return;
    if (trayOpen) {
      closeTray();
      return;
    }
    onShowNote?.(todo);
  };
  const stop = (event: { stopPropagation(): void }) => event.stopPropagation();
  // At rest a row has no style of its own (the swipe offset falls back to 0): rows alike then
  // share their computed style, which a thousand-row list pays for on every change of view.
  const rowStyle = swipe.offset !== 0 ? ({ ...style, "--swipe-x": `${swipe.offset}px` } as CSSProperties) : style;

  return (
    <li
      data-slot="todo-row"
      data-todo-id={todo.id}
      data-tone={tone}
      data-depth={depth}
      data-selected={selected ? "" : undefined}
      data-completing={completing ? "" : undefined}
      data-ghost={ghost ? "" : undefined}
      data-preview={preview ?? undefined}
      data-compact={compact ? "" : undefined}
      data-drag={drag ?? undefined}
      data-swipe-row={swipeOn ? "" : undefined}
      aria-label={rowLabel(todo)}
      className={clsx("todo-row", className)}
      style={rowStyle}
      onClick={open}
      {...props}
    >
      {swipe.offset !== 0 || trayOpen ? (
        <>
          <div className="row-tray row-tray-leading" data-commit={swipe.commit === "complete" ? "" : undefined} aria-hidden="true">
            <Check className="row-tray-icon" />
            <span>Done</span>
          </div>
          <div className="row-tray row-tray-trailing" data-commit={swipe.commit === "delete" ? "" : undefined}>
            <button type="button" className="row-tray-edit" tabIndex={trayOpen ? 0 : -1} onClick={(e) => (stop(e), closeTray(), onEdit?.(todo))}>
              <Pencil className="row-tray-icon" aria-hidden="true" />
              <span>Edit</span>
            </button>
            <button type="button" className="row-tray-delete" tabIndex={trayOpen ? 0 : -1} onClick={(e) => (stop(e), closeTray(), onDelete?.(todo.id))}>
              <Trash2 className="row-tray-icon" aria-hidden="true" />
              <span>Delete</span>
            </button>
          </div>
        </>
      ) : null}
      <div
        className="row-body"
        data-swiping={swipe.swiping ? "" : undefined}
        data-displaced={swipe.offset !== 0 ? "" : undefined}
        {...(swipeOn ? swipe.handlers : {})}
      >
        <div className="row-wash" aria-hidden="true" />
        <Checkbox
          className="row-check"
          checked={ticked}
          data-status={!ticked ? boxStatus(todo) : undefined}
          aria-label={ticked ? "Mark not done" : "Mark done"}
          disabled={inert}
          onClick={stop}
          onCheckedChange={() => onToggle(todo.id)}
        />
        {picker}
        {showProjectDot && depth === 0 ? (
          <span
            className="project-dot"
            title={project?.name}
            style={{ background: project ? `var(--project-${project.color})` : "transparent" }}
          />
        ) : null}
        <span
          className="row-title"
          data-struck={preview === "completed" || preview === "deleted" ? "" : undefined}
          onClick={onShowNote ? undefined : () => onSelect?.(todo.id)}
          onDoubleClick={onShowNote || !onEdit ? undefined : () => onEdit(todo)}
        >
          {todo.title}
        </span>
        <span className="row-marks">
          {counter ? (
            <button
              type="button"
              className="row-counter"
              data-complete={counter.complete ? "" : undefined}
              data-expanded={expanded ? "" : undefined}
              aria-label={counter.label}
              aria-expanded={expanded}
              onClick={(e) => (stop(e), onToggleExpanded?.(todo.id))}
            >
              {counter.text}
              <ChevronRight aria-hidden="true" />
            </button>
          ) : null}
          {shared ? <Users className="row-icon" role="img" aria-label="Shared" /> : null}
          {note ? (
            onShowNote ? (
              <button
                type="button"
                className="row-note"
                aria-label={`${note === "link" ? "Show link" : "Show note"} for ${todo.title}`}
                onClick={(e) => (stop(e), onShowNote(todo))}
              >
                {note === "link" ? <Link2 aria-hidden="true" /> : <StickyNote aria-hidden="true" />}
              </button>
            ) : note === "link" ? (
              <Link2 className="row-icon" role="img" aria-label="Has a link" />
            ) : (
              <StickyNote className="row-icon" role="img" aria-label="Has a note" />
            )
          ) : null}
          {chips.shown.map((label) => (
            <LabelChip key={label.id} label={label} onClick={onLabel ? () => onLabel(label) : undefined} />
          ))}
          {chips.more ? (
            <span className="label-more" title={chips.more.title}>
              {chips.more.text}
            </span>
          ) : null}
          {priority === "high" || priority === "medium" || priority === "low" ? (
            <span className="row-priority" title={`${priorityLabel(priority)} priority`}>
              <PriorityMark priority={priority} />
            </span>
          ) : null}
          {custom ? <span className="row-chip">{custom}</span> : null}
          {starts && !hideTimes ? <span className="row-meta">{starts}</span> : null}
          {estimate && !hideTimes ? (
            <span className="row-meta" title={estimate.title}>
              {estimate.text}
            </span>
          ) : null}
          {source ? (
            <span className="row-meta row-source" title={source.title}>
              {source.text}
            </span>
          ) : null}
          {todo.repeat ? <Repeat className="row-icon" role="img" aria-label="Repeats" /> : null}
          {review ? (
            reviewLink ? (
              <button
                type="button"
                className="row-chip row-review"
                title={reviewLink}
                aria-label={`In review — open ${reviewLink}`}
                onClick={(e) => (stop(e), openLink(reviewLink))}
              >
                In review
              </button>
            ) : (
              <span className="row-chip row-review">In review</span>
            )
          ) : null}
          {due ? (
            <span className="row-meta row-due" data-overdue={due.overdue ? "" : undefined}>
              <Calendar aria-hidden="true" />
              {due.text}
            </span>
          ) : null}
          {badge ? (
            <span className="row-badge" data-tone={badge.tone}>
              {badge.text}
            </span>
          ) : null}
        </span>
        {actionsShown && !touch && !inert && onEdit && onDelete ? (
          <span className="row-actions">
            <button type="button" className="row-action" aria-label="Edit" title="Edit" onClick={(e) => (stop(e), onEdit(todo))}>
              <Pencil aria-hidden="true" />
            </button>
            <button type="button" className="row-action" aria-label="Delete" title="Delete" onClick={(e) => (stop(e), onDelete(todo.id))}>
              <Trash2 aria-hidden="true" />
            </button>
          </span>
        ) : null}
      </div>
    </li>
  );
}
