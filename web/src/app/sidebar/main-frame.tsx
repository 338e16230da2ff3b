// The main window's frame around the list area: the sidebar with its counts and quick panel,
// the header, and the tab bar with the sort and group controls. Fed from the root.

import { useEffect, useMemo, useRef, useSyncExternalStore, type ReactNode } from "react";
import { projectProgress } from "../../lib/todo-tree";
import type { TodoListApi } from "../../lib/use-todo-list";
import type { CompactWindowApi } from "../density/use-compact-window";
import type { DensityApi } from "../density/use-density";
import { ListControls } from "../header/list-controls";
import { ListHeader } from "../header/list-header";
import { ListTabs } from "../header/list-tabs";
import type { ListSettings } from "../header/use-list-settings";
import { viewCounts } from "../list/open-list-builder";
import { withViewTransition } from "../../lib/look/view-transition";
import type { Root } from "../root/use-root";
import { ALL } from "../root/view";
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

export interface MainFrameProps {
  root: Root;
  store: TodoListApi;
  density: DensityApi;
  compact: CompactWindowApi;
  list: ListSettings;
  children: ReactNode;
}

export function MainFrame({ root, store, density, compact, list, children }: MainFrameProps) {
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
  const narrow = useSyncExternalStore(subscribeNarrow, narrowNow, () => false);
  const searchRef = useRef<HTMLInputElement | null>(null);

  const setQuery = (query: string) => {
    ops.setQuery(query);
    ops.setSearchOpen(query !== "");
  };
  const closeSearch = () => {
    ops.setSearchOpen(false);
    ops.setQuery("");
  };

  // Ctrl+F: the sidebar's field when it shows, else the header's.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.repeat || event.altKey || event.shiftKey) return;
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== "f") return;
      event.preventDefault();
      const field = searchRef.current;
      if (field?.isConnected && field.closest("[data-slot='sidebar-search']")) field.focus();
      else ops.setSearchOpen(true);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [ops]);

  return (
    <AppSidebar
      view={state.view}
      onViewChange={ops.chooseView}
      allCount={counts.all}
      unfiledCount={counts.unfiled}
      projects={entries}
      onReorderProjects={(ids) => store.reorderProjects(ids)}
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
      <div className="list-bar">
        <ListTabs tab={state.tab} onTabChange={(tab) => withViewTransition(() => ops.setTab(tab))} />
        {state.tab === "todo" ? (
          <ListControls
            sort={list.sort}
            group={list.group}
            onSort={list.setSort}
            onGroup={list.setGroup}
            projectGrouping={state.view === ALL}
            narrow={narrow}
          />
        ) : null}
      </div>
      {children}
    </AppSidebar>
  );
}
