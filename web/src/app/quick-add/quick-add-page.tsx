// The Quick Add window's page: one line adds a to-do, the open to-dos in a compact list, a
// dialog edits one, and a button jumps to the main window. The window hides when it loses the
// focus, so nothing here opens a native pop-up.

import { ArrowUpRight, Plus } from "lucide-react";
import { useCallback, useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useTheme } from "../../lib/look/useTheme";
import { hideCurrentWindow, onWindowFocusChanged, showMainWindow } from "../../lib/shell/window";
import type { Project, Todo, TodoList } from "../../lib/todo-list";
import { findTodo } from "../../lib/todo-tree";
import { useTodoList, type TodoListApi } from "../../lib/use-todo-list";
import { Button } from "../kit/button";
import type { ListRow } from "../list/open-list-builder";
import { TodoListView } from "../list/todo-list-view";
import { useCompletionDelay } from "../list/use-completion-delay";
import { quickAddRows, quickAddProjects } from "./quick-add-rows";
import { TodoEditDialog } from "./todo-edit-dialog";
import "./quick-add.css";

const NO_SUBTASKS = { done: 0, total: 0 };
const noProgress = () => NO_SUBTASKS;
const collapsed = () => false;

export function QuickAddPage() {
  return <QuickAddView store={useTodoList()} />;
}

export function QuickAddView({ store }: { store: TodoListApi }) {
  useTheme();
  const [text, setText] = useState("");
  const [selected, setSelected] = useState<string | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [mount, setMount] = useState(0);
  const latest = useRef<TodoList | null>(store.data);
  latest.current = store.data;
  const isDoneNow = useCallback((id: string) => {
    const todo = latest.current ? findTodo(latest.current.todos, id) : undefined;
    return todo ? todo.done : undefined;
  }, []);
  const completion = useCompletionDelay(store.toggleDone, undefined, isDoneNow);

  // WebKit's own menu (the editing one in a field) is a native pop-up: it would take the
  // focus, and the window hides as it loses the focus.
  useEffect(() => {
    const quiet = (event: Event) => event.preventDefault();
    document.addEventListener("contextmenu", quiet);
    return () => document.removeEventListener("contextmenu", quiet);
  }, []);

  // Each time the window gains the focus its content is built afresh and the input focused.
  useFocusGains(useCallback(() => setMount((n) => n + 1), []));

  // The window is hidden most of the day while the main window changes the list, and both
  // pages share one thread: the list here follows in a background render that gives way to
  // whatever else the pages are doing.
  const listed = useDeferredValue(store.data);
  const rows = useMemo(() => quickAddRows(listed), [listed]);
  const projects = useMemo(() => quickAddProjects(listed), [listed]);
  const edited = editing && store.data ? (findTodo(store.data.todos, editing) ?? null) : null;

  const add = () => {
    const title = text.trim();
    if (!title || !store.data) return;
    store.addTodo({ title, projectId: null, urgent: false, dueAt: null });
    setText("");
  };

  return (
    <QuickAddContent
      mount={mount}
      ready={store.data !== null}
      text={text}
      onText={setText}
      onAdd={add}
      rows={rows}
      projects={projects}
      selected={selected}
      onSelect={setSelected}
      completing={completion.completing}
      onToggle={completion.toggle}
      onEdit={(todo) => setEditing(todo.id)}
      onDelete={store.deleteTodo}
      onReorder={store.reorderTodos}
      editing={edited}
      onEditingChange={(open) => {
        if (!open) setEditing(null);
      }}
      onSubmitEdit={(fields) => {
        if (edited) store.updateTodo(edited.id, fields);
      }}
      onCreateProject={store.addProject}
    />
  );
}

/**
 * Calls `onGain` once each time the window gains the focus after losing it. The page's own
 * focus, blur and visibility events count as well as the shell's focus event, whichever comes
 * first; one loss lets one gain through, however many of them report it.
 */
