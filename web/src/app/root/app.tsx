// The main window's page: the store, the window's state and everything drawn from them.

import { useMemo } from "react";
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
import { buildOpenList } from "../list/open-list-builder";
import { MainFrame } from "../sidebar/main-frame";
import { exposeToAutomation } from "./automation";
import { ConfirmDialog } from "./confirm-dialog";
import { SectionsContext, ShareContext, StatusesContext } from "./contexts";
import { useRoot, type Root } from "./use-root";
import { isProjectView } from "./view";
import "./root.css";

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
                <ListArea root={root} list={list} store={store} />
              </MainFrame>
              <StatusesDialog
                open={root.state.dialogs.statuses}
                onOpenChange={(open) => root.ops.openDialog("statuses", open)}
                statuses={root.statuses}
                onAdd={store.addStatus}
                onUpdate={store.updateStatus}
                onDelete={store.deleteStatus}
              />
              <ConfirmDialog request={root.state.confirm} onClose={root.ops.closeConfirm} />
            </div>
          </TooltipProvider>
        </SectionsContext.Provider>
      </ShareContext.Provider>
    </StatusesContext.Provider>
  );
}

function ListArea({ root, list, store }: { root: Root; list: ListSettings; store: TodoListApi }) {
  const { state, ops, todos } = root;
  const expanded = useExpandedRows();
  const query = state.searchOpen ? state.query : "";
  const built = useMemo(
    () =>
      buildOpenList({
        todos,
        projects: root.projects,
        labels: root.labels,
        sections: root.sections,
        statuses: root.statuses,
        view: state.view,
        tab: state.tab,
        query,
        sort: list.sort,
        group: list.group,
        isExpanded: expanded.isExpanded,
        locale: typeof navigator === "undefined" ? undefined : navigator.language,
      }),
    [todos, root.projects, root.labels, root.sections, root.statuses, state.view, state.tab, query, list.sort, list.group, expanded.isExpanded],
  );
  const projectHasDone = isProjectView(state.view) && todos.some((todo) => todo.done && todo.projectId === state.view);
  return (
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
      <MainList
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
          tab: state.tab,
          touch: typeof document !== "undefined" && document.documentElement.hasAttribute("data-touch"),
        }}
        isExpanded={expanded.isExpanded}
        onToggleExpanded={expanded.toggle}
      />
    </section>
  );
}
