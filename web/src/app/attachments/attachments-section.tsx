// The task sheet's attachments: links and kept files, with a field to paste or drop more.
import { clsx } from "clsx";
import { FileIcon, FileTextIcon, ImageIcon, LinkIcon, PaperclipIcon, XIcon } from "lucide-react";
import { useEffect, useRef, useState, type ClipboardEvent, type DragEvent, type KeyboardEvent } from "react";
import { listen } from "../../lib/shell/bridge";
import { readFile, stat } from "../../lib/shell/fs";
import type { Attachment, Todo } from "../../lib/todo-list";
import { Button } from "../kit/button";
import { Input } from "../kit/input";
import { openLink } from "../kit/open-link";
import {
  addLinkAttachment,
  attachmentsOf,
  attachmentTitle,
  fileKind,
  formatBytes,
  linkParts,
  parseAttachmentInput,
  refuseFile,
  removeAttachment,
} from "./attachments";
import type { FilesApi } from "./use-file-store";
import "./attachments.css";

export interface AttachmentsSectionProps {
  todo: Todo;
  onChange(list: Attachment[]): void;
  files: FilesApi | null;
  /** Resolves to a one-line notice when the file was shown rather than opened. */
  onOpenFile(attachment: Attachment): Promise<string | void>;
}

const newId = () => crypto.randomUUID();

/** The shell's list of the files a file manager dropped on the window: `{paths}`. */
export const DROP_EVENT = "drop://files";
/**
 * Such a drop reaches the page in two halves, in either order: the page's drop event, with no
 * file in it (the engine keeps a dropped file's address from the page), and the shell's list.
 * Halves this close together are one drop.
 */
export const DROP_PAIRING_MS = 2000;

function KindIcon({ attachment }: { attachment: Attachment }) {
  if (!attachment.file) return <LinkIcon aria-hidden="true" size={14} />;
  const kind = fileKind(attachment.file.type, attachment.name ?? "Untitled");
  if (kind === "image") return <ImageIcon aria-hidden="true" size={14} />;
  if (kind === "pdf") return <FileTextIcon aria-hidden="true" size={14} />;
  return <FileIcon aria-hidden="true" size={14} />;
}

