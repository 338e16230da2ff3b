// The editor of one to-do in the right drawer: every change is saved as soon as it differs.
import { clsx } from "clsx";
import { CheckIcon, ClockIcon, CornerDownLeftIcon, EllipsisIcon, XIcon } from "lucide-react";
import { startTransition, useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { activityText, viaLabel } from "../../lib/activity";
import { dueLabel, timeAgo } from "../../lib/relative-dates";
import type { ActivityEntry, Attachment, Label, PaletteKey, Project, Todo } from "../../lib/todo-list";
import { projectColour } from "../../lib/todo-list";
import { statusPickOf, todoStatus } from "../../lib/todo-status";
import { AttachmentsSection } from "../attachments/attachments-section";
import type { FilesApi } from "../attachments/use-file-store";
import { TodoForm, type NoteHandle } from "../form/todo-form";
import { draftOutsideChanges, useTodoDraft } from "../form/todo-draft";
import { Button } from "../kit/button";
import { Checkbox } from "../kit/checkbox";
import { Drawer, DrawerBody, DrawerContent, DrawerHeader, DrawerTitle } from "../kit/drawer";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "../kit/dropdown-menu";
import { Popover, PopoverContent, PopoverTrigger } from "../kit/popover";
import { Textarea } from "../kit/textarea";
import { isTouchLayout } from "../../lib/look/touch";
import { LabelChip } from "../list/label-chip";
import { openLink } from "../kit/open-link";
import { useSections, useShares, useStatuses } from "../root/contexts";
import { sheetUpdate, sheetWrite, withoutOwnEcho, type SheetWrite } from "./sheet-save";
import "./sheet.css";

export const SAVED_MS = 2600;
/** How long typing in the title or note pauses before the text is written. */
export const TYPING_PAUSE_MS = 300;

export interface TaskSheetProps {
  todo: Todo | null;
  parent: Todo | null;
  subtasks: readonly Todo[];
  projects: readonly Project[];
  labels: readonly Label[];
  labelPicker(todo: Todo): ReactNode;
  entries: readonly ActivityEntry[];
  onComment(todoId: string, text: string): void;
  onDeleteComment(entryId: string): void;
  files: FilesApi | null;
  onOpenFile(attachment: Attachment): Promise<string | void>;
  container?: HTMLElement | null;
  focusSubtask: number;
  focusNote: number;
  onClose(): void;
  onOpen(todoId: string): void;
  onUpdate(todoId: string, fields: Partial<Todo>): void;
  onToggle(todoId: string): void;
  onSetStatus(todoId: string, pick: string): void;
  onDelete(todoId: string): void;
  onAddSubtask(parentId: string, title: string): void;
  onCreateProject(name: string, colour: PaletteKey): string;
  onBreakDown?: (todo: Todo) => void;
}

export function formatFullStamp(iso: string, now = new Date()): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return "";
  return date.toLocaleString(undefined, {
    month: "short",
    day: "numeric",
    year: date.getFullYear() === now.getFullYear() ? undefined : "numeric",
    hour: "numeric",
    minute: "2-digit",
  });
}

const TRACKERS = { linear: "Linear", asana: "Asana", jira: "Jira" } as const;

