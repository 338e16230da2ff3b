// The main window's page: the store, the window's state and everything drawn from them.

import { useMemo } from "react";
import { useTodoList, type TodoListApi } from "../../lib/use-todo-list";
import { AddField } from "../composer/add-field";
import { MainList } from "../list/main-list";
import { simpleRows } from "../list/simple-rows";
import { useExpandedRows } from "../list/use-expanded-rows";
import { TooltipProvider } from "../kit/tooltip";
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
  exposeToAutomation(root);
  if (!root.loaded) return <div data-slot="app-shell" data-page="main" data-state="loading" />;
  const { contexts } = root;
  return (
    <StatusesContext.Provider value={contexts.statuses}>
      <ShareContext.Provider value={contexts.shares}>
        <SectionsContext.Provider value={contexts.sections}>
          <TooltipProvider>
            <div data-slot="app-shell" data-page="main" data-state="ready">
              <ListArea root={root} />
              <ConfirmDialog request={root.state.confirm} onClose={root.ops.closeConfirm} />
            </div>
          </TooltipProvider>
        </SectionsContext.Provider>
      </ShareContext.Provider>
    </StatusesContext.Provider>
  );
}

function ListArea({ root }: { root: Root }) {
  const { state, ops, todos } = root;
  const expanded = useExpandedRows();
  const rows = useMemo(() => simpleRows(todos, state.view, expanded.isExpanded), [todos, state.view, expanded.isExpanded]);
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
      <AddField projectId={state.composerProject} focusCount={state.focus.composer} onAdd={(fields) => ops.submitComposer(fields)} />
      <MainList
        root={root}
        rows={rows}
        groups={[]}
        facts={{
          query: state.searchOpen ? state.query : null,
          view: state.view,
          viewName: state.viewName,
          anyLiveTodo: todos.length > 0,
          projectHasDone,
        }}
        isExpanded={expanded.isExpanded}
        onToggleExpanded={expanded.toggle}
      />
    </section>
  );
}