export function AttachmentsSection({ todo, onChange, files, onOpenFile }: AttachmentsSectionProps) {
  const list = attachmentsOf(todo);
  const [text, setText] = useState("");
  const [invalid, setInvalid] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [opening, setOpening] = useState<string | null>(null);
  const [over, setOver] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);
  const stored = files?.available === true;
  const latest = useRef(list);
  latest.current = list;

  const attachText = (value: string): boolean => {
    const parsed = parseAttachmentInput(value);
    if (!parsed) return false;
    const next = addLinkAttachment(latest.current, parsed, newId(), new Date().toISOString());
    if (JSON.stringify(next) !== JSON.stringify(latest.current)) onChange(next);
    return true;
  };

  const takeFiles = async (chosen: File[], refusedBefore: string | null = null) => {
    if (!files || chosen.length === 0) {
      if (refusedBefore) setMessage(refusedBefore);
      return;
    }
    const { attachments, refused } = await files.take(chosen);
    setMessage(refusedBefore ?? refused);
    if (attachments.length > 0) onChange([...latest.current, ...attachments]);
  };

  // The shell reads a dropped file after the size check, so a huge one is never read.
  const takePaths = async (paths: readonly string[]) => {
    const read: File[] = [];
    let refused: string | null = null;
    for (const path of paths) {
      const name = path.slice(path.lastIndexOf("/") + 1);
      try {
        const facts = await stat(path);
        if (!facts.file) continue;
        const refusal = refuseFile(facts);
        if (refusal) {
          refused ??= refusal;
          continue;
        }
        // No type: what opens it and how it shows go by its name.
        read.push(new File([(await readFile(path)) as BlobPart], name));
      } catch {
        refused ??= `${name} couldn't be read.`;
      }
    }
    await takeFiles(read, refused);
  };
  const takeDropped = useRef(takePaths);
  takeDropped.current = takePaths;
  const pairing = useRef<{ page: number; shell: { at: number; paths: string[] } | null }>({ page: -Infinity, shell: null });

  useEffect(() => {
    if (!stored) return;
    let stop: (() => void) | null = null;
    let gone = false;
    void listen<{ paths?: unknown }>(DROP_EVENT, ({ payload }) => {
      const paths = Array.isArray(payload?.paths) ? payload.paths.filter((p): p is string => typeof p === "string") : [];
      if (paths.length === 0) return;
      const now = performance.now();
      if (now - pairing.current.page < DROP_PAIRING_MS) {
        pairing.current.page = -Infinity;
        void takeDropped.current(paths);
      } else pairing.current.shell = { at: now, paths };
    }).then((off) => (gone ? off() : (stop = off)));
    return () => {
      gone = true;
      stop?.();
    };
  }, [stored]);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    if (attachText(text)) {
      setText("");
      setInvalid(false);
    } else setInvalid(true);
  };

  const onPaste = (event: ClipboardEvent<HTMLInputElement>) => {
    const pasted = Array.from(event.clipboardData.files);
    if (stored && pasted.length > 0) {
      event.preventDefault();
      void takeFiles(pasted);
      return;
    }
    if (text.trim() !== "") return;
    const value = event.clipboardData.getData("text");
    if (attachText(value)) {
      event.preventDefault();
      setInvalid(false);
    } else setInvalid(true);
  };

  const open = async (attachment: Attachment) => {
    if (!attachment.file) return openLink(attachment.url);
    setOpening(attachment.id);
    setMessage(null);
    setNotice(null);
    try {
      setNotice((await onOpenFile(attachment)) || null);
    } catch (error) {
      setMessage((error instanceof Error && error.message) || "That file couldn't be opened.");
    } finally {
      setOpening(null);
    }
  };

  const dragProps = stored
    ? {
        onDragOver: (event: DragEvent) => {
          const types = Array.from(event.dataTransfer.types);
          if (!types.includes("Files") && !types.includes("text/uri-list")) return;
          event.preventDefault();
          setOver(true);
        },
        onDragLeave: () => setOver(false),
        onDrop: (event: DragEvent) => {
          setOver(false);
          const dropped = Array.from(event.dataTransfer.files);
          if (dropped.length > 0) {
            event.preventDefault();
            void takeFiles(dropped);
            return;
          }
          if (!Array.from(event.dataTransfer.types).includes("text/uri-list")) return;
          event.preventDefault();
          const shell = pairing.current.shell;
          pairing.current.shell = null;
          // A link dragged in attaches as a link; a file's address is kept from the page.
          const link = event.dataTransfer.getData("text/uri-list").split(/\r?\n/).find((l) => l.trim() !== "" && !l.startsWith("#"));
          if (link) {
            attachText(link.trim());
            return;
          }
          if (shell && performance.now() - shell.at < DROP_PAIRING_MS) void takePaths(shell.paths);
          else pairing.current.page = performance.now();
        },
      }
    : {};

  const waiting = files?.error ? `Files are waiting to be sent: ${files.error}` : null;

  return (
    <section aria-label="Attachments" className={clsx("attachments", over && "is-over")} {...dragProps}>
      <h3 className="attachments-heading">Attachments</h3>
      {list.length > 0 && (
        <ul className="attachments-list">
          {list.map((a) => {
            const title = attachmentTitle(a);
            const host = a.file ? null : linkParts(a.url).host;
            const after = a.file
              ? opening === a.id
                ? "Opening…"
                : formatBytes(a.file.size) + (files && !files.here(a.file.id) ? " · not downloaded" : "")
              : host !== title
                ? host
                : null;
            return (
              <li key={a.id} className="attachment-row" data-attachment-id={a.id}>
                <KindIcon attachment={a} />
                <button type="button" className="attachment-title" title={a.file ? title : a.url} onClick={() => void open(a)}>
                  {title}
                </button>
                {after && <span className="attachment-meta">{after}</span>}
                <Button
                  variant="ghost"
                  size="icon-xs"
                  className="attachment-remove"
                  aria-label={`Remove ${title}`}
                  onClick={() => onChange(removeAttachment(latest.current, a.id))}
                >
                  <XIcon aria-hidden="true" />
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      <div className="attachments-input">
        <Input
          value={text}
          onChange={(event) => {
            setText(event.target.value);
            setInvalid(false);
          }}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
          placeholder={stored ? "Paste a link, or drop a file" : "Paste a link to attach it"}
          aria-label="Attach a link"
          aria-invalid={invalid || undefined}
          inputMode="url"
          autoCapitalize="off"
          autoCorrect="off"
          spellCheck={false}
        />
        {stored && (
          <>
            <Button variant="ghost" size="icon-sm" aria-label="Attach a file" title="Attach a file" onClick={() => chooser.current?.click()}>
              <PaperclipIcon aria-hidden="true" />
            </Button>
            <input
              ref={chooser}
              type="file"
              multiple
              hidden
              data-slot="attach-file-input"
              onChange={(event) => {
                const chosen = Array.from(event.target.files ?? []);
                event.target.value = "";
                void takeFiles(chosen);
              }}
            />
          </>
        )}
      </div>
      {message ? (
        <p role="alert" className="attachments-message is-error">
          {message}
        </p>
      ) : notice ? (
        <p role="status" className="attachments-message">
          {notice}
        </p>
      ) : waiting ? (
        <p className="attachments-message">{waiting}</p>
      ) : null}
    </section>
  );
}
