import {
  DndContext,
  DragOverlay,
  MouseSensor,
  TouchSensor,
  closestCenter,
  useSensor,
  useSensors,
  type Announcements,
  type DragEndEvent,
  type DragMoveEvent,
  type DragStartEvent,
  type DraggableSyntheticListeners,
  type Modifier,
} from "@dnd-kit/core";
import { restrictToParentElement, restrictToVerticalAxis } from "@dnd-kit/modifiers";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { Inbox } from "lucide-react";
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
  type RefCallback,
  type TouchEvent as ReactTouchEvent,
} from "react";
import { hapticTap } from "../../lib/shell/haptic";
import { useSameItems } from "../../lib/use-same-items";
import type { CustomStatus, Label, Project, Todo } from "../../lib/todo-list";
import { useShares, useStatuses } from "../root/contexts";
import type { PriorityChoice } from "../../lib/todo-status";
import { Button } from "../kit/button";
import { InBody } from "../kit/in-body";
import { Empty, EmptyContent, EmptyDescription, EmptyHeader, EmptyIcon, EmptyTitle } from "../kit/empty";
import { ariaKeyShortcuts, keyHint } from "../kit/key-hint";
import { DragPreview } from "./drag-preview";
import { GroupHeading } from "./group-heading";
import { dropPlan, rowFeatures } from "./list-plan";
import type { ListGroup, ListRow } from "./open-list-builder";
import { RowActionSheet } from "./row-action-sheet";
import { RowContextMenu, type RowMenuActions } from "./row-context-menu";
import type { PreviewKind } from "./row-facts";
import { RowPicker, type RowPickerKind } from "./row-picker";
import { TodoRow, type TodoRowProps } from "./todo-row";
import { createRowStates, useRowState, useTrayFor, type RowStateStore } from "./row-states";
import { completionSignals } from "./use-completion-delay";
import { useDragArming } from "./use-drag-arming";
import { useTouchLayout } from "./use-touch-layout";
import { WindowedList, listEntries, type ListEntry } from "./windowed-list";
import "./list.css";

/** Drag starts: a mouse after 4 px; a finger held 240 ms within 8 px. */
export const DRAG = { mousePx: 4, holdMs: 240, holdTolerancePx: 8, longPressPx: 6, previewX: 18, previewY: 14 } as const;
const DROP_ANIMATION = { duration: 200, easing: "cubic-bezier(0.2, 0.8, 0.2, 1)" };

export interface EmptyAction {
  label: string;
  onClick(): void;
  shortcut?: string;
}

export interface TodoListViewProps {
  rows: readonly ListRow[];
  groups?: readonly ListGroup[];
  onRenameSection?: (sectionId: string, name: string) => void;
  onDeleteSection?: (sectionId: string) => void;
  progressOf?: (todoId: string) => { done: number; total: number };
  isExpanded?: (todoId: string) => boolean;
  onToggleExpanded?: (todoId: string) => void;
  onAddSubtask?: (todo: Todo) => void;
  projects?: readonly Project[];
  showProjectDot?: boolean;
  selectedId?: string | null;
  completing?: ReadonlySet<string>;
  emptyLabel?: string;
  emptyDescription?: string;
  emptyIcon?: ReactNode;
  emptyAction?: EmptyAction | null;
  emptySecondary?: { label: string; onClick(): void } | null;
  compact?: boolean;
  onSelect?: (id: string) => void;
  onToggle(id: string): void;
  onEdit?: (todo: Todo) => void;
  onDelete?: (id: string) => void;
  onShowNote?: (todo: Todo) => void;
  onSetPriority?: (todo: Todo, priority: PriorityChoice) => void;
  onSendForReview?: (todo: Todo) => void;
  onSetStatus?: (todo: Todo, pick: string) => void;
  rowMenu?: { id: string; kind: RowPickerKind } | null;
  onRowMenuClose?: () => void;
  labels?: readonly Label[];
  labelPicker?: (todo: Todo) => ReactNode;
  onToggleLabel?: (todo: Todo, labelId: string) => void;
  onPickLabels?: (todo: Todo) => void;
  onLabel?: (label: Label) => void;
  onReorder?: (ids: string[]) => void;
  lockOrder?: boolean;
  ghosts?: ReadonlySet<string>;
  previewOf?: (todoId: string) => PreviewKind | null | undefined;
}

