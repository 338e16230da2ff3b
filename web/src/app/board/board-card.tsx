// One to-do on the board: title, the meta line and up to three labels. The face is drawn
// the same in its column and lifted under the pointer while dragged.

import { clsx } from "clsx";
import { Clock } from "lucide-react";
import { memo, type ComponentProps } from "react";
import { estimateText } from "../../lib/todo-estimate";
import { labelsOf } from "../../lib/todo-labels";
import { isInReview } from "../../lib/todo-links";
import type { Label, Project, Todo } from "../../lib/todo-list";
import { priorityChoiceOf, priorityText } from "../../lib/todo-status";
import { LabelChip } from "../list/label-chip";
import { PriorityMark } from "../list/priority-mark";
import { dueMark } from "../list/row-facts";
import { cardState } from "./board-columns";

export interface BoardCardFaceProps extends ComponentProps<"div"> {
  todo: Todo;
  project: Project | undefined;
  labels: readonly Label[];
  showProject: boolean;
  progress: { done: number; total: number };
  lifted?: boolean;
}

export const BoardCardFace = memo(function BoardCardFace({
  todo,
  project,
  labels,
  showProject,
  progress,
  lifted,
  className,
  ...props
}: BoardCardFaceProps) {
  const review = isInReview(todo);
  const state = cardState(todo, review);
  const priority = priorityChoiceOf(todo);
  const due = !todo.done ? dueMark(todo) : null;
  const chips = labelsOf(labels as Label[], todo).slice(0, 3);
  const estimate = typeof todo.estimate === "number" && todo.estimate > 0 ? estimateText(todo.estimate) : null;
  const meta =
    (showProject && project) ||
    priority === "high" ||
    priority === "medium" ||
    priority === "low" ||
    progress.total > 0 ||
    estimate ||
    due;
  return (
    <div
      data-slot="board-card"
      data-state={state}
      data-done={todo.done ? "" : undefined}
      data-lifted={lifted ? "" : undefined}
      className={clsx("board-card", className)}
      {...props}
    >
      <span className="board-card-title">{todo.title}</span>
      {meta ? (
        <span className="board-card-meta">
          {showProject && project ? (
            <span className="board-card-project">
              <span className="project-dot" style={{ background: `var(--project-${project.color})` }} />
              {project.name}
            </span>
          ) : null}
          {priority === "high" || priority === "medium" || priority === "low" ? (
            <span title={priorityText(priority)} className="board-card-priority">
              <PriorityMark priority={priority} />
            </span>
          ) : null}
          {progress.total > 0 ? (
            <span className="board-card-progress">
              {progress.done}/{progress.total}
            </span>
          ) : null}
          {estimate ? <span>{estimate}</span> : null}
          {due ? (
            <span className="board-card-due" data-overdue={due.overdue ? "" : undefined}>
              <Clock aria-hidden="true" />
              {due.text}
            </span>
          ) : null}
        </span>
      ) : null}
      {chips.length > 0 ? (
        <span className="board-card-labels">
          {chips.map((label) => (
            <LabelChip key={label.id} label={label} />
          ))}
        </span>
      ) : null}
    </div>
  );
});
