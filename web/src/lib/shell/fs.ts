// File access through the shell: paths under the home folder (or a folder picked in the
// open dialog during this run). Whole-file writes are atomic on the native side.
//
// Native commands:
//   plugin:fs|exists          {path}                                   -> boolean
//   plugin:fs|mkdir           {path, options: {recursive?}}            -> null
//   plugin:fs|read_text_file  {path}                                   -> string (invalid UTF-8 as U+FFFD)
//   plugin:fs|read_file       {path}                                   -> base64 string
//   plugin:fs|stat            {path}                                   -> {file, size}
//   plugin:fs|write_text_file {path, contents, options: {append?, create?}} -> null
//   plugin:fs|write_file      {path, data: base64, options: {append?, create?}} -> null
//   plugin:fs|watch           {paths: string[], options: {recursive?: false}} -> rid
//   plugin:resources|close    {rid}                                    -> null (ends a watch)
// Event "fs://watch" {rid, kind, paths}: kind is "create", "modify", "remove", "rename",
// "attributes" or "other".

import { base64ToBytes, bytesToBase64 } from "../base64";
import { invoke, listen } from "./bridge";

export const WATCH_EVENT = "fs://watch";

export interface WriteOptions {
  append?: boolean;
  /** False: fail when the file does not exist yet. */
  create?: boolean;
}

export interface WatchEvent {
  kind: "create" | "modify" | "remove" | "rename" | "attributes" | "other";
  paths: string[];
}

/** Whether the path is a regular file, and its size in bytes. */
export interface FileFacts {
  file: boolean;
  size: number;
}

export function stat(path: string): Promise<FileFacts> {
  return invoke<FileFacts>("plugin:fs|stat", { path });
}

export function exists(path: string): Promise<boolean> {
  return invoke<boolean>("plugin:fs|exists", { path });
}

export function mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  return invoke("plugin:fs|mkdir", { path, options });
}

export function readTextFile(path: string): Promise<string> {
  return invoke<string>("plugin:fs|read_text_file", { path });
}

export async function readFile(path: string): Promise<Uint8Array> {
  return base64ToBytes(await invoke<string>("plugin:fs|read_file", { path }));
}

export function writeTextFile(path: string, contents: string, options: WriteOptions = {}): Promise<void> {
  return invoke("plugin:fs|write_text_file", { path, contents, options });
}

export function writeFile(path: string, data: Uint8Array, options: WriteOptions = {}): Promise<void> {
  return invoke("plugin:fs|write_file", { path, data: bytesToBase64(data), options });
}

/**
 * Watches files or folders (a folder's direct entries); with `delayMs` the callback runs once
 * per burst, that long after its last event. Resolves to a function that ends the watch.
 */
export async function watch(
  paths: string | string[],
  callback: (event: WatchEvent) => void,
  options: { delayMs?: number } = {},
): Promise<() => void> {
  const list = Array.isArray(paths) ? paths : [paths];
  // Listen first, so no event between the watch's start and the listener is lost.
  const pending: { rid?: number; early: { rid: number; event: WatchEvent }[] } = { early: [] };
  let timer: ReturnType<typeof setTimeout> | undefined;
  let last: WatchEvent | undefined;
  const deliver = (event: WatchEvent) => {
    if (!options.delayMs) return callback(event);
    last = event;
    clearTimeout(timer);
    timer = setTimeout(() => last && callback(last), options.delayMs);
  };
  const unlisten = await listen<{ rid: number; kind: WatchEvent["kind"]; paths: string[] }>(WATCH_EVENT, ({ payload }) => {
    if (!payload) return;
    const event = { kind: payload.kind, paths: payload.paths };
    if (pending.rid === undefined) pending.early.push({ rid: payload.rid, event });
    else if (payload.rid === pending.rid) deliver(event);
  });
  let rid: number;
  try {
    rid = await invoke<number>("plugin:fs|watch", { paths: list, options: { recursive: false } });
  } catch (error) {
    unlisten();
    throw error;
  }
  pending.rid = rid;
  for (const early of pending.early.splice(0)) if (early.rid === rid) deliver(early.event);
  return () => {
    clearTimeout(timer);
    unlisten();
    invoke("plugin:resources|close", { rid }).catch(() => {});
  };
}
