// The main window's page: the store, the window's state and everything drawn from them.

import { useEffect, useMemo } from "react";
import { useTodoList, type TodoListApi } from "../../lib/use-todo-list";
import { Composer } from "../composer/composer";
import { MainList } from "../list/main-list";
import { useExpandedRows } from "../list/use-expanded-rows";
import { TooltipProvider } from "../kit/tooltip";
import { useCompactWindow } from "../density/use-compact-window";
import { useDensity } from "../density/use-density";
import { StatusesDialog } from "../header/statuses-dialog";
import { useListSettings, type ListSettings } from "../header/use-list-settings";
import { NotificationsOffBanner } from "../../reminders/notifications-off-banner";
import { buildOpenList, warmSearchTexts } from "../list/open-list-builder";
import { MainActivityLayout } from "../activity/main-activity-layout";
import { useMainActivity } from "../activity/use-main-activity";
import { AddSectionField } from "../board/add-section-field";
import { showsBoard } from "../board/board-columns";
import { MainBoard } from "../board/main-board";
import { ShortcutsDialog } from "../keyboard/shortcuts-dialog";
import { useMainKeyboard } from "../keyboard/use-main-keyboard";
import { ReviewLinkDialog } from "../review/review-link-dialog";
import { MainTaskSheet } from "../sheet/main-task-sheet";
import type { CompactWindowApi } from "../density/use-compact-window";
import { MainFrame } from "../sidebar/main-frame";
import { exposeToAutomation } from "./automation";
import { ConfirmDialog } from "./confirm-dialog";
import { ConnectionsDialog } from "../../trackers/connections-dialog";
import { openImportedCount } from "../../trackers/use-connections";
import { StatusPill } from "./status-pill";
import { SectionsContext, ShareContext, StatusesContext } from "./contexts";
import { useRoot, type Root } from "./use-root";
import { whileShut } from "../kit/while-shut";
import { isProjectView } from "./view";
import "./root.css";

// Shut, these are not drawn again with the window's every change.
const ShutStatusesDialog = whileShut(StatusesDialog, (p) => !p.open);
const ShutTaskSheet = whileShut(MainTaskSheet, (p) => !p.root.state.sheetTodo);
const ShutReviewLinkDialog = whileShut(ReviewLinkDialog, (p) => !p.todo);
const ShutShortcutsDialog = whileShut(ShortcutsDialog, (p) => !p.open);
const ShutStatusPill = whileShut(StatusPill, (p) => !p.text);
const ShutConnectionsDialog = whileShut(ConnectionsDialog, (p) => !p.open);
const ShutConfirmDialog = whileShut(ConfirmDialog, (p) => !p.request);

export function App() {
  return <AppRoot store={useTodoList()} />;
}

export function AppRoot({ store, search }: { store: TodoListApi; search?: string }) {
  const root = useRoot(store, search);
  const density = useDensity();
  const compact = useCompactWindow(density);
  const list = useListSettings();
  exposeToAutomation(root);
  if (!root.loaded) return <div ref={density.hostRef} data-slot="app-shell" data-page="main" data-state="loading" />;
  const { contexts } = root;
  return (
    <StatusesContext.Provider value={contexts.statuses}>
      <ShareContext.Provider value={contexts.shares}>
        <SectionsContext.Provider value={contexts.sections}>
          <TooltipProvider>
            <div ref={density.hostRef} data-slot="app-shell" data-page="main" data-state="ready">
              <MainFrame root={root} store={store} density={density} compact={compact} list={list}>
                <ListArea root={root} list={list} store={store} compact={compact} search={search} />
              </MainFrame>
              <ShutStatusesDialog
                open={root.state.dialogs.statuses}
                onOpenChange={(open) => root.ops.openDialog("statuses", open)}
                statuses={root.statuses}
                onAdd={store.addStatus}
                onUpdate={store.updateStatus}
                onDelete={store.deleteStatus}
              />
              <ShutTaskSheet root={root} store={store} />
              <ShutReviewLinkDialog
                todo={root.todos.find((t) => t.id === root.state.reviewTodo) ?? null}
                onSubmit={root.ops.submitReview}
                onClose={() => root.ops.setReviewTodo(null)}
              />
              <ShutShortcutsDialog open={root.state.dialogs.shortcuts} onOpenChange={(open) => root.ops.openDialog("shortcuts", open)} />
              <ShutStatusPill text={root.state.notice} onDone={() => root.ops.setNotice(null)} />
              <ShutConnectionsDialog
                open={root.state.dialogs.connections}
                onOpenChange={(open) => root.ops.openDialog("connections", open)}
                connections={root.connections.list}
                countOf={(app) => openImportedCount(root.todos, app)}
              />
              <ShutConfirmDialog request={root.state.confirm} onClose={root.ops.closeConfirm} />
            </div>
          </TooltipProvider>
        </SectionsContext.Provider>
      </ShareContext.Provider>
    </StatusesContext.Provider>
  );
}

