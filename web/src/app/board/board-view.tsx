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
import { memo, useCallback, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { estimateTotal, estimateText } from "../../lib/todo-estimate";
import type { Label, Project, Todo } from "../../lib/todo-list";
import { statusPickOf } from "../../lib/todo-status";
import { useStatuses } from "../root/contexts";
import { StatusMark } from "../list/status-mark";
import { BoardCardFace } from "./board-card";
import { boardColumns, type BoardColumn } from "./board-columns";
import "./board.css";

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
}

const BoardCard = memo(function BoardCard({ todo, shared, carried }: { todo: Todo; shared: CardShared; carried: boolean }) {
  const { attributes, listeners, setNodeRef } = useDraggable({ id: todo.id });
  // Stable handlers keep the face from drawing again whenever a drag starts or ends.
  const open = useCallback(() => {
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
  return (
    <BoardCardFace
      ref={setNodeRef}
      {...attributes}
      {...listeners}
      // The card is a button for the keyboard too: Enter opens it.
      role="button"
      tabIndex={0}
      aria-label={todo.title}
      aria-roledescription="card"
      data-todo-id={todo.id}
      data-carried={carried ? "" : undefined}
      todo={todo}
      project={todo.projectId ? shared.projects.get(todo.projectId) : undefined}
      labels={shared.labels}
      showProject={shared.showProject}
      progress={shared.progressOf(todo.id)}
      onClick={open}
      onKeyDown={onKeyDown}
    />
  );
});

const Column = memo(function Column({
  column,
  shared,
  carriedId,
  over,
}: {
  column: BoardColumn;
  shared: CardShared;
  carriedId: string | null;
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
          <BoardCard key={todo.id} todo={todo} shared={shared} carried={todo.id === carriedId} />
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
  const endedAt = useRef(0);
  const sensors = useSensors(useSensor(MouseSensor, { activationConstraint: { distance: BOARD_DRAG_PX } }));

  const projectMap = useMemo(() => new Map(projects.map((p) => [p.id, p])), [projects]);
  // The mouse-up that ends a drag also clicks the card; that click opens nothing.
  const swallowClick = useCallback(() => Date.now() - endedAt.current < 250, []);
  const shared = useMemo<CardShared>(
    () => ({ projects: projectMap, labels, showProject, progressOf, onOpen, swallowClick }),
    [projectMap, labels, showProject, progressOf, onOpen, swallowClick],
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
      <div data-slot="board" data-testid="board" className="board scroll-thin" data-dragging={carried ? "" : undefined}>
        {columns.map((column) => (
          <Column
            key={column.pick}
            column={column}
            shared={shared}
            carriedId={carried && statusPickOf(carried, customs) === column.pick ? carried.id : null}
            over={overPick === column.pick}
          />
        ))}
      </div>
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
    </DndContext>
  );
}
