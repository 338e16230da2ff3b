import type { Project, Todo } from "../../lib/todo-list";

/** What a mouse carries while dragging a row: a pill with an empty box, the project dot and the title. */
export function DragPreview({ todo, project, showProjectDot }: { todo: Todo; project?: Project | null; showProjectDot?: boolean }) {
  return (
    <div className="drag-preview" data-slot="drag-preview">
      <span className="drag-preview-box" aria-hidden="true" />
      {showProjectDot ? (
        <span className="project-dot" style={{ background: project ? `var(--project-${project.color})` : "transparent" }} aria-hidden="true" />
      ) : null}
      <span className="drag-preview-title">{todo.title}</span>
    </div>
  );
}