function ListArea({
  root,
  list,
  store,
  compact,
  search,
}: {
  root: Root;
  list: ListSettings;
  store: TodoListApi;
  compact: CompactWindowApi;
  search?: string;
}) {
  const { state, ops, todos } = root;
  const expanded = useExpandedRows();
  const query = state.searchOpen ? state.query : "";
  const activity = useMainActivity(root);
  const mode = root.activityLayout.mode;
  // Tabs exist only in the tabs layout; elsewhere the list is in the user's own order.
  const tab = mode === "tabs" ? state.tab : null;
  const built = useMemo(
    () =>
      buildOpenList({
        todos,
        projects: root.projects,
        labels: root.labels,
        sections: root.sections,
        statuses: root.statuses,
        view: state.view,
        tab,
        query,
        sort: tab === "todo" ? list.sort : "manual",
        group: tab === "todo" ? list.group : "none",
        isExpanded: expanded.isExpanded,
        added: activity.ghostTodos,
        locale: typeof navigator === "undefined" ? undefined : navigator.language,
      }),
    [todos, root.projects, root.labels, root.sections, root.statuses, state.view, tab, query, list.sort, list.group, expanded.isExpanded, activity.ghostTodos],
  );
  const { labels, projects } = root;
  useEffect(() => warmSearchTexts(todos, labels, projects), [todos, labels, projects]);
  useMainKeyboard({
    root,
    compact,
    rows: built.rows,
    lockOrder: built.lockOrder,
    isExpanded: expanded.isExpanded,
    toggleExpanded: expanded.toggle,
    search,
  });
  const board = showsBoard(state.listFace, mode, tab, query);
  const addSection = isProjectView(state.view) && mode === "tabs" && tab === "todo" && query.trim() === "" && !board;
  const projectHasDone = isProjectView(state.view) && todos.some((todo) => todo.done && todo.projectId === state.view);
  return (
    <MainActivityLayout root={root} list={list} activity={activity}>
    <section
      ref={(el) => {
        root.scrollArea.current = el;
      }}
      key={state.view}
      className="root-list-area scroll-thin velmo-list-in"
      aria-label="To-dos"
    >
      {root.reminders.notificationsOff ? <NotificationsOffBanner /> : null}
      <Composer
        open={state.composerOpen}
        focusKey={state.focus.composer}
        projects={root.projects}
        defaultProjectId={state.composerProject}
        onClose={() => ops.setComposerOpen(false)}
        onSubmit={(fields, open) => ops.submitComposer(fields, open)}
        onCreateProject={store.addProject}
      />
      {board ? <MainBoard root={root} sort={list.sort} /> : null}
      {board ? null : <MainList
        root={root}
        rows={built.rows}
        groups={built.groups}
        lockOrder={built.lockOrder}
        facts={{
          query: state.searchOpen ? state.query : null,
          view: state.view,
          viewName: state.viewName,
          anyLiveTodo: todos.length > 0,
          projectHasDone,
          tab: tab ?? "todo",
          touch: typeof document !== "undefined" && document.documentElement.hasAttribute("data-touch"),
        }}
        isExpanded={expanded.isExpanded}
        onToggleExpanded={expanded.toggle}
        ghosts={activity.ghosts}
      />}
      {addSection ? (
        <AddSectionField
          onAdd={(name) => {
            const added = store.addSection(state.view, name);
            // A new section shows only while the list is not grouped otherwise.
            if (added && list.group !== "none") list.setGroup("none");
            return added;
          }}
        />
      ) : null}
    </section>
    </MainActivityLayout>
  );
}

