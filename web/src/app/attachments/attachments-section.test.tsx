// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { IDBFactory } from "fake-indexeddb";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { todo as makeTodo } from "../../lib/todo-fixtures";
import type { Attachment, Todo } from "../../lib/todo-list";
import { AttachmentsSection, DROP_EVENT } from "./attachments-section";
import { createFileStore, LOCAL_ONLY_SYNC, NOT_HERE } from "./file-store";
import { useFileStore } from "./use-file-store";

afterEach(cleanup);

// A file manager's drop: the page's drop event without files, and the shell's list of paths.
const shell = vi.hoisted(() => ({
  files: new Map<string, Uint8Array>(),
  read: [] as string[],
  listeners: new Map<string, (event: { event: string; payload: unknown }) => void>(),
}));
vi.mock("../../lib/shell/bridge", () => ({
  invoke: async () => null,
  listen: async (event: string, handler: (event: { event: string; payload: unknown }) => void) => {
    shell.listeners.set(event, handler);
    return () => shell.listeners.delete(event);
  },
}));
vi.mock("../../lib/shell/fs", () => ({
  stat: async (path: string) => {
    const bytes = shell.files.get(path);
    if (!bytes) throw new Error(`couldn't read ${path}`);
    return { file: true, size: bytes.length };
  },
  readFile: async (path: string) => {
    shell.read.push(path);
    return shell.files.get(path)!;
  },
}));
const shellDrop = (paths: string[]) => shell.listeners.get(DROP_EVENT)?.({ event: DROP_EVENT, payload: { paths } });

function drop(target: HTMLElement, uriList: string) {
  const dataTransfer = { types: ["text/uri-list", "text/html"], files: [], getData: (type: string) => (type === "text/uri-list" ? uriList : "") };
  fireEvent.dragOver(target, { dataTransfer });
  fireEvent.drop(target, { dataTransfer });
}

let changes: Attachment[][] = [];

function Harness({ start = [] }: { start?: Attachment[] }) {
  const [item, setItem] = useState<Todo>(makeTodo("t1", { attachments: start }));
  const [store] = useState(() => createFileStore(new IDBFactory()));
  const files = useFileStore(LOCAL_ONLY_SYNC, { version: 1, todos: [item], projects: [] } as never, false, store);
  return (
    <AttachmentsSection
      todo={item}
      files={files}
      onOpenFile={async (a) => {
        await files.bytes(a);
      }}
      onChange={(list) => {
        changes.push(list);
        setItem((t) => ({ ...t, attachments: list }));
      }}
    />
  );
}

function paste(field: HTMLElement, text: string, files: File[] = []) {
  fireEvent.paste(field, { clipboardData: { getData: () => text, files } });
}

describe("the attachments section", () => {
  it.each([
    ["the shell's list first", true],
    ["the page's drop first", false],
  ])("takes a file manager's drop with %s: reads what fits, refuses the rest unread", async (_, shellFirst) => {
    changes = [];
    shell.read = [];
    shell.files.clear();
    shell.files.set("/home/u/report.pdf", new Uint8Array([1, 2, 3]));
    shell.files.set("/home/u/big.mov", new Uint8Array(12_582_912));
    render(<Harness />);
    const section = screen.getByRole("region", { name: "Attachments" });
    await waitFor(() => expect(shell.listeners.has(DROP_EVENT)).toBe(true));
    const paths = ["/home/u/big.mov", "/home/u/report.pdf", "/home/u/gone.txt"];
    await act(async () => {
      if (shellFirst) shellDrop(paths);
      drop(section, "");
      if (!shellFirst) shellDrop(paths);
    });
    await waitFor(() => expect(changes.at(-1)?.map((a) => a.name)).toEqual(["report.pdf"]));
    expect(changes.at(-1)?.[0].file).toMatchObject({ size: 3 });
    expect(shell.read).toEqual(["/home/u/report.pdf"]);
    expect(screen.getByRole("alert").textContent).toBe("That file is 12 MB. Quorbel keeps files up to 10 MB; a link to it will attach.");
  });

  it("takes no files from a shell list with no drop on it, and attaches a dropped link as a link", async () => {
    changes = [];
    shell.files.clear();
    shell.files.set("/home/u/report.pdf", new Uint8Array([1, 2, 3]));
    render(<Harness />);
    const section = screen.getByRole("region", { name: "Attachments" });
    await waitFor(() => expect(shell.listeners.has(DROP_EVENT)).toBe(true));
    await act(async () => shellDrop(["/home/u/report.pdf"]));
    await act(async () => drop(section, "https://example.com/brief\r\n"));
    expect(changes.map((list) => list.map((a) => a.url))).toEqual([["https://example.com/brief"]]);
  });

  it("attaches a pasted link at once, ignores it again and renames it with a label", () => {
    changes = [];
    render(<Harness />);
    const field = screen.getByRole("textbox", { name: "Attach a link" }) as HTMLInputElement;
    paste(field, "www.example.com/brief");
    expect(changes.at(-1)?.map((a) => [a.url, a.name])).toEqual([["https://www.example.com/brief", null]]);
    expect(field.value).toBe("");
    paste(field, "www.example.com/brief");
    expect(changes).toHaveLength(1);
    paste(field, "Design brief: www.example.com/brief");
    expect(changes.at(-1)?.map((a) => [a.url, a.name])).toEqual([["https://www.example.com/brief", "Design brief"]]);
    expect(screen.getByRole("button", { name: "Design brief" })).toBeTruthy();
  });

  it("marks a paste that is no link, and Enter on text that is none", () => {
    changes = [];
    render(<Harness />);
    const field = screen.getByRole("textbox", { name: "Attach a link" });
    paste(field, "just words");
    expect(field.getAttribute("aria-invalid")).toBe("true");
    fireEvent.change(field, { target: { value: "example.com/x" } });
    expect(field.getAttribute("aria-invalid")).toBeNull();
    fireEvent.keyDown(field, { key: "Enter" });
    expect(changes.at(-1)?.[0].url).toBe("https://example.com/x");
  });

  it("keeps the files it can and shows the first refusal only", async () => {
    changes = [];
    render(<Harness />);
    const field = screen.getByRole("textbox", { name: "Attach a link" });
    const big = new File([new Uint8Array(12_582_912)], "big.mov", { type: "video/quicktime" });
    const empty = new File([], "empty.txt", { type: "text/plain" });
    const ok = new File([new Uint8Array([1, 2, 3])], "notes.pdf", { type: "application/pdf" });
    await act(async () => paste(field, "", [big, empty, ok]));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("That file is 12 MB. Quorbel keeps files up to 10 MB; a link to it will attach."));
    const [kept] = changes.at(-1) ?? [];
    expect(kept.name).toBe("notes.pdf");
    expect(kept.file).toMatchObject({ size: 3, type: "application/pdf" });
    expect(screen.getByText("3 B")).toBeTruthy();
  });

  it("says a file kept on another device needs sync on both", async () => {
    changes = [];
    const elsewhere: Attachment = { id: "a1", url: "quorbel-file:f9", name: "scan.pdf", addedAt: "", file: { id: "f9", size: 1500, type: "application/pdf" } };
    render(<Harness start={[elsewhere]} />);
    expect(screen.getByText("1 KB · not downloaded")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "scan.pdf" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(NOT_HERE));
  });
});
