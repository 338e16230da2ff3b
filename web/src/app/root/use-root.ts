// The main window's state, the operations it hands down and the effects it runs. Every change of
// the list goes through a store operation; this file only decides which one and when.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTheme } from "../../lib/look/useTheme";
import { withViewTransition } from "../../lib/look/view-transition";
import { getVersion } from "../../lib/shell/app-info";
import { inShell } from "../../lib/shell/bridge";
import { updateTrayBadge } from "../../lib/tray-badge";
import { findTodo, isLive } from "../../lib/todo-tree";
import { liveLabelIds, liveLabels, liveSections, toggleId } from "../../lib/todo-labels";
import { projectPalette, type Project, type Todo, type TodoList } from "../../lib/todo-list";
import { liveStatuses, priorityPatch, statusPickOf, type PriorityChoice } from "../../lib/todo-status";
import type { TodoListApi } from "../../lib/use-todo-list";
import { useSameItems } from "../../lib/use-same-items";
import { useCompletionDelay } from "../list/use-completion-delay";
import { useConnections } from "../../trackers/use-connections";
import { loadDescription } from "../editor/load-description";
import { whenQuiet } from "../../lib/when-quiet";
import { warmDateParser } from "../when/natural-date";
import { useActivityLayout } from "../activity/activity-mode";
import { useReminderResponses, type ReminderActs } from "../../reminders/use-reminder-responses";
import { useReminderSync } from "../../reminders/use-reminder-sync";
import type { SectionsValue, ShareValue, StatusesValue } from "./contexts";
import { marksOnboarded, showsOnboarding } from "./first-run";
import { useProfile } from "./profile";
import { NO_SAY_IT, NO_SHARES, NO_UPDATE, SYNC_OFF, type ReminderState } from "./services";
import { readLastProject, readListFace, readShowActivity, writeLastProject, writeListFace, writeShowActivity, type ListFace } from "./settings";
import { shareValue } from "./share-value";
import { clearActivityTexts, clearEverythingTexts, deleteProjectTexts, type ConfirmRequest } from "./texts";
import { useDataFolder } from "./use-data-folder";
import { useLaunchAtLogin } from "./use-launch-at-login";
import { ALL, clearableCount, composerDefaultProject, liveView, newProjectColour, viewName, type ViewId } from "./view";

/** How long after start the note editor's code is fetched. */
export const EDITOR_WARM_MS = 1200;
/** How long no key, click or wheel has come before the editor is loaded. */
export const EDITOR_WARM_QUIET_MS = 700;

export type Tab = "todo" | "backlog" | "review";
export type RowPicker = { id: string; kind: "status" | "priority" | "labels" } | null;
export type DialogName = "shortcuts" | "sync" | "settings" | "connections" | "agents" | "account" | "statuses" | "onboarding";
export type FocusName = "composer" | "rename" | "subtask" | "note";

export interface ComposerFields extends Partial<Todo> {
  title: string;
}

const NO_DIALOGS: Record<DialogName, boolean> = {
  shortcuts: false,
  sync: false,
  settings: false,
  connections: false,
  agents: false,
  account: false,
  statuses: false,
  onboarding: false,
};

function addressHas(search: string, name: string): boolean {
  try {
    return new URLSearchParams(search).has(name);
  } catch {
    return false;
  }
}

function liveTodosOf(doc: TodoList | null): Todo[] {
  return doc ? doc.todos.filter((todo) => isLive(todo)) : [];
}

function liveProjectsOf(doc: TodoList | null): Project[] {
  return doc ? doc.projects.filter((project) => isLive(project)).sort((a, b) => a.order - b.order) : [];
}

