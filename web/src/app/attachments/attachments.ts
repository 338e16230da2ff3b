// A to-do's attachments: links, and files whose bytes live in the device's file store.
import { firstLinkIn, normaliseLink } from "../../lib/todo-links";
import type { Attachment, Todo, TodoList } from "../../lib/todo-list";

export const MAX_ATTACHMENT_BYTES = 10_485_760;
export const FILE_SCHEME = "quorbel-file:";

export type FileKind = "image" | "pdf" | "other";

export interface ParsedAttachment {
  url: string;
  name: string | null;
}

export function fileUrl(fileId: string): string {
  return FILE_SCHEME + fileId;
}

export function attachmentsOf(todo: Pick<Todo, "attachments"> | null | undefined): Attachment[] {
  return Array.isArray(todo?.attachments) ? todo.attachments : [];
}

const EDGE_JUNK = /^[\s:\-\u2013\u2014]+|[\s:\-\u2013\u2014]+$/g;

function labelPart(text: string): string | null {
  const t = text.replace(EDGE_JUNK, "");
  return t === "" ? null : t;
}

export function parseAttachmentInput(text: string): ParsedAttachment | undefined {
  const t = typeof text === "string" ? text.trim() : "";
  if (t === "") return undefined;
  if (!/\s/.test(t)) {
    const url = normaliseLink(t);
    return url ? { url, name: null } : undefined;
  }
  const url = firstLinkIn(t);
  if (!url) return undefined;
  // Look for the link as written: a www. link had https:// put in front of it.
  const written = url.startsWith("https://") && !t.includes(url) ? url.slice("https://".length) : url;
  const at = t.indexOf(written);
  if (at < 0) return { url, name: null };
  const name = labelPart(t.slice(0, at)) ?? labelPart(t.slice(at + written.length));
  return { url, name };
}

function decode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

export function linkParts(url: string): { host: string; tail: string | null } {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return { host: url, tail: null };
  }
  const host = parsed.hostname.replace(/^www\./i, "");
  const path = parsed.pathname + (parsed.hash ? "/" + parsed.hash.slice(1) : "");
  const segments = path.split("/").filter((s) => s !== "");
  const last = segments.length > 0 ? segments[segments.length - 1] : null;
  return { host: host || url, tail: last === null ? null : decode(last) };
}

export function attachmentTitle(attachment: Pick<Attachment, "name" | "url">): string {
  const name = typeof attachment.name === "string" ? attachment.name.trim() : "";
  if (name !== "") return name;
  const { host, tail } = linkParts(attachment.url);
  return tail ?? host;
}

export function addLinkAttachment(list: readonly Attachment[], input: ParsedAttachment, id: string, now: string): Attachment[] {
  const existing = list.find((a) => a.url === input.url);
  if (existing) {
    const name = input.name?.trim();
    if (!name || name === existing.name) return [...list];
    return list.map((a) => (a === existing ? { ...a, name } : a));
  }
  return [...list, { id, url: input.url, name: input.name, addedAt: now }];
}

export function removeAttachment(list: readonly Attachment[], id: string): Attachment[] {
  return list.filter((a) => a.id !== id);
}

export interface FileLike {
  name: string;
  size: number;
  type: string;
}

export function fileAttachment(file: FileLike, fileId: string, id: string, now: string): Attachment {
  return {
    id,
    url: fileUrl(fileId),
    name: file.name.trim() || "Untitled",
    addedAt: now,
    file: { id: fileId, size: file.size, type: file.type || "application/octet-stream" },
  };
}

function round1(value: number): string {
  const text = (Math.round(value * 10) / 10).toFixed(1);
  return text.endsWith(".0") ? text.slice(0, -2) : text;
}

export function formatBytes(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  const mb = bytes / 1_048_576;
  return mb < 10 ? `${round1(mb)} MB` : `${Math.round(mb)} MB`;
}

const IMAGE_TYPES = new Set([
  "image/png",
  "image/jpeg",
  "image/jpg",
  "image/gif",
  "image/webp",
  "image/avif",
  "image/heic",
  "image/heif",
  "image/svg+xml",
  "image/bmp",
]);
const IMAGE_NAME = /\.(png|jpe?g|gif|webp|avif|bmp)$/;

export function fileKind(type: string | null | undefined, name: string | null | undefined): FileKind {
  const t = (type ?? "").toLowerCase().trim();
  const n = (name ?? "").toLowerCase().trim();
  if (IMAGE_TYPES.has(t)) return "image";
  if (t === "application/pdf" || n.endsWith(".pdf")) return "pdf";
  if ((t === "" || t === "application/octet-stream") && IMAGE_NAME.test(n)) return "image";
  return "other";
}

export function refuseFile(file: Pick<FileLike, "size">): string | null {
  if (file.size === 0) return "That file is empty.";
  if (file.size > MAX_ATTACHMENT_BYTES) {
    return `That file is ${formatBytes(file.size)}. Quorbel keeps files up to ${formatBytes(MAX_ATTACHMENT_BYTES)}; a link to it will attach.`;
  }
  return null;
}

export function referencedFileIds(doc: Pick<TodoList, "todos"> | null | undefined): Set<string> {
  const ids = new Set<string>();
  for (const todo of doc?.todos ?? []) {
    for (const a of attachmentsOf(todo)) if (a?.file?.id) ids.add(a.file.id);
  }
  return ids;
}

// Files arrive from other devices and shared lists, so only kinds a viewer shows without running
// anything go to the default application; the rest are shown in their folder.
const SAFE_EXTENSIONS = new Set([
  "pdf",
  "png", "jpg", "jpeg", "gif", "webp", "avif", "bmp", "heic", "heif", "tif", "tiff",
  "txt", "md", "csv", "log",
  "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp", "rtf",
  "mp3", "m4a", "aac", "ogg", "oga", "opus", "flac", "wav",
  "mp4", "m4v", "mov", "webm", "mkv", "avi", "ogv",
]);
const SAFE_TYPES = new Set([
  "application/pdf",
  "text/plain",
  "text/markdown",
  "text/csv",
  "application/rtf",
  "application/msword",
  "application/vnd.ms-excel",
  "application/vnd.ms-powerpoint",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  "application/vnd.openxmlformats-officedocument.presentationml.presentation",
  "application/vnd.oasis.opendocument.text",
  "application/vnd.oasis.opendocument.spreadsheet",
  "application/vnd.oasis.opendocument.presentation",
]);

function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot <= 0 ? "" : name.slice(dot + 1).toLowerCase();
}

/** Whether the default application may open it: its type and its name must both say a safe kind. */
export function opensSafely(type: string | null | undefined, name: string): boolean {
  const ext = extensionOf(name.trim());
  if (!SAFE_EXTENSIONS.has(ext)) return false;
  const t = (type ?? "").toLowerCase().split(";")[0].trim();
  if (t === "" || t === "application/octet-stream") return true;
  if (SAFE_TYPES.has(t)) return true;
  if (t === "image/svg+xml") return false;
  return /^(image|audio|video)\//.test(t);
}

/** The name a kept copy is written under: no separators, no leading dots. */
export function safeFileName(name: string): string {
  const cleaned = name.replace(/[/\\:\0]/g, "-").replace(/^\.+/, "");
  return cleaned === "" ? "file" : cleaned;
}
