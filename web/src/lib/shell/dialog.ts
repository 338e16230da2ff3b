// The desktop's open dialog. It never blocks the app; the promise settles when the user
// chooses or cancels.
//
// Native command: plugin:dialog|open {options: {directory?, multiple?, title?, defaultPath?,
//   filters?: [{name, extensions: string[]}]}} -> null (cancelled) | string | string[] (multiple)
// A picked path may be read and written through fs.ts for the rest of the run, even outside
// the home folder.

import { invoke } from "./bridge";

export interface OpenOptions {
  directory?: boolean;
  multiple?: boolean;
  title?: string;
  defaultPath?: string;
  filters?: { name: string; extensions: string[] }[];
}

export function open(options: OpenOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenOptions): Promise<string | null>;
export async function open(options: OpenOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { options });
}

/**
 * The desktop's save dialog, suggesting `defaultPath` as the name. Native command:
 * plugin:dialog|save {options: {title?, defaultPath?}} -> null (cancelled) | string; the named
 * path may be written through fs.ts for the rest of the run.
 */
export function save(options: { title?: string; defaultPath?: string } = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { options });
}
