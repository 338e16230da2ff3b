// One to-do's fields in a dialog (a bottom sheet in the touch layout), written through a draft
// and handed on as finished fields.

import { clsx } from "clsx";
import { useEffect, useRef, type CSSProperties, type KeyboardEvent } from "react";
import type { Project, Todo } from "../../lib/todo-list";
import { Button } from "../kit/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../kit/dialog";
import { Input } from "../kit/input";
import { useTodoDraft, type CreateProject, type FinishedTodo } from "../form/todo-draft";
import { TodoForm } from "../form/todo-form";
import { useSheetDrag } from "../list/use-sheet-drag";
import { useTouchLayout } from "../list/use-touch-layout";
import { useViewportInset } from "../list/use-viewport-inset";

export interface TodoEditDialogProps {
  open: boolean;
  todo: Todo | null;
  projects: readonly Project[];
  defaultProjectId: string | null;
  onOpenChange(open: boolean): void;
  onSubmit(fields: FinishedTodo): void;
  onCreateProject: CreateProject;
}

export function TodoEditDialog({
  open,
  todo,
  projects,
  defaultProjectId,
  onOpenChange,
  onSubmit,
  onCreateProject,
}: TodoEditDialogProps) {
  const draft = useTodoDraft();
  const touch = useTouchLayout();
  const { inset, height } = useViewportInset();
  const { reset } = draft;
  const todoRef = useRef(todo);
  todoRef.current = todo;
  const todoId = todo?.id ?? null;

  // Afresh on opening, and when another to-do or default project is given while open.
  useEffect(() => {
    if (open) reset(todoRef.current, defaultProjectId);
  }, [open, todoId, defaultProjectId, reset]);

  const blankTitle = draft.d.title.trim() === "";
  const drag = useSheetDrag({ enabled: open && touch && blankTitle, onDismiss: () => onOpenChange(false) });
  const { reset: resetDrag } = drag;
  useEffect(() => {
    if (open) resetDrag();
  }, [open, resetDrag]);

  const submit = () => {
    const fields = draft.finish(onCreateProject);
    if (!fields) return;
    onSubmit(fields);
    onOpenChange(false);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey) && !event.nativeEvent.isComposing) {
      event.preventDefault();
      submit();
    }
  };

  const sheetStyle = touch
    ? ({
        "--sheet-lift": `${inset}px`,
        "--sheet-dy": `${drag.dy}px`,
        maxHeight: `${Math.max(0, height - 12)}px`,
      } as CSSProperties)
    : undefined;

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        showCloseButton={false}
        className={clsx(touch ? "todo-edit-sheet" : "todo-edit-dialog")}
        data-dragging={drag.dragging ? "" : undefined}
        style={sheetStyle}
        onKeyDown={onKeyDown}
        {...(touch ? drag.handlers : {})}
      >
        {touch ? <div data-slot="bottom-sheet-grabber" className="bottom-sheet-grabber" aria-hidden="true" /> : null}
        <DialogHeader>
          <DialogTitle>{todo ? "Edit to-do" : "New to-do"}</DialogTitle>
          <DialogDescription className="sr-only">The to-do's title, note, project, priority and reminder.</DialogDescription>
        </DialogHeader>
        <Input
          autoFocus
          className="todo-edit-title"
          aria-label="Title"
          placeholder="Rewrite the case study intro"
          value={draft.d.title}
          onChange={(event) => draft.patch({ title: event.target.value })}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !event.ctrlKey && !event.metaKey && !event.nativeEvent.isComposing) {
              event.preventDefault();
              submit();
            }
          }}
        />
        <TodoForm draft={draft} projects={projects} onSubmit={submit} />
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={!draft.canSubmit} onClick={submit}>
            {todo ? "Save" : "Add"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
