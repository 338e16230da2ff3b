// Temporary stand-in for the Quick Add page: the page's own store, the theme hook, the open
// to-dos outside the backlog and an add field.
import { useMemo, useState, type FormEvent } from "react";
import { isBacklog } from "../lib/todo-status";
import { useTheme } from "../lib/look/useTheme";
import type { Todo, TodoList } from "../lib/todo-list";
import { useTodoList, type TodoListApi } from "../lib/use-todo-list";

function liveTodos(data: TodoList | null): Todo[] {
  return data ? data.todos.filter((todo) => !todo.deleted) : [];
}

/** Open top-level to-dos in list order. */
function openTodos(todos: readonly Todo[], keep: (todo: Todo) => boolean = () => true): Todo[] {
  return todos
    .filter((todo) => !todo.done && !todo.parentId && keep(todo))
    .sort((a, b) => a.order - b.order);
}

// Layout only; colours, type and controls come from the token and kit classes.
const frame = {
  display: "flex",
  flexDirection: "column",
  gap: "var(--velmo-space-12)",
  padding: "var(--velmo-space-16)",
  boxSizing: "border-box",
} as const;
// Quick Add paints its own card rather than the see-through window frame.
const card = {
  ...frame,
  height: "100%",
  background: "var(--velmo-color-surface-canvas)",
  color: "var(--velmo-color-text-primary)",
  border: "var(--velmo-stroke-thin) solid var(--velmo-color-border-default)",
  borderRadius: "12px",
} as const;
const row = { display: "flex", gap: "var(--velmo-space-8)" } as const;
const list = { flex: 1, overflowY: "auto", display: "flex", flexDirection: "column", gap: "var(--row-gap)" } as const;
const item = {
  display: "flex",
  alignItems: "center",
  minHeight: "var(--row-h)",
  padding: "0 var(--row-px)",
  borderRadius: "var(--velmo-radius-control)",
  background: "var(--velmo-color-surface-default)",
  fontSize: "var(--title)",
} as const;
const urgent = { ...item, boxShadow: "inset 3px 0 0 var(--urgent-rule)" } as const;

function SeamView({ store, todos }: { store: TodoListApi; todos: readonly Todo[] }) {
  const [text, setText] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const title = text.trim();
    if (!title || !store.data) return;
    store.addTodo({ title, projectId: null, urgent: false, dueAt: null });
    setText("");
  };
  return (
    <main style={card} data-page="popover" data-state={store.data ? "ready" : "loading"}>
      <form style={row} onSubmit={submit}>
        <input
          data-slot="input"
          data-testid="todo-input"
          aria-label="New to-do"
          placeholder="Add a to-do…"
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
        <button type="submit" className="ln-button ln-button-primary" data-testid="todo-add" disabled={!store.data}>
          Add
        </button>
      </form>
      <ul className="scroll-thin" style={list} data-testid="todo-titles">
        {todos.map((todo) => (
          <li key={todo.id} style={todo.urgent ? urgent : item}>
            {todo.title}
          </li>
        ))}
      </ul>
      {store.data && todos.length === 0 ? <p className="text-secondary">All clear</p> : null}
    </main>
  );
}

export function QuickAddSeam() {
  const store = useTodoList();
  useTheme();
  const open = useMemo(() => openTodos(liveTodos(store.data), (todo) => !isBacklog(todo)), [store.data]);
  return <SeamView store={store} todos={open} />;
}