const NONE: ReadonlySet<string> = new Set();

function withStarted(completing: ReadonlySet<string>, started: ReadonlySet<string>): ReadonlySet<string> {
  if (started.size === 0) return completing;
  const out = new Set(completing);
  for (const id of started) out.add(id);
  return out;
}

function titleOf(rows: readonly ListRow[], id: string | number | undefined): string {
  return rows.find((r) => r.todo.id === id)?.todo.title ?? "the row";
}

function announcementsFor(rows: readonly ListRow[]): Announcements {
  return {
    onDragStart: ({ active }) => `Picked up ${titleOf(rows, active.id)}.`,
    onDragOver: ({ active, over }) =>
      over ? `${titleOf(rows, active.id)} is over ${titleOf(rows, over.id)}.` : `${titleOf(rows, active.id)} is no longer over a row.`,
    onDragEnd: ({ active, over }) =>
      over ? `${titleOf(rows, active.id)} was dropped over ${titleOf(rows, over.id)}.` : `${titleOf(rows, active.id)} was dropped.`,
    onDragCancel: ({ active }) => `Dragging was cancelled. ${titleOf(rows, active.id)} was dropped.`,
  };
}

function isTouchEvent(event: Event | null | undefined): boolean {
  return typeof TouchEvent !== "undefined" && event instanceof TouchEvent;
}

function pointOf(event: Event | null): { x: number; y: number } | null {
  if (!event) return null;
  if (isTouchEvent(event)) {
    const t = (event as TouchEvent).touches[0] ?? (event as TouchEvent).changedTouches[0];
    return t ? { x: t.clientX, y: t.clientY } : null;
  }
  const m = event as MouseEvent;
  return typeof m.clientX === "number" ? { x: m.clientX, y: m.clientY } : null;
}

/** The carried pill keeps the pointer 18 px in and 14 px down from its corner, inside the list's height. */
const previewAtPointer: Modifier = ({ activatorEvent, draggingNodeRect, containerNodeRect, transform }) => {
  const start = pointOf(activatorEvent);
  if (!start || !draggingNodeRect) return transform;
  let y = start.y + transform.y;
  if (containerNodeRect) y = Math.min(Math.max(y, containerNodeRect.top), containerNodeRect.bottom);
  return {
    ...transform,
    x: start.x + DRAG.previewX - draggingNodeRect.left,
    y: y + DRAG.previewY - draggingNodeRect.top,
  };
};

export function TodoListView(props: TodoListViewProps) {
  const { completing = NONE, selectedId = null, rowMenu = null } = props;
  const [store] = useState(() => createRowStates({ completing, selectedId, rowMenu, trayFor: null }));
  // Animations started by a tap and not yet in `completing`: the row plays at once.
  const started = useRef(new Set<string>());
  const given = useRef(completing);
  given.current = completing;
  useLayoutEffect(() => {
    for (const id of started.current) if (completing.has(id)) started.current.delete(id);
    store.set({ completing: withStarted(completing, started.current), selectedId, rowMenu });
  }, [store, completing, selectedId, rowMenu]);
  useEffect(
    () =>
      completionSignals.listen((id, on) => {
        if (on) started.current.add(id);
        else started.current.delete(id);
        store.set({ completing: withStarted(given.current, started.current) });
      }),
    [store],
  );
  // Rows get handlers that never change, calling whatever the list was given last, so a new
  // handler from above re-renders no row.
  const latest = useRef(props);
  latest.current = props;
  const api = useMemo(() => stableHandlers(latest, store), [store]);
  const touch = useTouchLayout();
  const has = useMemo(
    () => ({
      select: !!props.onSelect,
      edit: !!props.onEdit,
      remove: !!props.onDelete,
      note: !!props.onShowNote,
      label: !!props.onLabel,
      expand: !!props.onToggleExpanded,
      priority: !!props.onSetPriority,
      review: !!props.onSendForReview,
      status: !!props.onSetStatus,
      subtask: !!props.onAddSubtask,
      toggleLabel: !!props.onToggleLabel,
      pickLabels: !!props.onPickLabels,
      rename: !!props.onRenameSection,
      deleteSection: !!props.onDeleteSection,
    }),
    [
      props.onSelect, props.onEdit, props.onDelete, props.onShowNote, props.onLabel, props.onToggleExpanded,
      props.onSetPriority, props.onSendForReview, props.onSetStatus, props.onAddSubtask, props.onToggleLabel,
      props.onPickLabels, props.onRenameSection, props.onDeleteSection,
    ].map(Boolean),
  );
  // A change anywhere in the document rebuilds the label list; the same labels keep the rows still.
  const labels = useSameItems(props.labels ?? NO_LABELS);
  // Read here, once: the root's contexts are new objects after every change of the document,
  // and a row reading them itself would re-render with each.
  const customs = useSameItems(useStatuses().customs);
  const { isShared } = useShares();
  if (props.rows.length === 0 && (props.groups ?? []).length === 0) return <ListViewEmpty {...props} touch={touch} />;
  return (
    <ListBody
      rows={props.rows}
      groups={props.groups ?? NO_GROUPS}
      progressOf={props.progressOf}
      isExpanded={props.isExpanded}
      projects={props.projects ?? NO_PROJECTS}
      showProjectDot={props.showProjectDot ?? false}
      compact={props.compact ?? false}
      labels={labels}
      lockOrder={props.lockOrder ?? false}
      ghosts={props.ghosts ?? NONE}
      previewOf={props.previewOf}
      customs={customs}
      isShared={isShared}
      touch={touch}
      has={has}
      api={api}
      latest={latest}
      store={store}
      selectedId={selectedId}
      pickerFor={rowMenu?.id ?? null}
    />
  );
}

