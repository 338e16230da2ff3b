// Hands addresses and files to the desktop's default applications.
//
// Native commands:
//   plugin:opener|open_url           {url}        -> null (mailto:, tel:, http:, https: only)
//   plugin:opener|open_path          {path}       -> null (files directly inside the cache's
//                                                    "attachments" folder only)
//   plugin:opener|reveal_item_in_dir {paths: string[]} -> null (the file manager shows them)

import { invoke } from "./bridge";

export function openUrl(url: string): Promise<void> {
  return invoke("plugin:opener|open_url", { url });
}

export function openPath(path: string): Promise<void> {
  return invoke("plugin:opener|open_path", { path });
}

export function revealItemInDir(paths: string | string[]): Promise<void> {
  return invoke("plugin:opener|reveal_item_in_dir", { paths: Array.isArray(paths) ? paths : [paths] });
}
