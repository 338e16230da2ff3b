// The task sheet's attachments: links and kept files, with a field to paste or drop more.
import { clsx } from "clsx";
import { FileIcon, FileTextIcon, ImageIcon, LinkIcon, PaperclipIcon, XIcon } from "lucide-react";
import { useRef, useState, type ClipboardEvent, type DragEvent, type KeyboardEvent } from "react";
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

  const takeFiles = async (chosen: File[]) => {
    if (!files || chosen.length === 0) return;
    const { attachments, refused } = await files.take(chosen);
    setMessage(refused);
    if (attachments.length > 0) onChange([...latest.current, ...attachments]);
  };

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
          if (!Array.from(event.dataTransfer.types).includes("Files")) return;
          event.preventDefault();
          setOver(true);
        },
        onDragLeave: () => setOver(false),
        onDrop: (event: DragEvent) => {
          setOver(false);
          const dropped = Array.from(event.dataTransfer.files);
          if (dropped.length === 0) return;
          event.preventDefault();
          void takeFiles(dropped);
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
