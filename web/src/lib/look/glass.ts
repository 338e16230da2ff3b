// The glass frame: in the desktop shell the native side can put tinted glass behind the
// main window. The page tells it the frame colour and whether the setting is on, and
// stamps the root so the style sheets follow (data-glass when the native glass is up,
// data-solid when the user turned glass off).
//
// Native command: frame_glass {frame: [red, green, blue] (each 0..1), show: boolean}
// -> boolean, true only when the tint layer is in place and visible. Where the platform
// has no glass it answers false.

import { inShell, invoke } from "../shell/bridge";
import { readLocal, writeLocal } from "../local-storage";
import { computedColours } from "./computed-colour";

export const GLASS_KEY = "quorbel:glass";

export type Rgb = [number, number, number];

const FALLBACK_FRAME: Rgb = [0.06, 0.08, 0.11];

/** False only when the user turned glass off; unreadable storage counts as on. */
export function glassEnabled(): boolean {
  return readLocal(GLASS_KEY) !== "off";
}

/** Reads the page's --frame colour as sRGB fractions, by painting it on a 1 x 1 canvas. */
export function probeFrameColour(): Rgb {
  const [colour] = computedColours(["var(--frame)"]);

  let context: CanvasRenderingContext2D | null = null;
  try {
    const canvas = document.createElement("canvas");
    canvas.width = 1;
    canvas.height = 1;
    context = canvas.getContext("2d", { willReadFrequently: true });
  } catch {
    context = null;
  }
  if (!context) return [...FALLBACK_FRAME];
  context.fillStyle = colour;
  context.fillRect(0, 0, 1, 1);
  const [r, g, b] = context.getImageData(0, 0, 1, 1).data;
  return [r / 255, g / 255, b / 255];
}

// Each apply bumps the version; an answer from an older call no longer stamps.
let version = 0;

/** Stamps data-solid from the setting, asks for the native glass and stamps data-glass from its answer. */
export async function applyGlass(root: HTMLElement = document.documentElement): Promise<void> {
  const mine = ++version;
  try {
    const on = glassEnabled();
    root.toggleAttribute("data-solid", !on);
    const shown = await invoke<unknown>("frame_glass", { frame: probeFrameColour(), show: on });
    if (mine === version) root.toggleAttribute("data-glass", shown === true);
  } catch {
    // the stamps stay as they were
  }
}

/** Turns glass on or off, remembers the choice, and applies it in the desktop shell. */
export async function setGlassEnabled(on: boolean): Promise<void> {
  writeLocal(GLASS_KEY, on ? null : "off");
  if (inShell()) await applyGlass();
}

/** Applies glass now and again on every theme change, so the tint follows the frame colour. */
export function watchGlass(root: HTMLElement = document.documentElement): () => void {
  if (!inShell()) return () => {};
  void applyGlass(root);
  const observer = new MutationObserver((records) => {
    const changed = records.some((record) => root.getAttribute(record.attributeName ?? "") !== record.oldValue);
    if (changed) void applyGlass(root);
  });
  observer.observe(root, { attributes: true, attributeOldValue: true, attributeFilter: ["data-velmo-theme", "class"] });
  return () => observer.disconnect();
}
