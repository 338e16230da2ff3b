// The label picker of a row in the main window, over the root's label operations.

import type { Todo } from "../../lib/todo-list";
import type { Root } from "../root/use-root";
import { LabelPicker } from "./label-picker";

export function RowLabelPicker({ root, todo: given }: { root: Root; todo: Todo }) {
  const { ops } = root;
  // The row may hand an older copy; the ticks follow the list as it is now.
  const todo = root.todos.find((t) => t.id === given.id) ?? given;
  return (
    <LabelPicker
      labels={root.labels}
      on={todo.labels ?? []}
      onToggle={(id) => ops.toggleLabel(todo, id)}
      onCreate={(name) => ops.createLabelFor(todo, name)}
      onRename={ops.renameLabel}
      onRecolor={ops.recolorLabel}
      onDelete={ops.deleteLabel}
    />
  );
}
