// The task sheet of the main window, over the root's open to-do and the store's operations,
// with the device's file store and the image viewer.
import { useCallback, useEffect, useMemo, useState } from "react";
import { entriesOf } from "../../lib/activity";
import { findTodo, liveParentOf, subtasksOf } from "../../lib/todo-tree";
import type { Attachment } from "../../lib/todo-list";
import type { TodoListApi } from "../../lib/use-todo-list";
import { fileKind } from "../attachments/attachments";
import { FileViewer, type Viewing } from "../attachments/file-viewer";
import { openFileBytes, saveFileBytes, SHOWN_IN_FOLDER } from "../attachments/open-file";
import { useFileStore } from "../attachments/use-file-store";
import { RowLabelPicker } from "../composer/row-label-picker";
import { setExpanded } from "../list/use-expanded-rows";
import type { Root } from "../root/use-root";
import { TaskSheet } from "./task-sheet";

export function MainTaskSheet({ root, store }: { root: Root; store: TodoListApi }) {
  const { state, ops, todos, displayed } = root;
  const files = useFileStore(undefined, displayed, false);
  const open = state.sheetTodo ? (findTodo(todos, state.sheetTodo) ?? null) : null;
  const live = open && !open.deleted ? open : null;
  const parent = live ? liveParentOf(todos, live) : null;
  const subtasks = useMemo(() => (live ? subtasksOf(todos, live.id) : []), [todos, live]);
  const entries = useMemo(() => (live && displayed ? entriesOf(displayed, live.id) : []), [displayed, live]);
  const [viewing, setViewing] = useState<Viewing | null>(null);

  useEffect(() => {
    if (state.sheetTodo && !live) ops.setSheetTodo(null);
  }, [state.sheetTodo, live, ops]);

  const onOpenFile = useCallback(
    async (attachment: Attachment): Promise<string | void> => {
      const bytes = await files.bytes(attachment);
      const name = attachment.name ?? "Untitled";
      const type = attachment.file?.type ?? "";
      if (fileKind(type, name) !== "image") {
        const outcome = await openFileBytes(name, type, bytes, attachment.file?.id);
        return outcome === "shown" ? SHOWN_IN_FOLDER : undefined;
      }
      const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: type || "application/octet-stream" }));
      setViewing({
        name,
        size: attachment.file?.size ?? bytes.length,
        url,
        onSend: () => {
          saveFileBytes(name, type, bytes).catch((error: unknown) => console.warn("[quorbel] save failed", error));
        },
      });
    },
    [files],
  );

  const closeViewer = useCallback(() => {
    setViewing((v) => {
      if (v) URL.revokeObjectURL(v.url);
      return null;
    });
  }, []);

  return (
    <>
      <TaskSheet
        todo={live}
        parent={parent}
        subtasks={subtasks}
        projects={root.projects}
        labels={root.labels}
        labelPicker={(todo) => <RowLabelPicker root={root} todo={todo} />}
        entries={entries}
        onComment={store.addComment}
        onDeleteComment={store.deleteComment}
        files={files}
        onOpenFile={onOpenFile}
        focusSubtask={state.focus.subtask}
        focusNote={state.focus.note}
        onClose={() => ops.setSheetTodo(null)}
        onOpen={(id) => ops.setSheetTodo(id)}
        onUpdate={store.updateTodo}
        onToggle={store.toggleDone}
        onSetStatus={(id, pick) => {
          const todo = findTodo(todos, id);
          if (todo) ops.changeStatus(todo, pick);
        }}
        onDelete={ops.deleteTodo}
        onAddSubtask={(parentId, title) => {
          const parentTodo = findTodo(todos, parentId);
          if (!parentTodo) return;
          ops.addSubtaskIn(parentTodo, title);
          setExpanded(parentId, true);
        }}
        onCreateProject={store.addProject}
        onBreakDown={ops.breakDown}
      />
      <FileViewer viewing={viewing} onClose={closeViewer} />
    </>
  );
}