export function useRoot(store: TodoListApi, search: string = typeof location === "undefined" ? "" : location.search) {
  // The hooks run in this order; the ones of services not in this build are their "nothing there".
  const [theme, toggleThemeNow] = useTheme();
  const updates = NO_UPDATE;
  const launchAtLogin = useLaunchAtLogin();
  const latest = useRef(store.data);
  latest.current = store.data;
  const isDoneNow = useCallback((id: string) => {
    const todo = latest.current ? findTodo(latest.current.todos, id) : undefined;
    return todo ? todo.done : undefined;
  }, []);
  const activityLayout = useActivityLayout(search);
  const completion = useCompletionDelay(store.toggleDone, undefined, isDoneNow);
  const { profile, update: updateProfile } = useProfile();
  const sayIt = NO_SAY_IT;

  // A Say it proposal under review would be shown instead of the stored list.
  const stored = store.data;
  const displayed = stored;
  const loaded = stored !== null;
  const todos = useMemo(() => liveTodosOf(displayed), [displayed]);
  const projects = useSameItems(useMemo(() => liveProjectsOf(displayed), [displayed]));
  const labels = useSameItems(useMemo(() => (displayed ? liveLabels(displayed) : []), [displayed]));
  const statuses = useMemo(() => (displayed ? liveStatuses(displayed) : []), [displayed]);
  const sections = useMemo(() => (displayed ? liveSections(displayed) : []), [displayed]);
  // The trackers, Linear, Asana and Jira, after Say it and before the reminders.
  const announce = useCallback((text: string) => setNotice(text), []);
  const connections = useConnections(store.data, store.transform, announce);
  // The reminder sync, then the responses, in the root's order (after Say it, before the badge).
  const notificationsOff = useReminderSync(todos, projects, loaded);
  const reminderActs = useMemo<ReminderActs>(
    () => ({
      finish: (id) => store.toggleDone(id),
      move: (id, dueAt) => store.updateTodo(id, { dueAt }),
      open: (id) => setSheetTodo(id),
    }),
    [store],
  );
  useReminderResponses(loaded, todos, reminderActs);
  const reminders = useMemo<ReminderState>(() => ({ notificationsOff }), [notificationsOff]);
  updateTrayBadge(todos);
  const sync = SYNC_OFF;
  const shares = NO_SHARES;
  const files = null;

  // ---- view and panel state ----
  const [view, setView] = useState<ViewId>(ALL);
  const [searchOpen, setSearchOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [selection, setSelection] = useState<string | null>(null);
  const [sheetTodo, setSheetTodo] = useState<string | null>(null);
  const [composerOpen, setComposerOpen] = useState(false);
  const [tab, setTab] = useState<Tab>("todo");
  const [rowPicker, setRowPicker] = useState<RowPicker>(null);
  const [reviewTodo, setReviewTodo] = useState<string | null>(null);
  const [confirm, setConfirm] = useState<ConfirmRequest | null>(null);
  const [dialogs, setDialogs] = useState<Record<DialogName, boolean>>(() => ({
    ...NO_DIALOGS,
    account: addressHas(search, "account"),
  }));
  const [activityOpen, setActivityOpen] = useState(readShowActivity);
  const [lastProject, setLastProject] = useState<string | null>(readLastProject);
  const [listFace, setListFaceState] = useState<ListFace>(readListFace);
  const [version, setVersion] = useState<string | null>(null);
  const [pendingSayIt, setPendingSayIt] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [focus, setFocus] = useState<Record<FocusName, number>>({ composer: 0, rename: 0, subtask: 0, note: 0 });
  const bump = useCallback((name: FocusName) => setFocus((f) => ({ ...f, [name]: f[name] + 1 })), []);
  const openDialog = useCallback((name: DialogName, open: boolean) => setDialogs((d) => ({ ...d, [name]: open })), []);
  const scrollArea = useRef<HTMLElement | null>(null);

  const shownView = liveView(view, projects);
  const askedForOnboarding = addressHas(search, "onboarding");

  // ---- contexts ----
  const statusesValue = useMemo<StatusesValue>(
    () => ({ customs: statuses, onEdit: () => openDialog("statuses", true) }),
    [statuses, openDialog],
  );
  const shareContext = useMemo<ShareValue>(() => shareValue(displayed, shares.share), [displayed, shares.share]);
  const sectionsValue = useMemo<SectionsValue>(
    () => ({ sections, onMove: (todoId, sectionId) => store.updateTodo(todoId, { sectionId }) }),
    [sections, store],
  );

  // ---- operations ----
  const ops = useMemo(() => {
    const todoById = (id: string) => (latest.current ? findTodo(latest.current.todos, id) : undefined);
    return {
      chooseView(next: ViewId) {
        withViewTransition(() => {
          setView(next);
          setSearchOpen(false);
          setQuery("");
        });
      },
      toggleTheme() {
        withViewTransition(toggleThemeNow, "theme");
      },
      newTodo() {
        sayIt.close();
        setSelection(null);
        scrollArea.current?.scrollTo?.({ top: 0, behavior: "smooth" });
        setComposerOpen(true);
        bump("composer");
      },
      submitComposer(fields: ComposerFields, openAfter = false) {
        const remember = (projectId: string | null | undefined) => {
          const id = projectId ?? null;
          setLastProject(id);
          writeLastProject(id);
        };
        if (openAfter) {
          const id = store.addTodo(fields);
          remember(fields.projectId);
          setComposerOpen(false);
          setSheetTodo(id);
          bump("note");
          return id;
        }
        let id = "";
        withViewTransition(() => {
          id = store.addTodo(fields);
        });
        remember(fields.projectId);
        return id;
      },
      openTodo(id: string) {
        setSheetTodo(id);
      },
      addSubtaskFrom(id: string) {
        setSheetTodo(id);
        bump("subtask");
      },
      addSubtaskIn(parent: Todo, title: string) {
        withViewTransition(() => {
          store.addTodo({ title, parentId: parent.id, projectId: parent.projectId, urgent: false, dueAt: null, repeat: null, note: null });
        });
      },
      changeStatus(todo: Todo, pick: string) {
        if (pick === statusPickOf(todo, statuses)) return;
        if (pick === "done" && !todo.done) return completion.toggle(todo.id);
        if (pick === "in_review") return setReviewTodo(todo.id);
        withViewTransition(() => store.setStatus(todo.id, pick));
      },
      submitReview(todo: Todo, url: string | null) {
        withViewTransition(() => store.setStatus(todo.id, "in_review", url));
        setReviewTodo(null);
      },
      changePriority(todo: Todo, choice: PriorityChoice) {
        const patch = priorityPatch(todo, choice);
        if (Object.keys(patch).length > 0) store.updateTodo(todo.id, patch);
      },
      toggleLabel(todo: Todo, labelId: string) {
        store.updateTodo(todo.id, { labels: toggleId(liveLabelIds(labels, todo.labels), labelId) });
      },
      createLabelFor(todo: Todo, name: string) {
        const labelId = store.addLabel(name);
        const current = todoById(todo.id) ?? todo;
        if (!(current.labels ?? []).includes(labelId)) {
          store.updateTodo(todo.id, { labels: [...liveLabelIds(labels, current.labels), labelId] });
        }
      },
      renameLabel(id: string, name: string) {
        store.updateLabel(id, { name });
      },
      recolorLabel(id: string, color: string) {
        store.updateLabel(id, { color });
      },
      deleteLabel(id: string) {
        store.deleteLabel(id);
      },
      pickLabels(todo: Todo) {
        setRowPicker({ id: todo.id, kind: "labels" });
      },
      deleteTodo(id: string) {
        withViewTransition(() => store.deleteTodo(id));
      },
      restore(ids: Iterable<string>) {
        withViewTransition(() => store.revert(ids));
      },
      forget(id: string) {
        store.forget(id);
      },
      reorderTodos(ids: readonly string[]) {
        withViewTransition(() => store.reorderTodos(ids));
      },
      renameSection(id: string, name: string) {
        store.renameSection(id, name);
      },
      deleteSection(id: string) {
        withViewTransition(() => store.deleteSection(id));
      },
      newProject() {
        const id = store.addProject("New project", newProjectColour(projects.length, projectPalette));
        setView(id);
        bump("rename");
        return id;
      },
      askDeleteProject(project: Project) {
        setConfirm({
          ...deleteProjectTexts(project.name),
          run: () => {
            store.deleteProject(project.id);
            setView(ALL);
          },
        });
      },
      askClearEverything() {
        setConfirm({ ...clearEverythingTexts, run: () => store.clearAll() });
      },
      askClearActivity() {
        setConfirm({ ...clearActivityTexts(clearableCount(todos)), run: () => store.clearCompleted() });
      },
      loadSample() {
        openDialog("settings", false);
        store.loadSample();
      },
      breakDown: sayIt.available
        ? (todo: Todo) => {
            setSheetTodo(null);
            setComposerOpen(false);
            sayIt.submit(`Break down “${todo.title}” into steps`);
          }
        : undefined,
      setListFace(face: ListFace) {
        setListFaceState(face);
        writeListFace(face);
      },
      setActivityOpen,
      setSelection,
      setSearchOpen,
      setQuery,
      setComposerOpen,
      setSheetTodo,
      setTab,
      setRowPicker,
      setReviewTodo,
      setNotice,
      setPendingSayIt,
      openDialog,
      closeConfirm: () => setConfirm(null),
    };
  }, [store, statuses, labels, projects.length, todos, completion, toggleThemeNow, bump, openDialog, sayIt]);

  // ---- effects ----
  // The note editor's code is fetched shortly after start, ahead of the first time it shows,
  // and the date parser takes its slow first run then rather than on a key. Loading the editor
  // holds the page for about a tenth of a second, so it waits for a pause in the input.
  useEffect(
    () =>
      whenQuiet(
        () => {
          loadDescription().catch((error: unknown) => console.error("[quorbel] The note editor did not load:", error));
          warmDateParser();
        },
        EDITOR_WARM_MS,
        EDITOR_WARM_QUIET_MS,
      ),
    [],
  );

  // Onboarded once the list is clearly in use (never while the address asks for the flow).
  useEffect(() => {
    if (
      marksOnboarded({ loaded, profile, askedInAddress: askedForOnboarding, liveTodos: todos.length, liveProjects: projects.length })
    ) {
      updateProfile({ onboarded: true });
    }
  }, [loaded, profile, askedForOnboarding, todos.length, projects.length, updateProfile]);

  useEffect(() => {
    if (pendingSayIt === null || !sayIt.available || !loaded) return;
    sayIt.submit(pendingSayIt);
    setPendingSayIt(null);
  }, [pendingSayIt, sayIt, loaded]);

  useEffect(() => {
    if (!inShell()) return;
    let live = true;
    getVersion().then(
      (v) => live && setVersion(v),
      () => live && setVersion(""),
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (shownView !== view) setView(shownView);
  }, [shownView, view]);

  const dataFolder = useDataFolder(stored);

  useEffect(() => writeShowActivity(activityOpen), [activityOpen]);

  useEffect(() => {
    if (!selection) return;
    const id = typeof CSS !== "undefined" && CSS.escape ? CSS.escape(selection) : selection.replace(/["\\]/g, "\\$&");
    const row = document.querySelector(`[data-todo-id="${id}"]`);
    row?.scrollIntoView?.({ block: "nearest" });
  }, [selection]);

  const onboarding = showsOnboarding({
    forced: dialogs.onboarding,
    inShell: inShell(),
    askedInAddress: askedForOnboarding,
    profile,
    liveTodos: todos.length,
    liveProjects: projects.length,
  });

  return {
    loaded,
    stored,
    displayed,
    theme,
    updates,
    launchAtLogin,
    completion,
    profile,
    updateProfile,
    sayIt,
    reminders,
    sync,
    files,
    todos,
    projects,
    labels,
    statuses,
    sections,
    activityLayout,
    connections,
    contexts: { statuses: statusesValue, shares: shareContext, sections: sectionsValue },
    state: {
      view: shownView,
      viewName: viewName(shownView, projects),
      searchOpen,
      query,
      selection,
      sheetTodo,
      composerOpen,
      composerProject: composerDefaultProject(shownView, lastProject, projects),
      tab,
      rowPicker,
      reviewTodo,
      confirm,
      dialogs,
      activityOpen,
      listFace,
      version,
      notice,
      focus,
      onboarding,
    },
    dataFolder,
    scrollArea,
    ops,
  };
}

export type Root = ReturnType<typeof useRoot>;
