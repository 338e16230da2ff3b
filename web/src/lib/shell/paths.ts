// Path helpers of the shell and the app's own folders.
//
// Native commands:
//   plugin:path|resolve_directory {directory: "AppData" | "AppLocalData" | "AppCache" |
//                                  "AppConfig" | "Home" | "Temp", path?: string} -> string
//   plugin:path|join / resolve {paths: string[]} -> string
//   plugin:path|dirname / extname / normalize {path} -> string; basename {path, ext?} -> string
//   plugin:path|is_absolute {path} -> boolean

import { invoke } from "./bridge";

export type AppFolder = "AppData" | "AppLocalData" | "AppCache" | "AppConfig" | "Home" | "Temp";

export function appFolder(directory: AppFolder, path?: string): Promise<string> {
  return invoke<string>("plugin:path|resolve_directory", { directory, path });
}

/** "$XDG_CACHE_HOME/com.quorbel.app": the attachments folder lives inside it. */
export function appCacheDir(): Promise<string> {
  return appFolder("AppCache");
}

export function appDataDir(): Promise<string> {
  return appFolder("AppData");
}

export function join(...paths: string[]): Promise<string> {
  return invoke<string>("plugin:path|join", { paths });
}

export function dirname(path: string): Promise<string> {
  return invoke<string>("plugin:path|dirname", { path });
}

export function basename(path: string, ext?: string): Promise<string> {
  return invoke<string>("plugin:path|basename", { path, ext });
}
