// The header above the list: the view's title with the project's actions, the search toggle
// and the New to-do button.

import { Plus, Search, X } from "lucide-react";
import { useEffect, useRef, useState, type RefObject } from "react";
import type { Project } from "../../lib/todo-list";
import { projectColour } from "../../lib/todo-list";
import { Button } from "../kit/button";
import { useSidebar } from "../kit/sidebar-context";
import { ALL, type ViewId } from "../root/view";
import { ProgressRing } from "../sidebar/progress-ring";
import { useTouchLayout } from "../sidebar/use-sheet-mode";
import { BrandTile } from "../sidebar/wordmark";
import { InlineEdit } from "./inline-edit";
import { ProjectActions } from "./project-actions";
import "./header.css";

export interface ListHeaderProps {
  view: ViewId;
  project: Project | null;
  progress: { done: number; total: number };
  searchOpen: boolean;
  query: string;
  onQueryChange: (query: string) => void;
  onOpenSearch: () => void;
  onCloseSearch: () => void;
  renameNonce: number;
  onRename: (name: string) => void;
  onDescribe: (description: string | null) => void;
  onRecolor: (colour: string) => void;
  onDelete: () => void;
  shared?: boolean;
  onShare?: () => void;
  onAdd: () => void;
  /** Present while Say it is available. */
  onSay?: () => void;
  /** The composer or Say it is open. */
  hideAdd: boolean;
  searchRef?: RefObject<HTMLInputElement | null>;
}

function useWidth(): [(el: HTMLElement | null) => void, number] {
  const [el, setEl] = useState<HTMLElement | null>(null);
  const [width, setWidth] = useState(800);
  useEffect(() => {
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setWidth(el.getBoundingClientRect().width));
    observer.observe(el);
    setWidth(el.getBoundingClientRect().width);
    return () => observer.disconnect();
  }, [el]);
  return [setEl, width];
}

export function ListHeader(props: ListHeaderProps) {
  const { project, view, progress } = props;
  const sidebar = useSidebar();
  const touch = useTouchLayout();
  const [measure, width] = useWidth();
  // Counted here rather than in the name field: after New project the field mounts with the
  // project, in the same update that moved the counter, and would take that count as seen.
  const [renameAsked, setRenameAsked] = useState(0);
  const seenRename = useRef(props.renameNonce);
  useEffect(() => {
    if (props.renameNonce === seenRename.current) return;
    seenRename.current = props.renameNonce;
    setRenameAsked((n) => n + 1);
  }, [props.renameNonce]);
  const searchField = useRef<HTMLInputElement | null>(null);
  const sheetMode = sidebar.isMobile;
  const headerSearch = sheetMode || !sidebar.open;
  const searchShown = props.searchOpen && headerSearch;

  useEffect(() => {
    if (searchShown) searchField.current?.focus();
  }, [searchShown]);

  const ringLabel = progress.total === 0 ? "Nothing in it yet" : `${progress.done} of ${progress.total} done`;
  const title = project ? project.name : view === ALL ? "All tasks" : "No project";

  return (
    <header
      ref={measure}
      data-slot="list-header"
      className="list-header"
      data-narrow={width < 600 ? "" : undefined}
      data-tiny={width < 400 ? "" : undefined}
    >
      <div className="traffic-strip" />
      <div className="list-header-row">
        {sheetMode ? (
          <button
            type="button"
            className="list-header-nav"
            aria-label={sidebar.openMobile ? "Close navigation" : "Open navigation"}
            aria-expanded={sidebar.openMobile}
            onClick={(event) => {
              sidebar.triggerRef.current = event.currentTarget;
              sidebar.setOpenMobile(!sidebar.openMobile);
            }}
          >
            <BrandTile />
          </button>
        ) : null}
        <div className="list-header-title" style={{ viewTransitionName: `title-${view}` }}>
          {project ? (
            <>
              <ProgressRing
                size={20}
                done={progress.done}
                total={progress.total}
                color={projectColour(project.color)}
                aria-label={ringLabel}
              >
                <title>{ringLabel}</title>
              </ProgressRing>
              <h1 className="list-header-heading">
                <InlineEdit
                  value={project.name}
                  label="Project name"
                  placeholder="Untitled project"
                  editNonce={renameAsked}
                  onCommit={(name) => {
                    if (name) props.onRename(name);
                  }}
                />
              </h1>
              <ProjectActions
                project={project}
                shared={props.shared ?? false}
                onRename={() => setRenameAsked((n) => n + 1)}
                onRecolor={props.onRecolor}
                onDelete={props.onDelete}
                onShare={props.onShare}
              />
            </>
          ) : (
            <h1 className="list-header-heading">{title}</h1>
          )}
        </div>
        <div className="list-header-actions">
          {headerSearch ? (
            <Button
              variant="ghost"
              size="icon-sm"
              aria-label={props.searchOpen ? "Close search" : "Search"}
              title={props.searchOpen ? "Close search" : "Search"}
              aria-pressed={props.searchOpen}
              onClick={props.searchOpen ? props.onCloseSearch : props.onOpenSearch}
            >
              <Search />
            </Button>
          ) : null}
          {props.onSay ? (
            <Button variant="outline" size="sm" title="Say it (⌘K)" shortcut={touch || width < 600 ? undefined : "⌘K"} onClick={props.onSay} className="list-header-say">
              {touch || width < 400 ? <span className="sr-only">Say it</span> : "Say it"}
            </Button>
          ) : null}
          {touch || props.hideAdd ? null : (
            <Button size="sm" title="New to-do (⌘N)" shortcut={width < 600 ? undefined : "⌘N"} onClick={props.onAdd}>
              <Plus />
              New to-do
            </Button>
          )}
        </div>
      </div>
      {project ? (
        <div className="list-header-description" style={{ viewTransitionName: `subtitle-${view}` }}>
          <InlineEdit
            value={project.description ?? ""}
            label="Project description"
            placeholder="Add a description"
            wrap
            onCommit={(text) => props.onDescribe(text === "" ? null : text)}
          />
        </div>
      ) : null}
      {searchShown ? (
        <div className="list-header-search">
          <Search aria-hidden="true" />
          <input
            ref={(el) => {
              searchField.current = el;
              if (props.searchRef) props.searchRef.current = el;
            }}
            type="search"
            aria-label="Search tasks"
            placeholder={project ? `Search ${project.name}` : "Search tasks"}
            value={props.query}
            onChange={(event) => props.onQueryChange(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== "Escape") return;
              event.preventDefault();
              event.stopPropagation();
              props.onCloseSearch();
            }}
          />
          <Button variant="ghost" size="icon-xs" aria-label="Close search" title="Close search" onClick={props.onCloseSearch}>
            <X />
          </Button>
        </div>
      ) : null}
      {touch && !props.hideAdd ? (
        <Button className="list-header-fab" aria-label="New to-do" title="New to-do (⌘N)" onClick={props.onAdd}>
          <Plus />
        </Button>
      ) : null}
    </header>
  );
}
