import { describe, expect, it } from "vitest";
import type { Attachment, TodoList } from "../../lib/todo-list";
import {
  MAX_ATTACHMENT_BYTES,
  addLinkAttachment,
  attachmentTitle,
  fileAttachment,
  fileKind,
  formatBytes,
  linkParts,
  opensSafely,
  parseAttachmentInput,
  referencedFileIds,
  refuseFile,
  safeFileName,
} from "./attachments";

describe("parseAttachmentInput", () => {
  it.each([
    ["", undefined],
    ["   ", undefined],
    ["hello", undefined],
    ["just some words", undefined],
    ["https://example.com/a", { url: "https://example.com/a", name: null }],
    ["  www.example.com/x  ", { url: "https://www.example.com/x", name: null }],
    ["example.com", { url: "https://example.com", name: null }],
    ["Design notes: https://d.example/notes", { url: "https://d.example/notes", name: "Design notes" }],
    ["Spec — www.example.com/spec", { url: "https://www.example.com/spec", name: "Spec" }],
    ["https://example.com/b - the board", { url: "https://example.com/b", name: "the board" }],
    ["see  https://example.com/c  ", { url: "https://example.com/c", name: "see" }],
    [" :- https://example.com/d –", { url: "https://example.com/d", name: null }],
  ])("%j", (text, expected) => {
    expect(parseAttachmentInput(text)).toEqual(expected);
  });
});

describe("linkParts", () => {
  it.each([
    ["https://www.example.com/", { host: "example.com", tail: null }],
    ["https://example.com/a/b/", { host: "example.com", tail: "b" }],
    ["https://example.com/docs/My%20File.pdf", { host: "example.com", tail: "My File.pdf" }],
    ["https://example.com/page#section", { host: "example.com", tail: "section" }],
    ["https://example.com/#/board", { host: "example.com", tail: "board" }],
    ["https://example.com/bad%E0%A4", { host: "example.com", tail: "bad%E0%A4" }],
    ["not a url", { host: "not a url", tail: null }],
  ])("%s", (url, expected) => {
    expect(linkParts(url)).toEqual(expected);
  });
});

describe("attachmentTitle", () => {
  it.each([
    [{ name: "  Notes ", url: "https://example.com/x" }, "Notes"],
    [{ name: "   ", url: "https://example.com/x/report" }, "report"],
    [{ name: null, url: "https://www.example.com/" }, "example.com"],
  ])("%j", (attachment, expected) => {
    expect(attachmentTitle(attachment)).toBe(expected);
  });
});

describe("addLinkAttachment", () => {
  const now = "2026-01-01T00:00:00.000Z";
  const base: Attachment[] = [{ id: "a", url: "https://example.com", name: null, addedAt: now }];
  it("appends a new link, leaves a repeat alone and renames it with a new label", () => {
    expect(addLinkAttachment(base, { url: "https://other.example", name: null }, "b", now)).toHaveLength(2);
    expect(addLinkAttachment(base, { url: "https://example.com", name: null }, "b", now)).toEqual(base);
    expect(addLinkAttachment(base, { url: "https://example.com", name: "Home" }, "b", now)).toEqual([{ ...base[0], name: "Home" }]);
  });
});

describe("formatBytes", () => {
  it.each([
    [0, "0 B"],
    [1000, "1000 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1500, "1 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1 MB"],
    [5_452_595, "5.2 MB"],
    [10_485_759, "10 MB"],
    [10_485_760, "10 MB"],
    [12_582_912, "12 MB"],
  ])("%d bytes", (bytes, expected) => {
    expect(formatBytes(bytes)).toBe(expected);
  });
});

describe("fileKind", () => {
  it.each([
    ["image/PNG", "x", "image"],
    ["image/svg+xml", "x.svg", "image"],
    ["image/heic", "", "image"],
    ["application/pdf", "x", "pdf"],
    ["", "Report.PDF", "pdf"],
    ["text/plain", "notes.pdf", "pdf"],
    ["", "photo.JPG", "image"],
    ["application/octet-stream", "a.webp", "image"],
    ["text/plain", "a.png", "other"],
    ["", "clip.mov", "other"],
    ["image/tiff", "a.tiff", "other"],
  ])("%s %s", (type, name, expected) => {
    expect(fileKind(type, name)).toBe(expected);
  });
});

describe("refuseFile", () => {
  it.each([
    [0, "That file is empty."],
    [1, null],
    [MAX_ATTACHMENT_BYTES, null],
    [MAX_ATTACHMENT_BYTES + 1, "That file is 10 MB. Quorbel keeps files up to 10 MB; a link to it will attach."],
    [12_582_912, "That file is 12 MB. Quorbel keeps files up to 10 MB; a link to it will attach."],
  ])("%d bytes", (size, expected) => {
    expect(refuseFile({ size })).toBe(expected);
  });
});

describe("fileAttachment", () => {
  it("names and types a file, with its own file id in the address", () => {
    expect(fileAttachment({ name: "  ", size: 3, type: "" }, "f1", "a1", "now")).toEqual({
      id: "a1",
      url: "quorbel-file:f1",
      name: "Untitled",
      addedAt: "now",
      file: { id: "f1", size: 3, type: "application/octet-stream" },
    });
  });
});

describe("referencedFileIds", () => {
  it("counts the files of every to-do, deleted ones too", () => {
    const file = (id: string): Attachment => ({ id: "a" + id, url: "quorbel-file:" + id, name: null, addedAt: "", file: { id, size: 1, type: "" } });
    const doc = {
      todos: [
        { id: "t1", attachments: [file("f1"), { id: "l", url: "https://x.example", name: null, addedAt: "" }] },
        { id: "t2", deleted: true, attachments: [file("f2")] },
        { id: "t3" },
        { id: "t4", attachments: "junk" },
      ],
    } as unknown as TodoList;
    expect([...referencedFileIds(doc)].sort()).toEqual(["f1", "f2"]);
    expect(referencedFileIds(null).size).toBe(0);
  });
});

describe("opensSafely", () => {
  it.each([
    ["application/pdf", "a.pdf", true],
    ["", "photo.JPG", true],
    ["text/plain", "notes.txt", true],
    ["application/vnd.openxmlformats-officedocument.wordprocessingml.document", "a.docx", true],
    ["audio/mpeg", "song.mp3", true],
    ["video/mp4", "clip.mp4", true],
    ["application/x-desktop", "run.desktop", false],
    ["text/plain", "run.desktop", false],
    ["application/pdf", "evil.sh", false],
    ["text/html", "page.html", false],
    ["text/html", "page.txt", false],
    ["image/svg+xml", "a.png", false],
    ["", "noextension", false],
    ["", ".pdf", false],
  ])("%s %s", (type, name, expected) => {
    expect(opensSafely(type, name)).toBe(expected);
  });
});

describe("safeFileName", () => {
  it.each([
    ["../x:y", "-x-y"],
    ["a/b\\c", "a-b-c"],
    ["...", "file"],
    [".hidden", "hidden"],
    ["nul\0byte.txt", "nul-byte.txt"],
  ])("%j", (name, expected) => {
    expect(safeFileName(name)).toBe(expected);
  });
});
