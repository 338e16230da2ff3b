// The file store as the main window uses it: keeps taken files, answers their bytes, and keeps
// the store in step with sync.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { Attachment, TodoList } from "../../lib/todo-list";
import { fileAttachment, referencedFileIds, refuseFile } from "./attachments";
import { createFileStore, LOCAL_ONLY_SYNC, NOT_HERE, type FileStore, type FileSync } from "./file-store";

export const SEND_DELAY_MS = 2500;

export interface FilesApi {
  available: boolean;
  take(files: readonly File[]): Promise<{ attachments: Attachment[]; refused: string | null }>;
  bytes(attachment: Attachment): Promise<Uint8Array>;
  here(fileId: string): boolean;
  error: string | null;
}

const newId = () => crypto.randomUUID();

let shared: FileStore | null = null;
function deviceStore(): FileStore {
  shared ??= createFileStore(typeof indexedDB === "undefined" ? undefined : indexedDB);
  return shared;
}

async function bytesOf(file: File): Promise<Uint8Array> {
  return new Uint8Array(await file.arrayBuffer());
}

export function useFileStore(
  sync: FileSync = LOCAL_ONLY_SYNC,
  doc: TodoList | null,
  syncOk = false,
  store: FileStore = deviceStore(),
): FilesApi {
  const [hereIds, setHereIds] = useState<ReadonlySet<string>>(() => new Set());
  const [error, setError] = useState<string | null>(null);
  const latest = useRef({ sync, store });
  latest.current = { sync, store };

  const reread = useCallback(() => {
    if (!store.available) return;
    store.list().then(
      (records) => setHereIds(new Set(records.map((r) => r.id))),
      () => {},
    );
  }, [store]);
  useEffect(reread, [reread]);
  const markHere = useCallback((id: string) => setHereIds((set) => new Set(set).add(id)), []);

  const take = useCallback(
    async (files: readonly File[]) => {
      const attachments: Attachment[] = [];
      let refused: string | null = null;
      for (const file of files) {
        const refusal = refuseFile(file);
        if (refusal) {
          refused ??= refusal;
          continue;
        }
        const fileId = newId();
        try {
          await store.put({ id: fileId, bytes: await bytesOf(file), type: file.type, sent: false });
        } catch (e) {
          refused ??= (e instanceof Error && e.message) || "That file couldn't be kept on this device.";
          continue;
        }
        markHere(fileId);
        attachments.push(fileAttachment(file, fileId, newId(), new Date().toISOString()));
      }
      return { attachments, refused };
    },
    [store, markHere],
  );

  const bytes = useCallback(
    async (attachment: Attachment) => {
      const fileId = attachment.file?.id;
      if (!fileId) throw new Error("That isn't a file.");
      const record = await store.get(fileId).catch(() => undefined);
      if (record) return record.bytes;
      const { sync: s } = latest.current;
      if (!s.configured) throw new Error(NOT_HERE);
      const fetched = await s.download(fileId);
      await store.put({ id: fileId, bytes: fetched, type: attachment.file?.type ?? "", sent: true });
      markHere(fileId);
      return fetched;
    },
    [store, markHere],
  );

  // Sending: a while after the referenced files last changed, one send at a time.
  const referenced = useMemo(() => (doc ? referencedFileIds(doc) : null), [doc]);
  const key = referenced ? [...referenced].sort().join(",") : "";
  const sending = useRef<{ running: boolean; again: boolean }>({ running: false, again: false });
  useEffect(() => {
    if (!store.available || !referenced || !sync.configured || key === "") return;
    const send = async () => {
      if (sending.current.running) {
        sending.current.again = true;
        return;
      }
      sending.current.running = true;
      try {
        do {
          sending.current.again = false;
          setError(await latest.current.sync.sendPending(store, referenced));
        } while (sending.current.again);
      } finally {
        sending.current.running = false;
      }
    };
    const timer = setTimeout(() => void send(), SEND_DELAY_MS);
    return () => clearTimeout(timer);
  }, [key, store, sync.configured, referenced]);

  // Pruning, once per start of the page.
  const pruned = useRef(false);
  useEffect(() => {
    if (pruned.current || !store.available || !referenced) return;
    if (sync.configured && !syncOk) return;
    pruned.current = true;
    sync.cleanUp(store, referenced).then(reread, () => {
      pruned.current = false;
    });
  }, [store, referenced, sync, syncOk, reread]);

  const here = useCallback((fileId: string) => hereIds.has(fileId), [hereIds]);
  return useMemo(() => ({ available: store.available, take, bytes, here, error }), [store.available, take, bytes, here, error]);
}
