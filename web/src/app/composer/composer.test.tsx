// @vitest-environment jsdom
// The composer as the user drives it: marks highlighted while typing, a submit that cuts them
// from the title, chips that outrank the words, and the keys that add, open and close.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Project } from "../../lib/todo-list";
import { Composer } from "./composer";
import { noteWithLink } from "./use-composer";

const projects = [
  { id: "p-home", name: "Home", color: "lime", order: 0 },
  { id: "p-work", name: "Work", color: "sky", order: 1 },
] as Project[];

function setup(extra: Partial<Parameters<typeof Composer>[0]> = {}) {
  const onSubmit = vi.fn();
  const onClose = vi.fn();
  const onCreateProject = vi.fn(() => "p-new");
  const view = render(
    <Composer
      open
      projects={projects}
      defaultProjectId={null}
      onClose={onClose}
      onSubmit={onSubmit}
      onCreateProject={onCreateProject}
      {...extra}
    />,
  );
  const title = screen.getByRole("textbox", { name: "New to-do" }) as HTMLInputElement;
  const type = (text: string) => fireEvent.change(title, { target: { value: text } });
  const marked = () =>
    [...view.container.querySelectorAll(".title-mark")].map((el) => [el.getAttribute("data-kind"), el.textContent]);
  return { view, title, type, marked, onSubmit, onClose, onCreateProject };
}

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2026, 4, 6, 10, 40), toFake: ["Date", "requestAnimationFrame", "setTimeout", "clearTimeout"] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("Composer", () => {
  it("highlights the marks as they are typed and adds the to-do with them cut out", () => {
    const { title, type, marked, onSubmit } = setup();
    expect(title.placeholder).toBe("Intro for Home tomorrow at 3pm");
    type("Pay rent for home every month asap");
    expect(marked()).toEqual([
      ["project", "home"],
      ["repeat", "every month"],
      ["urgent", "asap"],
    ]);
    fireEvent.keyDown(title, { key: "Enter" });
    expect(onSubmit).toHaveBeenCalledTimes(1);
    const [fields, open] = onSubmit.mock.calls[0];
    expect(open).toBe(false);
    expect(fields).toMatchObject({
      title: "Pay rent for home",
      projectId: "p-home",
      urgent: true,
      repeat: { every: 1, unit: "month" },
      dueAt: new Date(2026, 4, 7, 9).toISOString(),
      note: null,
    });
    // Ready for the next one.
    expect(title.value).toBe("");
  });

  it("adds and opens with Ctrl+Enter, moving a typed link into the note", () => {
    const { title, type, onSubmit } = setup();
    type("Read https://example.com/post tomorrow");
    fireEvent.keyDown(title, { key: "Enter", ctrlKey: true });
    expect(onSubmit).toHaveBeenCalledWith(
      expect.objectContaining({ title: "Read", note: "https://example.com/post" }),
      true,
    );
    expect(noteWithLink("  Bring the card ", "https://a.example")).toBe("Bring the card\nhttps://a.example");
  });

  it("closes on Escape and does not add a blank title", () => {
    const { title, type, onSubmit, onClose } = setup();
    type("   ");
    fireEvent.keyDown(title, { key: "Enter" });
    expect(onSubmit).not.toHaveBeenCalled();
    expect((screen.getByRole("button", { name: /Add to-do/ }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(title, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("a chip set by hand outranks the words", () => {
    const { title, type, marked, onSubmit } = setup();
    type("Tidy desk urgent");
    const chips = screen.getByRole("group", { name: "To-do details" });
    const urgent = within(chips).getByRole("button", { name: "Urgent" });
    expect(urgent.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(urgent);
    expect(urgent.getAttribute("aria-pressed")).toBe("false");
    expect(marked()).toEqual([]);
    fireEvent.keyDown(title, { key: "Enter" });
    expect(onSubmit.mock.calls[0][0]).toMatchObject({ title: "Tidy desk urgent", urgent: false });
  });

  it("starts from the default project and focuses the title two frames after opening", () => {
    const { title, type, onSubmit } = setup({ defaultProjectId: "p-work" });
    act(() => {
      vi.advanceTimersByTime(50);
    });
    expect(document.activeElement).toBe(title);
    type("Draft the memo");
    fireEvent.keyDown(title, { key: "Enter" });
    expect(onSubmit.mock.calls[0][0]).toMatchObject({ title: "Draft the memo", projectId: "p-work" });
  });
});

describe("Composer in the touch layout", () => {
  beforeEach(() => document.documentElement.setAttribute("data-touch", ""));
  afterEach(() => document.documentElement.removeAttribute("data-touch"));

  it("picks a project and a reminder in bottom sheets, and closes when the blank title is left", async () => {
    const { title, type, onSubmit, onClose } = setup();
    type("Water the ferns");
    const chips = screen.getByRole("group", { name: "To-do details" });
    fireEvent.click(within(chips).getByRole("button", { name: "Project" }));
    const projectSheet = screen.getByRole("dialog", { name: "Project" });
    fireEvent.click(within(projectSheet).getByRole("radio", { name: "Work" }));
    expect(within(chips).getByRole("button", { name: "Work" })).toBeTruthy();

    fireEvent.click(within(chips).getByRole("button", { name: "Remind" }));
    const reminder = screen.getByRole("dialog", { name: "Reminder" });
    fireEvent.click(within(reminder).getByRole("button", { name: "Tomorrow" }));
    fireEvent.click(screen.getByRole("button", { name: "Add" }));
    expect(onSubmit.mock.calls[0][0]).toMatchObject({
      title: "Water the ferns",
      projectId: "p-work",
      dueAt: new Date(2026, 4, 7, 9).toISOString(),
    });
    expect(title.value).toBe("");
    fireEvent.blur(title);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