interface ListBodyProps {
  rows: readonly ListRow[];
  groups: readonly ListGroup[];
  progressOf?: (todoId: string) => { done: number; total: number };
  isExpanded?: (todoId: string) => boolean;
  projects: readonly Project[];
  showProjectDot: boolean;
  compact: boolean;
  labels: readonly Label[];
  lockOrder: boolean;
  ghosts: ReadonlySet<string>;
  previewOf?: (todoId: string) => PreviewKind | null | undefined;
  customs: readonly CustomStatus[];
  isShared: (todo: Todo) => boolean;
  touch: boolean;
  has: Record<string, boolean>;
  api: ReturnType<typeof stableHandlers>;
  latest: { current: TodoListViewProps };
  store: RowStateStore;
  selectedId: string | null;
  pickerFor: string | null;
}

const NO_GROUPS: readonly ListGroup[] = [];

const NO_PROJECTS: readonly Project[] = [];
const NO_LABELS: readonly Label[] = [];

/** Everything but the often-changing row states; memoised, so a tick does not reach it. */
const ListBody = memo(function ListBody({
  rows,
  groups,
  progressOf,
  isExpanded,
  projects,
  showProjectDot,
  compact,
  labels,
  lockOrder,
  ghosts,
  previewOf,
  customs,
  isShared,
  touch,
  has,
  api,
  latest,
  store,
  selectedId,
  pickerFor,
}: ListBodyProps) {
  const [active, setActive] = useState<{ id: string; mode: "mouse" | "touch" } | null>(null);
  const arming = useDragArming(active !== null);
  const trayFor = useTrayFor(store);
  const [sheetFor, setSheetFor] = useState<string | null>(null);
  const [menuFor, setMenuFor] = useState<string | null>(null);
  const travelled = useRef(0);
  const swallow = useRef(false);

  const sensors = useSensors(
    useSensor(MouseSensor, { activationConstraint: { distance: DRAG.mousePx } }),
    useSensor(TouchSensor, { activationConstraint: { delay: DRAG.holdMs, tolerance: DRAG.holdTolerancePx } }),
  );
  const ids = useMemo(() => rows.map((r) => r.todo.id), [rows]);
  const projectById = useMemo(() => new Map(projects.map((p) => [p.id, p])), [projects]);
  const projectOf = (todo: Todo) => (todo.projectId ? projectById.get(todo.projectId) ?? null : null);
  const announcements = useMemo(() => announcementsFor(rows), [rows]);

  // One open tray at a time: any scroll, or a touch on another row, closes it.
  useEffect(() => {
    if (!trayFor) return;
    const close = () => store.set({ trayFor: null });
    const onTouch = (event: TouchEvent) => {
      const row = event.target instanceof Element ? event.target.closest("[data-todo-id]") : null;
      if (row?.getAttribute("data-todo-id") !== trayFor) close();
    };
    document.addEventListener("scroll", close, true);
    document.addEventListener("touchstart", onTouch, true);
    return () => {
      document.removeEventListener("scroll", close, true);
      document.removeEventListener("touchstart", onTouch, true);
    };
  }, [trayFor, store]);

  useEffect(() => {
    if (!active) return;
    const root = document.documentElement;
    root.setAttribute("data-dragging", "");
    return () => root.removeAttribute("data-dragging");
  }, [active]);

  const onDragStart = ({ active: a, activatorEvent }: DragStartEvent) => {
    const mode = isTouchEvent(activatorEvent) ? "touch" : "mouse";
    travelled.current = 0;
    swallow.current = true;
    setActive({ id: String(a.id), mode });
    if (mode === "touch") hapticTap("medium");
  };
  const onDragMove = ({ delta }: DragMoveEvent) => {
    travelled.current = Math.max(travelled.current, Math.abs(delta.x), Math.abs(delta.y));
  };
  const onDragEnd = ({ active: a, over }: DragEndEvent) => {
    const mode = active?.mode;
    setActive(null);
    const id = String(a.id);
    if (mode === "touch" && travelled.current < DRAG.longPressPx) {
      // A long press: the row's actions, not a reorder.
      store.set({ trayFor: null });
      if (latest.current.onSetPriority) setSheetFor(id);
      return;
    }
    const plan = dropPlan(rows, groups, id, over ? String(over.id) : null);
    if (plan) latest.current.onReorder?.(plan);
  };

  const handlers = {
    onSetPriority: has.priority || undefined,
    onSendForReview: has.review || undefined,
    onSetStatus: has.status || undefined,
    onShowNote: has.note || undefined,
    lockOrder,
  };
  const menus = rowFeatures(handlers, { touch, ghost: false, preview: false }).contextMenu;
  const hasSubtask = has.subtask;
  const hasToggleLabel = has.toggleLabel;
  const hasPickLabels = has.pickLabels;
  // The menu's optional entries follow the handlers the list was given.
  const menuActions = useMemo<RowMenuActions | null>(
    () =>
      menus
        ? {
            ...api.menu,
            onAddSubtask: hasSubtask ? api.menu.onAddSubtask : undefined,
            onToggleLabel: hasToggleLabel ? api.menu.onToggleLabel : undefined,
            onPickLabels: hasPickLabels ? api.menu.onPickLabels : undefined,
          }
        : null,
    [menus, api, hasSubtask, hasToggleLabel, hasPickLabels],
  );
  const featuresOf = (id: string) =>
    rowFeatures(handlers, { touch, ghost: ghosts.has(id), preview: (previewOf?.(id) ?? null) !== null });

  const entries = useMemo(() => listEntries(rows, groups), [rows, groups]);
  const activeRow = active ? rows.find((r) => r.todo.id === active.id) : undefined;
  const sheetTodo = sheetFor ? rows.find((r) => r.todo.id === sheetFor)?.todo ?? null : null;
  const menuTodo = menuFor ? rows.find((r) => r.todo.id === menuFor)?.todo ?? null : null;
  // Kept drawn out of view: the selection (the window scrolls it into view by its element), the
  // row being carried, and a row whose picker is open.
  const pinned = useMemo(() => [selectedId, active?.id, pickerFor], [selectedId, active?.id, pickerFor]);

  const renderEntry = (entry: ListEntry, index: number, measure: RefCallback<HTMLElement>) => {
    if (entry.kind === "heading")
      return (
        <GroupHeading
          key={entry.key}
          ref={measure}
          data-index={index}
          group={entry.group}
          first={entry.first}
          onRename={has.rename ? api.renameSection : undefined}
          onDelete={has.deleteSection ? api.deleteSection : undefined}
        />
      );
    const { row } = entry;
    const id = row.todo.id;
    const preview = previewOf?.(id) ?? null;
    const swipeable = has.note && featuresOf(id).swipe;
    return (
      <SortableRow
        key={id}
        index={index}
        measure={measure}
        todo={row.todo}
        depth={row.depth}
        locked={lockOrder}
        drag={active?.id === id ? (active.mode === "mouse" ? "source" : "lifted") : null}
        labels={labels}
        progress={row.depth === 0 ? progressOf?.(id) ?? null : null}
        expanded={isExpanded?.(id) ?? false}
        onToggleExpanded={has.expand ? api.toggleExpanded : undefined}
        project={projectOf(row.todo)}
        showProjectDot={showProjectDot}
        compact={compact}
        customs={customs}
        shared={isShared(row.todo)}
        ghost={ghosts.has(id)}
        preview={preview}
        onSelect={has.select ? api.select : undefined}
        onToggle={api.toggle}
        onEdit={has.edit ? api.edit : undefined}
        onDelete={has.remove ? api.remove : undefined}
        onShowNote={has.note ? api.showNote : undefined}
        onLabel={has.label ? api.label : undefined}
        swipeable={swipeable}
        onTrayOpen={api.openTray}
        onTrayClose={api.closeTray}
        store={store}
        latest={latest}
        armed={arming.armed}
        onArm={arming.arm}
      />
    );
  };

  const list = (
    <WindowedList
      entries={entries}
      pinned={pinned}
      touch={touch}
      compact={compact}
      renderEntry={renderEntry}
      className="todo-list"
      data-slot="todo-list"
      data-testid="todo-titles"
      data-compact={compact ? "" : undefined}
      onMouseOver={(event) => {
        const el = event.target instanceof Element ? event.target.closest("[data-todo-id]") : null;
        store.set({ hoverId: el?.getAttribute("data-todo-id") ?? null });
      }}
      onMouseLeave={() => store.set({ hoverId: null })}
      onMouseDownCapture={() => (swallow.current = false)}
      onTouchStartCapture={() => (swallow.current = false)}
      onClickCapture={(event) => {
        // The click a drag ends with opens, ticks and selects nothing.
        if (!swallow.current) return;
        swallow.current = false;
        event.preventDefault();
        event.stopPropagation();
      }}
    />
  );

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestCenter}
      modifiers={[restrictToVerticalAxis, restrictToParentElement]}
      accessibility={{ announcements }}
      onDragStart={onDragStart}
      onDragMove={onDragMove}
      onDragEnd={onDragEnd}
      onDragCancel={() => setActive(null)}
    >
      <SortableContext items={ids} strategy={verticalListSortingStrategy}>
        {menuActions ? (
          <RowContextMenu
            todo={menuTodo}
            labels={labels}
            actions={menuActions}
            onTarget={(event) => {
              const el = event.target instanceof Element ? event.target.closest("[data-todo-id]") : null;
              const id = el?.getAttribute("data-todo-id");
              const found = id ? rows.find((r) => r.todo.id === id) : undefined;
              if (!found || !featuresOf(found.todo.id).contextMenu) return null;
              setMenuFor(found.todo.id);
              return found.todo;
            }}
          >
            {list}
          </RowContextMenu>
        ) : (
          list
        )}
      </SortableContext>
      <InBody>
        <DragOverlay modifiers={[previewAtPointer]} dropAnimation={DROP_ANIMATION} className="drag-layer">
          {activeRow && active?.mode === "mouse" ? (
            <DragPreview todo={activeRow.todo} project={projectOf(activeRow.todo)} showProjectDot={showProjectDot} />
          ) : null}
        </DragOverlay>
      </InBody>
      {has.priority ? (
        <RowActionSheet
          todo={sheetTodo}
          project={sheetTodo ? projectOf(sheetTodo) : null}
          onClose={() => setSheetFor(null)}
          onEdit={api.edit}
          onToggle={api.toggle}
          onDelete={api.remove}
          onSetPriority={api.menu.onSetPriority}
          labels={labels}
          onToggleLabel={has.toggleLabel ? api.menu.onToggleLabel : undefined}
          onAddSubtask={has.subtask ? api.menu.onAddSubtask : undefined}
          onSetStatus={has.status ? api.menu.onSetStatus : undefined}
        />
      ) : null}
    </DndContext>
  );
});