export function useFocusGains(onGain: () => void): void {
  useEffect(() => {
    let away = typeof document !== "undefined" && (document.visibilityState === "hidden" || !document.hasFocus());
    const lost = () => {
      away = true;
    };
    const gained = () => {
      if (!away) return;
      away = false;
      onGain();
    };
    const onVisibility = () => {
      if (document.visibilityState === "hidden") lost();
    };
    window.addEventListener("blur", lost);
    window.addEventListener("focus", gained);
    document.addEventListener("visibilitychange", onVisibility);
    let stop: (() => void) | null = null;
    let live = true;
    void onWindowFocusChanged((focused) => (focused ? gained() : lost())).then((off) => {
      if (live) stop = off;
      else off();
    });
    return () => {
      live = false;
      stop?.();
      window.removeEventListener("blur", lost);
      window.removeEventListener("focus", gained);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [onGain]);
}

interface ContentProps {
  /** Grows with each focus gain: the input, the dialog and the appear animation start afresh. */
  mount: number;
  ready: boolean;
  text: string;
  onText(text: string): void;
  onAdd(): void;
  rows: readonly ListRow[];
  projects: readonly Project[];
  selected: string | null;
  onSelect(id: string): void;
  completing: ReadonlySet<string>;
  onToggle(id: string): void;
  onEdit(todo: Todo): void;
  onDelete(id: string): void;
  onReorder(ids: readonly string[]): void;
  editing: Todo | null;
  onEditingChange(open: boolean): void;
  onSubmitEdit(fields: Partial<Todo>): void;
  onCreateProject(name: string, colour: string): string;
}

function QuickAddContent(props: ContentProps) {
  const main = useRef<HTMLElement>(null);
  const dialogOpen = props.editing !== null;
  // A rebuild plays the appear animation again.
  useLayoutEffect(() => {
    if (props.mount === 0) return;
    for (const animation of main.current?.getAnimations?.() ?? []) {
      animation.cancel();
      animation.play();
    }
  }, [props.mount]);

  return (
    <main ref={main} className="quick-add velmo-popover-in" data-page="popover" data-state={props.ready ? "ready" : "loading"}>
      <QuickAddInput key={`input-${props.mount}`} text={props.text} onText={props.onText} onAdd={props.onAdd} focus={!dialogOpen} />
      <div className="quick-add-list scroll-thin">
        <TodoListView
          rows={props.rows}
          progressOf={noProgress}
          isExpanded={collapsed}
          projects={props.projects}
          showProjectDot
          selectedId={props.selected}
          completing={props.completing}
          emptyLabel="All clear"
          compact
          onSelect={props.onSelect}
          onToggle={props.onToggle}
          onEdit={props.onEdit}
          onDelete={props.onDelete}
          onReorder={props.onReorder}
        />
      </div>
      <div className="quick-add-bottom">
        <Button
          variant="ghost"
          fullWidth
          trailingIcon={<ArrowUpRight aria-hidden="true" />}
          onClick={() => {
            void showMainWindow().then(() => hideCurrentWindow());
          }}
        >
          Open Quorbel
        </Button>
      </div>
      <TodoEditDialog
        key={`dialog-${props.mount}`}
        open={dialogOpen}
        todo={props.editing}
        projects={props.projects}
        defaultProjectId={null}
        onOpenChange={props.onEditingChange}
        onSubmit={props.onSubmitEdit}
        onCreateProject={props.onCreateProject}
      />
    </main>
  );
}

function QuickAddInput({
  text,
  onText,
  onAdd,
  focus,
}: {
  text: string;
  onText(text: string): void;
  onAdd(): void;
  focus: boolean;
}) {
  const input = useRef<HTMLInputElement>(null);
  // Focused in the same task that builds it: a key arriving in between would reach no field.
  useLayoutEffect(() => {
    if (focus) input.current?.focus({ preventScroll: true });
    // Only when built: a closing dialog hands the focus back itself.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === "Enter") {
      event.preventDefault();
      onAdd();
    } else if (event.key === "Escape") {
      event.preventDefault();
      if (text !== "") onText("");
      else void hideCurrentWindow();
    }
  };

  return (
    <div className="quick-add-top">
      <Plus className="quick-add-plus" aria-hidden="true" />
      <input
        ref={input}
        className="quick-add-input"
        data-testid="todo-input"
        aria-label="Add a to-do"
        placeholder="Add a to-do…"
        autoComplete="off"
        spellCheck
        value={text}
        onChange={(event) => onText(event.target.value)}
        onKeyDown={onKeyDown}
      />
    </div>
  );
}
