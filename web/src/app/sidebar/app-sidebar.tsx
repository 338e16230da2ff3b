// The main window's frame: the sidebar with the views, the projects, the search field and the
// Settings button, and the content beside it. It changes nothing itself; it calls its handlers.

import { Inbox, ListTodo, PanelLeft, Plus, RefreshCw, Settings, Users } from "lucide-react";
import { memo, useCallback, useState, type CSSProperties, type ReactNode, type RefObject } from "react";
import type { Project } from "../../lib/todo-list";
import { projectColour } from "../../lib/todo-list";
import { Popover, PopoverContent, PopoverTrigger } from "../kit/popover";
import { Sidebar, SidebarInset, SidebarTrigger } from "../kit/sidebar";
import { SidebarProvider, useSidebar } from "../kit/sidebar-context";
import { SidebarMenu, SidebarMenuBadge, SidebarMenuButton, SidebarMenuItem } from "../kit/sidebar-menu";
import { useSidebarSwipe } from "../kit/use-sidebar-swipe";
import { SidebarContent, SidebarFooter, SidebarGroup, SidebarGroupAction, SidebarGroupLabel, SidebarHeader } from "../kit/sidebar-parts";
import { ALL, UNFILED, type ViewId } from "../root/view";
import { ProgressRing } from "./progress-ring";
import { QuickPanel, type QuickPanelProps } from "./quick-panel";
import { SidebarSearch } from "./sidebar-search";
import { useProjectDrag } from "./use-project-drag";
import { useSheetMode, useTouchLayout } from "./use-sheet-mode";
import { BrandTile, Wordmark } from "./wordmark";
import "./sidebar.css";

export const SIDEBAR_WIDTH = "222px";

export interface SidebarProject {
  project: Project;
  open: number;
  progress: { done: number; total: number };
  shared: boolean;
}

export type SyncRowState = "off" | "syncing" | "ok" | "error";

export const syncLabels: Record<SyncRowState, string> = { off: "Off", syncing: "Syncing", ok: "On", error: "Error" };

export interface AppSidebarProps {
  view: ViewId;
  onViewChange: (view: ViewId) => void;
  allCount: number;
  unfiledCount: number;
  projects: readonly SidebarProject[];
  onReorderProjects: (ids: string[]) => void;
  onNewProject: () => void;
  query: string;
  onQueryChange: (query: string) => void;
  searchPlaceholder: string;
  searchRef?: RefObject<HTMLInputElement | null>;
  /** Only inside the window shell, once sync exists. */
  sync?: { state: SyncRowState; onOpen: () => void };
  menu: Omit<QuickPanelProps, "onClose">;
  children: ReactNode;
}

export function AppSidebar(props: AppSidebarProps) {
  const sheetMode = useSheetMode();
  return (
    <SidebarProvider mobile={sheetMode} className="app-frame" style={{ "--sidebar-width": SIDEBAR_WIDTH } as CSSProperties}>
      <SidebarPanel {...props} sheetMode={sheetMode} />
      <SidebarInset className="app-main">{props.children}</SidebarInset>
    </SidebarProvider>
  );
}

function Count({ n }: { n: number }) {
  return n > 0 ? <SidebarMenuBadge>{n}</SidebarMenuBadge> : null;
}

function SidebarPanel(props: AppSidebarProps & { sheetMode: boolean }) {
  const { sheetMode, view } = props;
  const sidebar = useSidebar();
  const touch = useTouchLayout();
  // As a sheet the sidebar follows a horizontal swipe.
  useSidebarSwipe({ enabled: sheetMode, open: sidebar.openMobile, setOpen: sidebar.setOpenMobile });
  const [panelOpen, setPanelOpen] = useState(false);
  const collapsed = !sheetMode && sidebar.state === "collapsed";
  const { setOpenMobile } = sidebar;
  const { onViewChange } = props;
  const choose = useCallback(
    (next: ViewId) => {
      if (sheetMode) setOpenMobile(false);
      onViewChange(next);
    },
    [sheetMode, setOpenMobile, onViewChange],
  );

  const settingsOpensProfile = touch && props.menu.onShowProfile;

  return (
    <Sidebar collapsible="icon" className="app-sidebar" aria-label={sheetMode ? "Projects" : undefined}>
      <div className="traffic-strip" />
      <SidebarHeader className="sidebar-brand">
        {collapsed ? (
          <button type="button" className="sidebar-expand" aria-label="Expand sidebar" title="Expand sidebar" onClick={() => sidebar.setOpen(true)}>
            <BrandTile />
            <PanelLeft className="sidebar-expand-icon" aria-hidden="true" />
          </button>
        ) : (
          <>
            <BrandTile />
            <Wordmark />
            {sheetMode ? null : <SidebarTrigger className="sidebar-collapse" />}
          </>
        )}
      </SidebarHeader>
      {!collapsed && !sheetMode ? (
        <SidebarSearch
          query={props.query}
          onQueryChange={props.onQueryChange}
          placeholder={props.searchPlaceholder}
          inputRef={props.searchRef}
        />
      ) : null}
      <SidebarNav
        view={view}
        allCount={props.allCount}
        unfiledCount={props.unfiledCount}
        projects={props.projects}
        collapsed={collapsed}
        onChoose={choose}
        onNewProject={props.onNewProject}
        onReorderProjects={props.onReorderProjects}
      />
      <SidebarFooter>
        <SidebarMenu>
          {props.sync ? (
            <SidebarMenuItem>
              <SidebarMenuButton tooltip={`Sync — ${syncLabels[props.sync.state]}`} onClick={props.sync.onOpen}>
                <RefreshCw aria-hidden="true" data-spinning={props.sync.state === "syncing" ? "" : undefined} />
                <span>Sync</span>
              </SidebarMenuButton>
              <SidebarMenuBadge data-state={props.sync.state}>{syncLabels[props.sync.state]}</SidebarMenuBadge>
            </SidebarMenuItem>
          ) : null}
          <SidebarMenuItem>
            {settingsOpensProfile ? (
              <SidebarMenuButton
                onClick={() => {
                  if (sheetMode) sidebar.setOpenMobile(false);
                  props.menu.onShowProfile?.();
                }}
              >
                <Settings aria-hidden="true" />
                <span>Settings</span>
              </SidebarMenuButton>
            ) : (
              <Popover open={panelOpen} onOpenChange={setPanelOpen}>
                {/* The menu button lends its look to the trigger, so the trigger's own slot name stays off it. */}
                <SidebarMenuButton asChild title={collapsed ? "Settings" : undefined}>
                  <PopoverTrigger>
                    <Settings aria-hidden="true" />
                    <span>Settings</span>
                  </PopoverTrigger>
                </SidebarMenuButton>
                <PopoverContent
                  side="top"
                  align="start"
                  className="quick-panel-popover scroll-thin"
                  aria-label="Settings"
                  onOpenAutoFocus={(event) => {
                    // The panel itself takes the focus, not its first control.
                    event.preventDefault();
                    (event.currentTarget as HTMLElement).querySelector<HTMLElement>("[data-slot='quick-panel']")?.focus();
                  }}
                >
                  <QuickPanel {...props.menu} onClose={() => setPanelOpen(false)} />
                </PopoverContent>
              </Popover>
            )}
          </SidebarMenuItem>
        </SidebarMenu>
      </SidebarFooter>
    </Sidebar>
  );
}

