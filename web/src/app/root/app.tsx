// The main window's page: the store, the window's state and everything drawn from them.

import { useMemo } from "react";
import { useTodoList, type TodoListApi } from "../../lib/use-todo-list";
import { AddField } from "../composer/add-field";
import { ListEmpty } from "../list/list-empty";
import { OpenList } from "../list/open-list";
import { TooltipProvider } from "../kit/tooltip";
import { exposeToAutomation } from "./automation";
import { ConfirmDialog } from "./confirm-dialog";
import { SectionsContext, ShareContext, StatusesContext } from "./contexts";
import { useRoot, type Root } from "./use-root";
import { UNFILED, isProjectView } from "./view";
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
  const { state, ops, todos, completion } = root;
  const open = useMemo(
    () =>
      todos
        .filter((todo) => !todo.done && !todo.parentId)
        .filter((todo) =>
          isProjectView(state.view) ? todo.projectId === state.view : state.view === UNFILED ? !todo.projectId : true,
        )
        .sort((a, b) => a.order - b.order),
    [todos, state.view],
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
      <AddField projectId={state.composerProject} focusCount={state.focus.composer} onAdd={(fields) => ops.submitComposer(fields)} />
      {open.length > 0 ? (
        <OpenList todos={open} completing={completion.completing} onDone={(todo) => ops.changeStatus(todo, "done")} />
      ) : (
        <ListEmpty
          facts={{
            query: state.searchOpen ? state.query : null,
            view: state.view,
            viewName: state.viewName,
            anyLiveTodo: todos.length > 0,
            projectHasDone,
          }}
          onNewTodo={ops.newTodo}
          onClearSearch={() => {
            ops.setSearchOpen(false);
            ops.setQuery("");
          }}
          onLoadSample={ops.loadSample}
        />
      )}
    </section>
  );
}