function stableHandlers(latest: { current: TodoListViewProps }, store: RowStateStore) {
  const p = () => latest.current;
  const menu: RowMenuActions = {
    onSelect: (id) => p().onSelect?.(id),
    onEdit: (todo) => p().onEdit?.(todo),
    onAddSubtask: (todo) => p().onAddSubtask?.(todo),
    onToggle: (id) => p().onToggle(id),
    onSetPriority: (todo, priority) => p().onSetPriority?.(todo, priority),
    onSetStatus: (todo, pick) => p().onSetStatus?.(todo, pick),
    onToggleLabel: (todo, labelId) => p().onToggleLabel?.(todo, labelId),
    onPickLabels: (todo) => p().onPickLabels?.(todo),
    onSendForReview: (todo) => p().onSendForReview?.(todo),
    onDelete: (id) => p().onDelete?.(id),
  };
  return {
    menu,
    select: (id: string) => p().onSelect?.(id),
    toggle: (id: string) => p().onToggle(id),
    edit: (todo: Todo) => p().onEdit?.(todo),
    remove: (id: string) => p().onDelete?.(id),
    showNote: (todo: Todo) => p().onShowNote?.(todo),
    label: (label: Label) => p().onLabel?.(label),
    toggleExpanded: (id: string) => p().onToggleExpanded?.(id),
    openTray: (id: string) => store.set({ trayFor: id }),
    closeTray: (id: string) => {
      if (store.get().trayFor === id) store.set({ trayFor: null });
    },
    renameSection: (sectionId: string, name: string) => p().onRenameSection?.(sectionId, name),
    deleteSection: (sectionId: string) => p().onDeleteSection?.(sectionId),
  };
}

