// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Project } from "../../lib/todo-list";
import { SidebarProvider } from "../kit/sidebar-context";
import { ListHeader, type ListHeaderProps } from "./list-header";

const garden: Project = { id: "p1", name: "Garden", color: "lime", order: 0, description: "Beds and paths" };

function header(more: Partial<ListHeaderProps> = {}, sidebar: { mobile?: boolean; open?: boolean } = {}) {
  const props: ListHeaderProps = {
    view: "p1",
    project: garden,
    progress: { done: 1, total: 4 },
    searchOpen: false,
    query: "",
    onQueryChange: vi.fn(),
    onOpenSearch: vi.fn(),
    onCloseSearch: vi.fn(),
    renameNonce: 0,
    onRename: vi.fn(),
    onDescribe: vi.fn(),
    onRecolor: vi.fn(),
    onDelete: vi.fn(),
    onAdd: vi.fn(),
    hideAdd: false,
    ...more,
  };
  const view = render(
    <SidebarProvider mobile={sidebar.mobile ?? false} open={sidebar.open ?? true} onOpenChange={() => {}}>
      <ListHeader {...props} />
    </SidebarProvider>,
  );
  return { props, view };
}

beforeEach(() => vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame"] }));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const edit = (label: string) => screen.getByTitle(`Edit ${label}`);

describe("ListHeader", () => {
  it("titles the fixed views", () => {
    header({ view: "__all", project: null });
    expect(screen.getByRole("heading", { name: "All tasks" })).toBeTruthy();
    cleanup();
    header({ view: "__unfiled", project: null });
    expect(screen.getByRole("heading", { name: "No project" })).toBeTruthy();
  });

  it("labels the project's ring with its progress, or as empty", () => {
    header();
    expect(screen.getByRole("img", { name: "1 of 4 done" })).toBeTruthy();
    cleanup();
    header({ progress: { done: 0, total: 0 } });
    expect(screen.getByRole("img", { name: "Nothing in it yet" })).toBeTruthy();
  });

  it.each([
    ["  Allotment ", "Allotment"],
    ["   ", null],
    ["Garden", null],
  ])("renaming to %j saves %j", (typed, saved) => {
    const { props } = header();
    fireEvent.click(edit("project name"));
    const field = screen.getByRole("textbox", { name: "Project name" });
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.blur(field);
    if (saved) expect(props.onRename).toHaveBeenCalledWith(saved);
    else expect(props.onRename).not.toHaveBeenCalled();
  });

  it("Escape cancels a rename; an emptied description is stored as none", () => {
    const { props } = header();
    fireEvent.click(edit("project name"));
    const field = screen.getByRole("textbox", { name: "Project name" });
    fireEvent.change(field, { target: { value: "Other" } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(props.onRename).not.toHaveBeenCalled();
    fireEvent.click(edit("project description"));
    const description = screen.getByRole("textbox", { name: "Project description" });
    fireEvent.change(description, { target: { value: "" } });
    fireEvent.keyDown(description, { key: "Enter" });
    fireEvent.blur(description);
    expect(props.onDescribe).toHaveBeenCalledWith(null);
  });

  it("opens the name for editing when the rename counter moves", () => {
    const { props, view } = header();
    expect(screen.queryByRole("textbox", { name: "Project name" })).toBeNull();
    view.rerender(
      <SidebarProvider mobile={false} open onOpenChange={() => {}}>
        <ListHeader {...props} renameNonce={1} />
      </SidebarProvider>,
    );
    act(() => vi.runAllTimers());
    expect(screen.getByRole("textbox", { name: "Project name" })).toBeTruthy();
  });

  it("after New project, opens the new project's name in the same update that shows it", () => {
    const { props, view } = header({ view: "__all", project: null });
    view.rerender(
      <SidebarProvider mobile={false} open onOpenChange={() => {}}>
        <ListHeader {...props} view="p1" project={garden} renameNonce={1} />
      </SidebarProvider>,
    );
    act(() => vi.runAllTimers());
    expect(screen.getByRole("textbox", { name: "Project name" })).toBeTruthy();
  });

  it("shows the search toggle only in sheet mode or with the sidebar closed", () => {
    header();
    expect(screen.queryByRole("button", { name: "Search" })).toBeNull();
    cleanup();
    const { props } = header({}, { open: false });
    fireEvent.click(screen.getByRole("button", { name: "Search" }));
    expect(props.onOpenSearch).toHaveBeenCalled();
    cleanup();
    const open = header({ searchOpen: true, query: "rose" }, { mobile: true });
    expect(screen.getByRole("button", { name: "Open navigation" })).toBeTruthy();
    const field = screen.getByRole("searchbox", { name: "Search tasks" }) as HTMLInputElement;
    expect(field.placeholder).toBe("Search Garden");
    fireEvent.keyDown(field, { key: "Escape" });
    expect(open.props.onCloseSearch).toHaveBeenCalled();
  });

  it("hides New to-do while the composer is open", () => {
    header({ hideAdd: true });
    expect(screen.queryByRole("button", { name: /New to-do/ })).toBeNull();
  });
});
