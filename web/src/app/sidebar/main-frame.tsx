// The main window's frame around the list area: the sidebar with its counts and quick panel,
// and the header. Fed from the root.

import { useMemo, useRef, useSyncExternalStore, type ReactNode } from "react";
import { projectProgress } from "../../lib/todo-tree";
import type { TodoListApi } from "../../lib/use-todo-list";
import type { CompactWindowApi } from "../density/use-compact-window";
import type { DensityApi } from "../density/use-density";
import { ListHeader } from "../header/list-header";
import type { ListSettings } from "../header/use-list-settings";
import { viewCounts } from "../list/open-list-builder";
import type { Root } from "../root/use-root";
import { AppSidebar, type SidebarProject } from "./app-sidebar";

const NARROW_BAR = "(max-width: 559.98px)";

function subscribeNarrow(onChange: () => void) {
  const list = typeof window.matchMedia === "function" ? window.matchMedia(NARROW_BAR) : null;
  list?.addEventListener("change", onChange);
  return () => list?.removeEventListener("change", onChange);
}

function narrowNow() {
  return typeof window.matchMedia === "function" ? window.matchMedia(NARROW_BAR).matches : window.innerWidth < 560;
}

/** Below 560 px the list bar's controls fold into one menu. */
export function useNarrowBar(): boolean {
  return useSyncExternalStore(subscribeNarrow, narrowNow, () => false);
}

export interface MainFrameProps {
  root: Root;
  store: TodoListApi;
  density: DensityApi;
  compact: CompactWindowApi;
  list: ListSettings;
  children: ReactNode;
}

export function MainFrame({ root, store, density, compact, children }: MainFrameProps) {
  const { state, ops, todos, projects } = root;
  const counts = useMemo(() => viewCounts(todos), [todos]);
  const sharedIds = useMemo(
    () => new Set((root.displayed?.shares ?? []).filter((s) => s.kind === "project" && !s.deleted).map((s) => s.targetId)),
    [root.displayed],
  );
  const entries = useMemo<SidebarProject[]>(
    () =>
      projects.map((project) => ({
        project,
        open: counts.open.get(project.id) ?? 0,
        progress: counts.progress.get(project.id) ?? { done: 0, total: 0 },
        shared: sharedIds.has(project.id),
      })),
    [projects, counts, sharedIds],
  );
  const project = projects.find((p) => p.id === state.view) ?? null;
  const searchRef = useRef<HTMLInputElement | null>(null);

  const setQuery = (query: string) => {
    ops.setQuery(query);
    ops.setSearchOpen(query !== "");
  };
  const closeSearch = () => {
    ops.setSearchOpen(false);
    ops.setQuery("");
  };

  return (
    <AppSidebar
      view={state.view}
      onViewChange={ops.chooseView}
      allCount={counts.all}
      unfiledCount={counts.unfiled}
      projects={entries}
      onReorderProjects={store.reorderProjects}
      onNewProject={ops.newProject}
      query={state.query}
      onQueryChange={setQuery}
      searchPlaceholder={project ? `Search ${project.name}` : "Search"}
      searchRef={searchRef}
      menu={{
        theme: root.theme,
        compact: density.density === "compact",
        densityMode: density.mode,
        onToggleTheme: ops.toggleTheme,
        onDensity: (mode) => void compact.changeMode(mode),
        version: state.version,
        canLoadSample: todos.length === 0,
        onLoadSample: ops.loadSample,
        onClearAll: ops.askClearEverything,
        onShowConnections: root.connections.available ? () => ops.openDialog("connections", true) : undefined,
        activityMode: root.activityLayout.mode,
        onActivityMode: root.activityLayout.setMode,
        onShowShortcuts: () => ops.openDialog("shortcuts", true),
      }}
    >
      <ListHeader
        view={state.view}
        project={project}
        progress={project ? projectProgress(todos, project.id) : { done: 0, total: 0 }}
        searchOpen={state.searchOpen}
        query={state.query}
        onQueryChange={(q) => ops.setQuery(q)}
        onOpenSearch={() => ops.setSearchOpen(true)}
        onCloseSearch={closeSearch}
        renameNonce={state.focus.rename}
        onRename={(name) => project && store.updateProject(project.id, { name })}
        onDescribe={(description) => project && store.updateProject(project.id, { description })}
        onRecolor={(color) => project && store.updateProject(project.id, { color })}
        onDelete={() => project && ops.askDeleteProject(project)}
        shared={project ? sharedIds.has(project.id) : false}
        onAdd={ops.newTodo}
        hideAdd={state.composerOpen}
        searchRef={searchRef}
      />
      {children}
    </AppSidebar>
  );
}