type SortableRowProps = Omit<TodoRowProps, "style" | "completing" | "selected" | "trayOpen" | "picker" | "actionsShown"> & {
  /** Its place among the list's entries, for measuring. */
  index: number;
  measure: RefCallback<HTMLElement>;
  locked: boolean;
  store: RowStateStore;
  latest: { current: TodoListViewProps };
  /** Whether the row carries its drag hooks (see `useDragArming`). */
  armed: boolean;
  onArm(): void;
};

/** Where the sorting moves a row while a drag is on. */
type Motion = { y: number; transition: string | undefined } | null;

const SortableRow = memo(function SortableRow({ index, measure, locked, store, latest, armed, onArm, ...rowProps }: SortableRowProps) {
  const inert = !!rowProps.ghost || !!rowProps.preview;
  const fixed = inert || locked;
  const { completing, selected, trayOpen, picker, hovered } = useRowState(store, rowProps.todo.id);
  const [motion, setMotion] = useState<Motion>(null);
  // A mouse-dragged row stays where it was; the pill in the layer above is what moves.
  const moved = !armed || rowProps.drag === "source" ? null : motion;
  // A transition without a transform moves nothing; dropping it keeps the sensor's brief
  // "0ms" transitions after a change of the list from re-rendering every row twice.
  const style: CSSProperties = {
    transform: moved ? `translate3d(0, ${moved.y}px, 0)` : undefined,
    transition: rowProps.drag === "lifted" || !moved ? undefined : moved.transition,
    // Only drawn rows exist, all of them on screen or near it, so each carries its name.
    viewTransitionName: `todo-${rowProps.todo.id}`,
  };
  const node = useRef<HTMLLIElement | null>(null);
  const bind = useRef<((node: HTMLLIElement | null) => void) | null>(null);
  // The row's place is written on its element here, not drawn by the row: a row above that
  // comes or goes moves every row below it, and none of them needs drawing again for that.
  const place = useRef(index);
  place.current = index;
  const ref = useCallback(
    (element: HTMLLIElement | null) => {
      node.current = element;
      if (element) element.dataset.index = String(place.current);
      bind.current?.(element);
      measure(element);
    },
    [measure],
  );
  useLayoutEffect(() => {
    if (node.current) node.current.dataset.index = String(index);
  }, [index]);
  // The sensor's handlers change identity on every render; the row gets fixed ones calling
  // them. A press arms the rows first, so the sensor hears it.
  const sensed = useRef<DraggableSyntheticListeners>(undefined);
  const arming = useRef(onArm);
  arming.current = onArm;
  const [onMouseDown] = useState(() => (event: ReactMouseEvent) => {
    arming.current();
    sensed.current?.onMouseDown?.(event);
  });
  const [onTouchStart] = useState(() => (event: ReactTouchEvent) => {
    arming.current();
    sensed.current?.onTouchStart?.(event);
  });
  const given = latest.current;
  const pickerElement =
    picker && given.onRowMenuClose ? (
      <RowPicker
        todo={rowProps.todo}
        kind={picker}
        onClose={given.onRowMenuClose}
        onSetStatus={given.onSetStatus}
        onSetPriority={given.onSetPriority}
        labelPicker={given.labelPicker}
      />
    ) : null;
  return (
    <>
      <TodoRow
        ref={ref}
        style={style}
        {...rowProps}
        completing={completing}
        selected={selected}
        trayOpen={trayOpen}
        picker={pickerElement}
        actionsShown={hovered || selected}
        onMouseDown={onMouseDown}
        onTouchStart={onTouchStart}
      />
      {armed ? (
        <SortableBinding id={rowProps.todo.id} disabled={fixed} node={node} bind={bind} sensed={sensed} onMotion={setMotion} />
      ) : null}
    </>
  );
}, sameSortable);

