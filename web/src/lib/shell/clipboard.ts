// Pictures to the desktop's clipboard through the shell.
//
// Native command: plugin:clipboard-manager|write_image {png: base64} or
//   {rgba: base64, width, height} -> null.

import { bytesToBase64 } from "../base64";
import { invoke } from "./bridge";

export async function writePng(png: Blob | Uint8Array): Promise<void> {
  const bytes = png instanceof Uint8Array ? png : new Uint8Array(await png.arrayBuffer());
  await invoke("plugin:clipboard-manager|write_image", { png: bytesToBase64(bytes) });
}

export function writeRgba(rgba: Uint8Array, width: number, height: number): Promise<void> {
  return invoke("plugin:clipboard-manager|write_image", { rgba: bytesToBase64(rgba), width, height });
}