export function TaskSheet(props: TaskSheetProps) {
  const { todo, parent, subtasks, projects, labels, files, onUpdate } = props;
  const touch = isTouchLayout();
  // The drawer keeps what it showed while it slides out.
  const shownRef = useRef<Todo | null>(todo);
  if (todo) shownRef.current = todo;
  const shown = todo ?? shownRef.current;
  const entriesRef = useRef(props.entries);
  if (todo) entriesRef.current = props.entries;

  const draft = useTodoDraft();
  const { d, patch, reset } = draft;
  const [saved, setSaved] = useState<{ id: string; at: number } | null>(null);
  const [subtaskText, setSubtaskText] = useState("");
  const subtaskField = useRef<HTMLInputElement>(null);
  const noteRef = useRef<NoteHandle>(null);

  // Typed text is written once typing pauses (or the sheet closes or moves on), so a key costs
  // only the field's own render, not a change of the whole list.
  const typing = useRef<ReturnType<typeof setTimeout> | null>(null);
  // The draft and the stored copy it was last compared with; no copy until the draft is filled.
  const drafted = useRef<{ d: typeof d; todo: Todo | null }>({ d, todo: null });
  const writeRef = useRef(onUpdate);
  writeRef.current = onUpdate;
  const lastWrite = useRef<SheetWrite | null>(null);
  const flush = useCallback(() => {
    if (typing.current) clearTimeout(typing.current);
    typing.current = null;
    const { d: lastDraft, todo: lastTodo } = drafted.current;
    if (!lastTodo) return;
    const update = sheetUpdate(lastDraft, lastTodo, new Date().toISOString());
    if (Object.keys(update).length === 0) return;
    // What was written is what the stored copy now holds, as far as this sheet knows.
    drafted.current = { d: lastDraft, todo: null };
    lastWrite.current = sheetWrite(lastTodo, update);
    // The whole page draws the change; as a transition it draws in slices, and a key typed
    // meanwhile is not kept waiting for it.
    startTransition(() => writeRef.current(lastTodo.id, update));
    setSaved({ id: lastTodo.id, at: Date.now() });
  }, []);

  const shownId = shown?.id ?? null;
  useLayoutEffect(() => {
    flush();
    if (!shown) return;
    reset(shown, null);
    setSubtaskText("");
    // The draft follows the to-do it shows; the stored copy itself is compared on save.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shownId, reset]);

  const recordSave = (id: string) => setSaved({ id, at: Date.now() });
  useEffect(() => {
    if (!saved) return;
    const timer = setTimeout(() => setSaved(null), SAVED_MS);
    return () => clearTimeout(timer);
  }, [saved]);

  // Automatic save.
  const last = useRef<{ id: string | null; todo: Todo | null }>({ id: null, todo: null });
  useEffect(() => {
    const before = last.current;
    last.current = { id: todo?.id ?? null, todo };
    if (!todo) {
      flush();
      return;
    }
    if (before.id !== todo.id || !before.todo) {
      drafted.current = { d, todo: null };
      return;
    }
    drafted.current = { d, todo };
    if (before.todo !== todo) {
      const outside = withoutOwnEcho(draftOutsideChanges(d, before.todo, todo), lastWrite.current, todo.id);
      if (Object.keys(outside).length > 0) {
        patch(outside);
        return;
      }
    }
    const update = sheetUpdate(d, todo, new Date().toISOString());
    if (Object.keys(update).length === 0) {
      if (typing.current) clearTimeout(typing.current);
      typing.current = null;
      return;
    }
    if (Object.keys(update).every((field) => field === "title" || field === "note")) {
      if (typing.current) clearTimeout(typing.current);
      typing.current = setTimeout(flush, TYPING_PAUSE_MS);
      return;
    }
    flush();
  }, [d, todo, patch, flush]);
  useEffect(() => flush, [flush]);

  useEffect(() => {
    if (props.focusSubtask === 0) return;
    const frame = requestAnimationFrame(() => subtaskField.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [props.focusSubtask]);
  const seenNote = useRef(props.focusNote);
  const noteWanted = props.focusNote !== seenNote.current && !touch;
  useEffect(() => {
    seenNote.current = props.focusNote;
  }, [props.focusNote]);

  const sections = useSections();
  const statuses = useStatuses();
  const shares = useShares();

  if (!shown) return <Drawer open={false} />;
  const isSub = parent !== null;
  const project = projects.find((p) => p.id === shown.projectId) ?? null;
  const imported = shown.source && TRACKERS[shown.source.app] ? shown.source : null;
  const showSaved = saved !== null && saved.id === shown.id;
  const sectionRow =
    !isSub && sections.onMove
      ? {
          value: shown.sectionId ?? null,
          options: sections.sections.filter((s) => s.projectId === (shown.projectId ?? null)),
          onChange: (sectionId: string | null) => sections.onMove(shown.id, sectionId),
        }
      : undefined;
  const openSubs = subtasks.filter((s) => !s.done).length;
  const doneSubs = subtasks.length - openSubs;

  const submitForm = () => {
    if (d.creatingProject) {
      const name = d.newName.trim();
      if (name) {
        const id = props.onCreateProject(name, d.newColor);
        patch({ projectId: id, creatingProject: false, newName: "" });
      } else patch({ creatingProject: false });
    }
  };

  return (
    <Drawer open={todo !== null} onOpenChange={(open) => !open && props.onClose()}>
      <DrawerContent
        data-slot="sheet-content"
        data-size={touch ? "wide" : "default"}
        className="task-sheet"
        aria-describedby={undefined}
        onOpenAutoFocus={(event) => {
          if (touch || props.focusSubtask > 0 || noteWanted) event.preventDefault();
          if (noteWanted) requestAnimationFrame(() => noteRef.current?.focus());
        }}
        swipeBack={{ enabled: true, leaves: !isSub, onBack: () => (isSub && parent ? props.onOpen(parent.id) : props.onClose()) }}
      >
        <DrawerHeader
          variant={isSub || touch ? "navigation" : "contextual"}
          onBack={isSub && parent ? () => props.onOpen(parent.id) : touch ? props.onClose : undefined}
          backLabel={isSub && parent ? parent.title : "Back"}
          onDismiss={touch ? undefined : props.onClose}
          dismissLabel="Close task"
          context={
            <span className="sheet-context">
              <span className="sheet-dot" style={{ background: project ? projectColour(project.color) : "var(--muted-foreground)" }} />
              {project ? project.name : "No project"}
              {isSub && <span> · Sub-task</span>}
              {showSaved && (
                <span className="sheet-saved" role="status">
                  <CheckIcon aria-hidden="true" size={12} />
                  Saved
                </span>
              )}
            </span>
          }
        >
          <div className="sheet-title-row">
            <Checkbox
              className="sheet-done"
              checked={shown.done}
              data-status={todoStatus(shown)}
              aria-label={shown.done ? "Mark not done" : "Mark done"}
              onCheckedChange={() => props.onToggle(shown.id)}
            />
            <DrawerTitle className="sr-only">{shown.title || "Untitled"}</DrawerTitle>
            <Textarea
                className={clsx("sheet-title", shown.done && "is-done", shown.urgent && !shown.done && "is-urgent")}
                rows={1}
                value={d.title}
                placeholder="Untitled"
                aria-label="Title"
                readOnly={imported !== null}
                onChange={(event) => patch({ title: event.target.value.replace(/[\r\n]+/g, " ") })}
                onKeyDown={(event) => {
                  if (event.key === "Enter") {
                    event.preventDefault();
                    event.currentTarget.blur();
                  }
                }}
              />
            <DropdownMenu>
              <DropdownMenuTrigger asChild>
                <Button variant="ghost" size="icon-sm" aria-label="More">
                  <EllipsisIcon aria-hidden="true" />
                </Button>
              </DropdownMenuTrigger>
              <DropdownMenuContent align="end">
                <DropdownMenuItem onSelect={() => props.onToggle(shown.id)}>{shown.done ? "Reopen" : "Mark done"}</DropdownMenuItem>
                {shares.canShare?.(shown) && (
                  <DropdownMenuItem onSelect={() => shares.onShare?.(shown)}>{shares.isShared?.(shown) ? "Sharing…" : "Share…"}</DropdownMenuItem>
                )}
                <DropdownMenuSeparator />
                <DropdownMenuItem
                  variant="destructive"
                  onSelect={() => {
                    // Text still waiting to be written goes with the to-do.
                    if (typing.current) clearTimeout(typing.current);
                    typing.current = null;
                    drafted.current = { d, todo: null };
                    props.onDelete(shown.id);
                    props.onClose();
                  }}
                >
                  Delete
                </DropdownMenuItem>
              </DropdownMenuContent>
            </DropdownMenu>
          </div>
        </DrawerHeader>
        <DrawerBody className="sheet-body">
          {imported && (
            <p className="sheet-source">
              <button type="button" className="sheet-source-link" onClick={() => openLink(imported.url)}>
                {TRACKERS[imported.app]} {imported.key ?? ""}
              </button>{" "}
              {"Its title, description" + (imported.app === "asana" ? " and due date" : ", due date and priority") + " are kept as "}
              {TRACKERS[imported.app]}
              {" has them."}
            </p>
          )}
          <TodoForm
            draft={draft}
            projects={projects}
            onSubmit={submitForm}
            review
            status={statusPickOf(shown, statuses.customs)}
            onStatus={(pick) => props.onSetStatus(shown.id, pick)}
            section={sectionRow}
            rich
            noteRef={noteRef}
            afterNote={
              <AttachmentsSection
                todo={shown}
                files={files}
                onOpenFile={props.onOpenFile}
                onChange={(list) => {
                  onUpdate(shown.id, { attachments: list });
                  recordSave(shown.id);
                }}
              />
            }
            afterStatus={<LabelsRow todo={shown} labels={labels} picker={props.labelPicker(shown)} />}
          />
          {!isSub && (
            <section className="sheet-subtasks" aria-label="Sub-tasks">
              <div className="sheet-section-head">
                <h3>Sub-tasks</h3>
                {props.onBreakDown && openSubs === 0 && (
                  <Button size="xs" onClick={() => props.onBreakDown?.(shown)}>
                    Break it down
                  </Button>
                )}
                {subtasks.length > 0 && (
                  <span className={clsx("sheet-count", openSubs === 0 && "is-all")}>
                    {doneSubs} of {subtasks.length} done
                  </span>
                )}
              </div>
              <ul className="sheet-subtask-list">
                {subtasks.map((s) => (
                  <SubtaskRow key={s.id} todo={s} onToggle={() => props.onToggle(s.id)} onOpen={() => props.onOpen(s.id)} />
                ))}
              </ul>
              <div className="sheet-add-subtask">
                <input
                  ref={subtaskField}
                  className="sheet-subtask-input"
                  placeholder="Add a sub-task"
                  aria-label="Add a sub-task"
                  value={subtaskText}
                  onChange={(event) => setSubtaskText(event.target.value)}
                  onKeyDown={(event) => {
                    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
                    event.preventDefault();
                    const title = subtaskText.trim();
                    if (!title) return;
                    props.onAddSubtask(shown.id, title);
                    setSubtaskText("");
                  }}
                />
                {subtaskText !== "" && <CornerDownLeftIcon aria-hidden="true" size={14} className="sheet-return" />}
              </div>
            </section>
          )}
          <ActivitySection
            todo={shown}
            entries={todo ? props.entries : entriesRef.current}
            projects={projects}
            labels={labels}
            onComment={(text) => {
              props.onComment(shown.id, text);
              recordSave(shown.id);
            }}
            onDeleteComment={props.onDeleteComment}
            touch={touch}
          />
        </DrawerBody>
      </DrawerContent>
    </Drawer>
  );
}

export function SubtaskRow({ todo, onToggle, onOpen }: { todo: Todo; onToggle(): void; onOpen(): void }) {
  const due = !todo.done && todo.dueAt ? todo.dueAt : null;
  const tone = todo.urgent ? "is-urgent" : due ? "is-due" : undefined;
  return (
    <li className="sheet-subtask" data-todo-id={todo.id}>
      <Checkbox checked={todo.done} aria-label={todo.done ? `Mark ${todo.title} not done` : `Mark ${todo.title} done`} onCheckedChange={onToggle} />
      <button type="button" className={clsx("sheet-subtask-title", todo.done && "is-done", tone)} onClick={onOpen}>
        {todo.title}
      </button>
      {due && (
        <span className={clsx("sheet-subtask-due", tone)}>
          <ClockIcon aria-hidden="true" size={12} />
          {dueLabel(due)}
        </span>
      )}
    </li>
  );
}

export function LabelsRow({ todo, labels, picker }: { todo: Todo; labels: readonly Label[]; picker: ReactNode }) {
  const mine = labels.filter((l) => (todo.labels ?? []).includes(l.id));
  return (
    <div className="todo-form-row sheet-labels">
      <span className="todo-form-label">Labels</span>
      <div className="sheet-label-chips">
        {mine.map((l) => (
          <LabelChip key={l.id} label={l} />
        ))}
        <Popover>
          <PopoverTrigger asChild>
            <button type="button" className="sheet-add-label" aria-label={mine.length > 0 ? "Change labels" : "Add a label"}>
              {mine.length > 0 ? "+" : "Add"}
            </button>
          </PopoverTrigger>
          <PopoverContent align="end" style={{ width: 256 }}>
            {picker}
          </PopoverContent>
        </Popover>
      </div>
    </div>
  );
}

export function ActivityLine({ text, who, time }: { text: string; who?: string; time: string }) {
  return (
    <li className="sheet-activity-line">
      <span>{text}</span>
      {who && <span className="sheet-who"> {who}</span>}
      <time dateTime={time} title={formatFullStamp(time)}>
        {" · "}
        {timeAgo(time)}
      </time>
    </li>
  );
}

export function ActivitySection({
  todo,
  entries,
  projects,
  labels,
  onComment,
  onDeleteComment,
  touch,
}: {
  todo: Todo;
  entries: readonly ActivityEntry[];
  projects: readonly Project[];
  labels: readonly Label[];
  onComment(text: string): void;
  onDeleteComment(entryId: string): void;
  touch?: boolean;
}) {
  const shares = useShares();
  const [text, setText] = useState("");
  const names = {
    date: (iso: string) => formatFullStamp(iso) || undefined,
    project: (id: string) => projects.find((p) => p.id === id)?.name,
    label: (id: string) => labels.find((l) => l.id === id)?.name,
  };
  const whoOf = (entry: ActivityEntry, comment: boolean) =>
    (entry.by ? shares.who?.(entry.by) : undefined) ?? viaLabel(entry.via) ?? (comment ? "You" : undefined);
  const post = () => {
    if (text.trim() === "") return;
    onComment(text);
    setText("");
  };
  return (
    <section className="sheet-activity" aria-label="Activity">
      <h3>Activity</h3>
      <ol className="sheet-activity-list">
        {todo.createdAt && <ActivityLine text="Created" time={todo.createdAt} />}
        {entries.map((entry) => {
          if (entry.kind === "comment") {
            return (
              <li key={entry.id} className="sheet-comment">
                <div className="sheet-bubble">
                  <p>{entry.text}</p>
                  <Button variant="ghost" size="icon-xs" aria-label="Delete comment" onClick={() => onDeleteComment(entry.id)}>
                    <XIcon aria-hidden="true" />
                  </Button>
                </div>
                <span className="sheet-comment-meta">
                  {whoOf(entry, true)} ·{" "}
                  <time dateTime={entry.at} title={formatFullStamp(entry.at)}>
                    {timeAgo(entry.at)}
                  </time>
                </span>
              </li>
            );
          }
          const line = activityText(entry, names);
          if (!line) return null;
          return <ActivityLine key={entry.id} text={line} who={whoOf(entry, false)} time={entry.at} />;
        })}
        {todo.done && todo.completedAt && <ActivityLine text="Finished" time={todo.completedAt} />}
      </ol>
      <div className="sheet-comment-box">
        <Textarea
          rows={2}
          value={text}
          placeholder="Add a comment"
          aria-label="Add a comment"
          className="sheet-comment-field"
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
              event.preventDefault();
              post();
            }
          }}
        />
        <Button variant="ghost" size="sm" disabled={text.trim() === ""} onClick={post}>
          Comment
          {!touch && <kbd className="sheet-hint">Ctrl↵</kbd>}
        </Button>
      </div>
    </section>
  );
}