interface SidebarNavProps {
  view: ViewId;
  allCount: number;
  unfiledCount: number;
  projects: readonly SidebarProject[];
  collapsed: boolean;
  onChoose(view: ViewId): void;
  onNewProject(): void;
  onReorderProjects(ids: string[]): void;
}

/** The views and the projects. Kept apart so that a change elsewhere in the window (a tab, the
 * search text, a panel) doesn't draw every entry again. */
const SidebarNav = memo(function SidebarNav({ view, allCount, unfiledCount, projects, collapsed, onChoose, onNewProject, onReorderProjects }: SidebarNavProps) {
  const ids = projects.map((p) => p.project.id);
  const drag = useProjectDrag(ids, onReorderProjects);
  const wash = <span className="nav-wash sidebar-highlight" aria-hidden="true" />;
  return (
    <SidebarContent>
      <SidebarGroup>
        <SidebarMenu>
          {(
            [
              { id: ALL, label: "All tasks", Icon: ListTodo, count: allCount },
              { id: UNFILED, label: "No project", Icon: Inbox, count: unfiledCount },
            ] as const
          ).map(({ id, label, Icon, count }) => (
            <SidebarMenuItem key={id}>
              <SidebarMenuButton isActive={view === id} tooltip={label} onClick={() => onChoose(id)}>
                {view === id ? wash : null}
                <Icon aria-hidden="true" />
                <span>{label}</span>
              </SidebarMenuButton>
              <Count n={count} />
            </SidebarMenuItem>
          ))}
        </SidebarMenu>
      </SidebarGroup>
      <SidebarGroup>
        <SidebarGroupLabel>Projects</SidebarGroupLabel>
        <SidebarGroupAction aria-label="New project" title="New project" onClick={onNewProject}>
          <Plus aria-hidden="true" />
        </SidebarGroupAction>
        <SidebarMenu ref={drag.listRef} data-dragging={drag.drag ? "" : undefined}>
          {projects.length === 0 ? (
            <SidebarMenuItem>
              <SidebarMenuButton className="sidebar-muted" tooltip="New project" onClick={onNewProject}>
                <Plus aria-hidden="true" />
                <span>New project</span>
              </SidebarMenuButton>
            </SidebarMenuItem>
          ) : (
            projects.map(({ project, open, progress, shared }) => {
              const tip = `${project.name} — ${progress.done} of ${progress.total} done`;
              const dragged = drag.drag?.id === project.id;
              return (
                <SidebarMenuItem
                  key={project.id}
                  data-project-id={project.id}
                  data-drop-target={drag.drag && drag.drag.over === project.id && !dragged ? "" : undefined}
                  style={dragged ? { transform: `translateY(${drag.drag!.offset}px)`, zIndex: 1 } : undefined}
                >
                  <SidebarMenuButton
                    isActive={view === project.id}
                    tooltip={tip}
                    title={collapsed ? undefined : tip}
                    {...drag.handlers(project.id)}
                    onClick={drag.guardClick(() => onChoose(project.id))}
                  >
                    {view === project.id ? wash : null}
                    <ProgressRing done={progress.done} total={progress.total} color={projectColour(project.color)} />
                    <span>{project.name}</span>
                    {shared ? <Users className="sidebar-shared" aria-label="Shared" /> : null}
                  </SidebarMenuButton>
                  <Count n={open} />
                </SidebarMenuItem>
              );
            })
          )}
        </SidebarMenu>
      </SidebarGroup>
    </SidebarContent>
  );
});