/** A row's drag hooks, beside the row so that arming and disarming leave its element alone. */
function SortableBinding({
  id,
  disabled,
  node,
  bind,
  sensed,
  onMotion,
}: {
  id: string;
  disabled: boolean;
  node: { current: HTMLLIElement | null };
  bind: { current: ((node: HTMLLIElement | null) => void) | null };
  sensed: { current: DraggableSyntheticListeners };
  onMotion(motion: Motion): void;
}) {
  const { setNodeRef, listeners, transform, transition } = useSortable({ id, disabled });
  useLayoutEffect(() => {
    sensed.current = disabled ? undefined : listeners;
    return () => {
      sensed.current = undefined;
    };
  }, [sensed, disabled, listeners]);
  useLayoutEffect(() => {
    bind.current = setNodeRef;
    setNodeRef(node.current);
    return () => {
      bind.current = null;
    };
  }, [bind, node, setNodeRef]);
  const y = transform ? Math.round(transform.y) : null;
  useLayoutEffect(() => {
    onMotion(y === null ? null : { y, transition });
  }, [onMotion, y, transition]);
  useLayoutEffect(() => () => onMotion(null), [onMotion]);
  return null;
}

function sameSortable(a: SortableRowProps, b: SortableRowProps): boolean {
  for (const key of Object.keys({ ...a, ...b }) as (keyof SortableRowProps)[]) {
    if (a[key] === b[key]) continue;
    if (key === "progress" && a.progress?.done === b.progress?.done && a.progress?.total === b.progress?.total) continue;
    return false;
  }
  return true;
}

