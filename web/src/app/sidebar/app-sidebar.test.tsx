// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Project } from "../../lib/todo-list";
import { AppSidebar, type AppSidebarProps } from "./app-sidebar";
import { movedIds, closestEntry } from "./use-project-drag";

const project = (id: string, name: string, order: number): Project => ({ id, name, color: "teal", order });

function renderSidebar(more: Partial<AppSidebarProps> = {}) {
  const props: AppSidebarProps = {
    view: "__all",
    onViewChange: vi.fn(),
    allCount: 3,
    unfiledCount: 0,
    projects: [
      { project: project("p1", "Garden", 0), open: 2, progress: { done: 1, total: 3 }, shared: false },
      { project: project("p2", "House", 1), open: 0, progress: { done: 0, total: 0 }, shared: true },
    ],
    onReorderProjects: vi.fn(),
    onNewProject: vi.fn(),
    query: "",
    onQueryChange: vi.fn(),
    searchPlaceholder: "Search",
    menu: { theme: "light", compact: false, densityMode: "auto", onToggleTheme: vi.fn(), canLoadSample: false, onClearAll: vi.fn() },
    children: <main>content</main>,
    ...more,
  };
  render(<AppSidebar {...props} />);
  return props;
}

afterEach(cleanup);

describe("AppSidebar", () => {
  it("shows the fixed views with their counts, no badge for 0, and the projects in order", () => {
    renderSidebar();
    const all = screen.getByRole("button", { name: /All tasks/ }).closest("li")!;
    expect(within(all).getByText("3")).toBeTruthy();
    const unfiled = screen.getByRole("button", { name: /No project/ }).closest("li")!;
    expect(unfiled.querySelector("[data-slot=sidebar-menu-badge]")).toBeNull();
    const garden = screen.getByTitle("Garden — 1 of 3 done");
    expect(garden).toBeTruthy();
    expect(screen.getByTitle("House — 0 of 0 done").querySelector("[aria-label=Shared]")).toBeTruthy();
    expect([...document.querySelectorAll("[data-project-id]")].map((el) => el.getAttribute("data-project-id"))).toEqual(["p1", "p2"]);
  });

  it("marks the active view and hands a chosen view up", () => {
    const props = renderSidebar({ view: "p1" });
    expect(screen.getByTitle("Garden — 1 of 3 done").hasAttribute("data-active")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: /No project/ }));
    expect(props.onViewChange).toHaveBeenCalledWith("__unfiled");
  });

  it("offers New project as the only entry without projects", () => {
    const props = renderSidebar({ projects: [] });
    const entries = document.querySelectorAll("[data-slot=sidebar-group] [data-slot=sidebar-menu] [data-slot=sidebar-menu-button]");
    fireEvent.click([...entries].find((b) => b.textContent === "New project")!);
    expect(props.onNewProject).toHaveBeenCalled();
  });

  it("search: Escape clears and is not passed on; Clear search while there is text, else the Ctrl+F hint", () => {
    const onKey = vi.fn();
    window.addEventListener("keydown", onKey);
    const props = renderSidebar({ query: "milk" });
    const field = screen.getByRole("searchbox", { name: "Search tasks" });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(props.onQueryChange).toHaveBeenCalledWith("");
    expect(onKey).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Clear search" }));
    expect(props.onQueryChange).toHaveBeenCalledTimes(2);
    window.removeEventListener("keydown", onKey);
    cleanup();
    renderSidebar();
    expect(screen.getByText("Ctrl+F")).toBeTruthy();
  });

  it("has no sync row while sync is absent, and one with its state when given", () => {
    renderSidebar();
    expect(screen.queryByText("Sync")).toBeNull();
    cleanup();
    renderSidebar({ sync: { state: "ok", onOpen: vi.fn() } });
    expect(screen.getByText("Sync")).toBeTruthy();
    expect(screen.getByText("On")).toBeTruthy();
  });
});

describe("project reorder", () => {
  it.each([
    [["a", "b", "c"], "a", "c", ["b", "c", "a"]],
    [["a", "b", "c"], "c", "a", ["c", "a", "b"]],
    [["a", "b", "c"], "b", "b", null],
    [["a", "b", "c"], "x", "b", null],
  ])("%j: %s onto %s", (ids, dragged, target, expected) => {
    expect(movedIds(ids, dragged, target)).toEqual(expected);
  });

  it("drops on the entry whose centre is closest", () => {
    const centres = [
      { id: "a", centre: 10 },
      { id: "b", centre: 40 },
      { id: "c", centre: 70 },
    ];
    expect(closestEntry(centres, 52)).toBe("b");
    expect(closestEntry(centres, 58)).toBe("c");
    expect(closestEntry(centres, -100)).toBe("a");
  });
});
