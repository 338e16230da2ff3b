// Hands a kept file to the desktop: a copy in the cache's attachments folder, opened by the
// default application when it is a kind a viewer shows safely, else shown in its folder.
import { inShell } from "../../lib/shell/bridge";
import { save as saveDialog } from "../../lib/shell/dialog";
import { mkdir, writeFile } from "../../lib/shell/fs";
import { openPath, revealItemInDir } from "../../lib/shell/opener";
import { appCacheDir, join } from "../../lib/shell/paths";
import { opensSafely, safeFileName } from "./attachments";

export const SHOWN_IN_FOLDER = "Quorbel doesn't open this kind of file: it's shown in its folder.";

export type OpenOutcome = "opened" | "shown" | "saved" | "cancelled";

/**
 * Writes the copy to "attachments/<file id>/<name>" (two files of one name keep apart) and opens
 * or shows it. Gives what happened; "shown" wants the one-line notice.
 */
export async function openFileBytes(name: string, type: string, bytes: Uint8Array, fileId?: string): Promise<OpenOutcome> {
  const fileName = safeFileName(name);
  if (inShell()) {
    const base = await join(await appCacheDir(), "attachments");
    const folder = fileId ? await join(base, safeFileName(fileId)) : base;
    await mkdir(folder, { recursive: true });
    const path = await join(folder, fileName);
    await writeFile(path, bytes);
    if (opensSafely(type, fileName)) {
      await openPath(path);
      return "opened";
    }
    await revealItemInDir(path);
    return "shown";
  }
  const blob = new Blob([bytes as BlobPart], { type: type || "application/octet-stream" });
  const url = URL.createObjectURL(blob);
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
  if (type === "application/pdf" || fileName.toLowerCase().endsWith(".pdf")) {
    window.open(url, "_blank", "noopener");
    return "opened";
  }
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.click();
  return "saved";
}

/** Writes the file where the user names it in the save dialog; nothing is opened. */
export async function saveFileBytes(name: string, type: string, bytes: Uint8Array): Promise<OpenOutcome> {
  if (!inShell()) return openFileBytes(name, type, bytes);
  const path = await saveDialog({ defaultPath: safeFileName(name) });
  if (!path) return "cancelled";
  await writeFile(path, bytes);
  return "saved";
}