function ListViewEmpty({
  emptyLabel,
  emptyDescription,
  emptyIcon,
  emptyAction,
  emptySecondary,
  touch,
}: TodoListViewProps & { touch: boolean }) {
  return (
    <Empty data-testid="list-empty">
      <EmptyHeader>
        <EmptyIcon variant="icon">{emptyIcon ?? <Inbox />}</EmptyIcon>
        {emptyLabel ? <EmptyTitle>{emptyLabel}</EmptyTitle> : null}
        {emptyDescription ? <EmptyDescription>{emptyDescription}</EmptyDescription> : null}
      </EmptyHeader>
      {emptyAction || emptySecondary ? (
        <EmptyContent>
          {emptyAction ? (
            emptyAction.shortcut ? (
              <Button variant="default" onClick={emptyAction.onClick} aria-keyshortcuts={ariaKeyShortcuts(emptyAction.shortcut)}>
                {emptyAction.label}
                {!touch ? (
                  <>
                    <span className="empty-action-divider" aria-hidden="true" />
                    <kbd className="empty-action-hint" aria-hidden="true">
                      {keyHint(emptyAction.shortcut)}
                    </kbd>
                  </>
                ) : null}
              </Button>
            ) : (
              <Button variant="outline" onClick={emptyAction.onClick}>
                {emptyAction.label}
              </Button>
            )
          ) : null}
          {emptySecondary ? (
            <Button variant="link" onClick={emptySecondary.onClick}>
              {emptySecondary.label}
            </Button>
          ) : null}
        </EmptyContent>
      ) : null}
    </Empty>
  );
}
