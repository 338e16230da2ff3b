// The open to-dos of the view, one line each with its done box. The full rows, groups and
// reordering replace this list; until then it keeps the window usable.

import { clsx } from "clsx";
import type { Todo } from "../../lib/todo-list";
import { Checkbox } from "../kit/checkbox";

export function OpenList({
  todos,
  completing,
  onDone,
}: {
  todos: readonly Todo[];
  completing: ReadonlySet<string>;
  onDone: (todo: Todo) => void;
}) {
  return (
    <ul className="open-list" data-testid="todo-titles">
      {todos.map((todo) => {
        const busy = completing.has(todo.id);
        return (
          <li
            key={todo.id}
            className={clsx("open-list-row", todo.urgent && "is-urgent")}
            data-todo-id={todo.id}
            data-completing={busy ? "" : undefined}
          >
            <Checkbox checked={busy} aria-label={`Mark “${todo.title}” done`} onCheckedChange={() => onDone(todo)} />
            <span className="row-title">{todo.title}</span>
          </li>
        );
      })}
    </ul>
  );
}
