// The board: one column per status, cards dragged between them with the mouse. A drop on
// another column changes the to-do's status through the window's own status change.

import {
  DndContext,
  DragOverlay,
  MouseSensor,
  pointerWithin,
  useDraggable,
  useDroppable,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { flushSync } from "react-dom";
import { estimateTotal, estimateText } from "../../lib/todo-estimate";
import type { Label, Project, Todo } from "../../lib/todo-list";
import { statusPickOf } from "../../lib/todo-status";
import { InBody } from "../kit/in-body";
import { useStatuses } from "../root/contexts";
import { StatusMark } from "../list/status-mark";
import { BoardCardFace } from "./board-card";
import { boardColumns, type BoardColumn } from "./board-columns";
import "./board.css";

function cardIdAt(target: EventTarget | null): string | null {
  return (target as Element | null)?.closest?.("[data-slot=board-card]")?.getAttribute("data-todo-id") ?? null;
}

/** A mouse drag starts after 5 px. */
export const BOARD_DRAG_PX = 5;

export interface BoardViewProps {
  todos: readonly Todo[];
  projects: readonly Project[];
  labels: readonly Label[];
  showProject: boolean;
  progressOf(todoId: string): { done: number; total: number };
  onOpen(todo: Todo): void;
  onMove(todo: Todo, pick: string): void;
}

interface CardShared {
  projects: ReadonlyMap<string, Project>;
  labels: readonly Label[];
  showProject: boolean;
  progressOf(todoId: string): { done: number; total: number };
  onOpen(todo: Todo): void;
  swallowClick(): boolean;
  /** A press that came before the card was armed, handed on once it is. */
  takePress(id: string, last?: boolean): MouseEventInit | null;
}

function cardProps(todo: Todo, shared: CardShared) {
  return {
    todo,
    project: todo.projectId ? shared.projects.get(todo.projectId) : undefined,
    labels: shared.labels,
    showProject: shared.showProject,
    progress: shared.progressOf(todo.id),
    role: "button",
    tabIndex: 0,
    "aria-label": todo.title,
    "aria-roledescription": "card",
    "data-todo-id": todo.id,
  } as const;
}

function useCardHandlers(todo: Todo, shared: CardShared) {
  // Stable handlers keep the face from drawing again whenever a drag starts or ends.
  const onClick = useCallback(() => {
    if (!shared.swallowClick()) shared.onOpen(todo);
  }, [shared, todo]);
  const onKeyDown = useCallback(
    (event: KeyboardEvent) => {
      if (event.key === "Enter") {
        event.preventDefault();
        shared.onOpen(todo);
      }
    },
    [shared, todo],
  );
  return { onClick, onKeyDown };
}

/** A card the pointer is on: the only one that listens to the drag, so a drag redraws one card, not hundreds. */
function DraggableCard({ todo, shared, carried }: { todo: Todo; shared: CardShared; carried: boolean }) {
  const { attributes, listeners, setNodeRef } = useDraggable({ id: todo.id });
  const handlers = useCardHandlers(todo, shared);
  const node = useRef<HTMLElement | null>(null);
  const ref = useCallback(
    (el: HTMLElement | null) => {
      node.current = el;
      setNodeRef(el);
    },
    [setNodeRef],
  );
  useEffect(() => {
    const press = shared.takePress(todo.id);
    if (!press) return;
    // A task later, once the drag context knows the card.
    const timer = setTimeout(() => {
      // Only while the button is still down: a press let go already would start a drag on the next move.
      if (shared.takePress(todo.id, true)) node.current?.dispatchEvent(new MouseEvent("mousedown", press));
    }, 0);
    return () => clearTimeout(timer);
  }, [shared, todo.id]);
  return (
    <BoardCardFace
      ref={ref}
      {...attributes}
      {...listeners}
      {...cardProps(todo, shared)}
      {...handlers}
      data-armed=""
      data-carried={carried ? "" : undefined}
    />
  );
}

function StaticCard({ todo, shared }: { todo: Todo; shared: CardShared }) {
  const handlers = useCardHandlers(todo, shared);
  return <BoardCardFace {...cardProps(todo, shared)} {...handlers} />;
}

const BoardCard = memo(function BoardCard({
  todo,
  shared,
  carried,
  armed,
}: {
  todo: Todo;
  shared: CardShared;
  carried: boolean;
  armed: boolean;
}) {
  return armed ? <DraggableCard todo={todo} shared={shared} carried={carried} /> : <StaticCard todo={todo} shared={shared} />;
});

const Column = memo(function Column({
  column,
  shared,
  carriedId,
  armedId,
  over,
}: {
  column: BoardColumn;
  shared: CardShared;
  carriedId: string | null;
  armedId: string | null;
  over: boolean;
}) {
  const { setNodeRef } = useDroppable({ id: column.pick });
  const estimate = estimateTotal(column.todos);
  return (
    <section
      ref={setNodeRef}
      data-slot="board-column"
      data-pick={column.pick}
      data-over={over ? "" : undefined}
      className="board-column"
      aria-label={column.label}
    >
      <header className="board-column-head">
        <StatusMark status={column.mark} />
        <span className="board-column-label">{column.label}</span>
        <span className="board-column-count">{column.todos.length}</span>
        {estimate > 0 ? (
          <span className="board-column-estimate" title="Estimates, added up">
            {estimateText(estimate)}
          </span>
        ) : null}
      </header>
      <div className="board-column-cards">
        {column.todos.length === 0 ? <p className="board-column-empty">Nothing here</p> : null}
        {column.todos.map((todo) => (
          <BoardCard key={todo.id} todo={todo} shared={shared} carried={todo.id === carriedId} armed={todo.id === armedId} />
        ))}
      </div>
    </section>
  );
});

export function BoardView({ todos, projects, labels, showProject, progressOf, onOpen, onMove }: BoardViewProps) {
  const { customs } = useStatuses();
  const columns = useMemo(() => boardColumns(todos, customs), [todos, customs]);
  const [carried, setCarried] = useState<Todo | null>(null);
  const [overPick, setOverPick] = useState<string | null>(null);
  // The card under the pointer takes the drag's listeners; the carried one keeps them.
  const [armed, setArmed] = useState<string | null>(null);
  const endedAt = useRef(0);
  const sensors = useSensors(useSensor(MouseSensor, { activationConstraint: { distance: BOARD_DRAG_PX } }));

  const projectMap = useMemo(() => new Map(projects.map((p) => [p.id, p])), [projects]);
  // The mouse-up that ends a drag also clicks the card; that click opens nothing.
  const swallowClick = useCallback(() => Date.now() - endedAt.current < 250, []);
  // A press seen before its card was armed: looked at once when the card mounts, then once more
  // a task later to hand it on, unless the button went up in between.
  const pending = useRef<{ id: string; init: MouseEventInit; seen: boolean } | null>(null);
  const takePress = useCallback((id: string, last = false) => {
    const press = pending.current;
    if (!press || press.id !== id) return null;
    if (!last) {
      press.seen = true;
      return press.init;
    }
    pending.current = null;
    return press.seen ? press.init : null;
  }, []);
  useEffect(() => {
    const up = () => {
      pending.current = null;
    };
    window.addEventListener("mouseup", up, true);
    return () => window.removeEventListener("mouseup", up, true);
  }, []);
  const shared = useMemo<CardShared>(
    () => ({ projects: projectMap, labels, showProject, progressOf, onOpen, swallowClick, takePress }),
    [projectMap, labels, showProject, progressOf, onOpen, swallowClick, takePress],
  );

  const find = (id: string) => todos.find((t) => t.id === id) ?? null;
  const onDragStart = (event: DragStartEvent) => setCarried(find(String(event.active.id)));
  const finish = () => {
    endedAt.current = Date.now();
    setCarried(null);
    setOverPick(null);
  };
  const onDragEnd = (event: DragEndEvent) => {
    const todo = find(String(event.active.id));
    const pick = event.over ? String(event.over.id) : null;
    finish();
    if (todo && pick && pick !== statusPickOf(todo, customs)) onMove(todo, pick);
  };

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={pointerWithin}
      onDragStart={onDragStart}
      onDragOver={(event) => setOverPick(event.over ? String(event.over.id) : null)}
      onDragEnd={onDragEnd}
      onDragCancel={finish}
    >
      <div
        data-slot="board"
        data-testid="board"
        className="board"
        data-dragging={carried ? "" : undefined}
        onMouseOver={(event) => {
          if (carried) return;
          const id = cardIdAt(event.target);
          // At once, so a press that follows straight away finds the card ready.
          if (id && id !== armed) flushSync(() => setArmed(id));
        }}
        onMouseDownCapture={(event) => {
          // Pressed before the hover armed it: arm it now and hand the press to the armed card.
          const id = cardIdAt(event.target);
          if (carried || !id || id === armed || event.button !== 0) return;
          event.stopPropagation();
          const { clientX, clientY, screenX, screenY } = event;
          pending.current = { id, seen: false, init: { bubbles: true, cancelable: true, button: 0, buttons: 1, clientX, clientY, screenX, screenY } };
          setArmed(id);
        }}
      >
        {columns.map((column) => (
          <Column
            key={column.pick}
            column={column}
            shared={shared}
            carriedId={carried && statusPickOf(carried, customs) === column.pick ? carried.id : null}
            armedId={armed && column.todos.some((t) => t.id === armed) ? armed : null}
            over={overPick === column.pick}
          />
        ))}
      </div>
      {/* In the body, as the list's: the overlay is placed against the window, and the main area
          the board sits in is laid out apart. */}
      <InBody>
        <DragOverlay dropAnimation={null}>
          {carried ? (
            <BoardCardFace
              todo={carried}
              project={carried.projectId ? projectMap.get(carried.projectId) : undefined}
              labels={labels}
              showProject={showProject}
              progress={progressOf(carried.id)}
              lifted
            />
          ) : null}
        </DragOverlay>
      </InBody>
    </DndContext>
  );
}
