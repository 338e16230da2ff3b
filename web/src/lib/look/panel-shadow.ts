// The main panel's raised look (its two soft shadows and its hairline edge), painted once
// into a small nine-slice image that the panel wears as its border image. WebKit painting
// without compositing blurs a box shadow again on every repaint it touches, about 100 ms
// for the whole panel; the image is a copy. The style sheet keeps the plain box shadow
// for wherever no image could be made (no canvas, tokens not loaded yet).

import { computedColours } from "./computed-colour";

/** How far the shadows reach outside the panel, and how far the slices reach into it. */
export const SHADOW_OUTSET = 40;
const REACH = 48;
export const SHADOW_SLICE = SHADOW_OUTSET + REACH;

export type PanelLook = {
  radius: number;
  /** The near and the far shadow colours, and the edge colour, as CSS colours. */
  near: string;
  far: string;
  edge: string;
};

export type PanelShadow = { url: string; slice: number };

type Canvas = { width: number; height: number; getContext(kind: "2d"): CanvasRenderingContext2D | null; toDataURL(): string };

function newCanvas(): Canvas | null {
  try {
    return document.createElement("canvas");
  } catch {
    return null;
  }
}

/**
 * Draws the panel's shadows and edge around a rounded box with room for each corner and a
 * two-pixel middle, clears the box itself, and returns the image with its slice in image
 * pixels. Null where there is no 2D canvas.
 */
export function drawPanelShadow(look: PanelLook, scale: number, make: () => Canvas | null = newCanvas): PanelShadow | null {
  const box = 2 * REACH + 2;
  const size = box + 2 * SHADOW_OUTSET;
  const canvas = make();
  let g: CanvasRenderingContext2D | null = null;
  try {
    g = canvas?.getContext("2d") ?? null;
  } catch {
    g = null;
  }
  if (!canvas || !g) return null;
  canvas.width = canvas.height = Math.round(size * scale);
  g.scale(scale, scale);
  const shape = (inset: number) => {
    g.beginPath();
    g.roundRect(SHADOW_OUTSET + inset, SHADOW_OUTSET + inset, box - 2 * inset, box - 2 * inset, Math.max(0, look.radius - inset));
  };
  // The shape goes far off the image and only its shadow is sent back, so no edge of the
  // fill is left behind once the box is cleared. Shadow lengths are in image pixels.
  const away = 10_000;
  for (const [drop, blur, colour] of [[8, 24, look.far], [1, 3, look.near]] as const) {
    g.save();
    g.translate(-away, 0);
    g.shadowColor = colour;
    g.shadowBlur = blur * scale;
    g.shadowOffsetX = away * scale;
    g.shadowOffsetY = drop * scale;
    g.fillStyle = "#000";
    shape(0);
    g.fill();
    g.restore();
  }
  g.globalCompositeOperation = "destination-out";
  shape(0);
  g.fill();
  g.globalCompositeOperation = "source-over";
  g.strokeStyle = look.edge;
  g.lineWidth = 1;
  shape(0.5);
  g.stroke();
  return { url: canvas.toDataURL(), slice: Math.round(SHADOW_SLICE * scale) };
}

/** The panel's look as the style sheets resolve it now, or null while the tokens are not loaded. */
export function readPanelLook(root: HTMLElement = document.documentElement): PanelLook | null {
  const radius = parseFloat(getComputedStyle(root).getPropertyValue("--velmo-radius-panel"));
  if (!Number.isFinite(radius)) return null;
  const [near, far, edge] = computedColours([
    "var(--velmo-color-shadow-control)",
    "var(--velmo-color-shadow-window)",
    "var(--velmo-color-border-default)",
  ]);
  return { radius, near, far, edge };
}

/** Paints the image and stamps the root so the panel wears it; clears the stamp where none could be made. */
export function applyPanelShadow(root: HTMLElement = document.documentElement): boolean {
  const look = readPanelLook(root);
  const shadow = look && drawPanelShadow(look, window.devicePixelRatio || 1);
  if (!shadow) {
    root.removeAttribute("data-panel-shadow");
    return false;
  }
  root.style.setProperty("--panel-shadow-image", `url("${shadow.url}")`);
  root.style.setProperty("--panel-shadow-slice", String(shadow.slice));
  root.style.setProperty("--panel-shadow-width", `${SHADOW_SLICE}px`);
  root.style.setProperty("--panel-shadow-outset", `${SHADOW_OUTSET}px`);
  root.setAttribute("data-panel-shadow", "");
  return true;
}

/** Applies the image now and again whenever the theme or the screen's pixel density changes. */
export function watchPanelShadow(root: HTMLElement = document.documentElement): () => void {
  const apply = () => applyPanelShadow(root);
  if (!apply() && document.readyState !== "complete") window.addEventListener("load", apply, { once: true });
  const observer = new MutationObserver((records) => {
    if (records.some((record) => root.getAttribute(record.attributeName ?? "") !== record.oldValue)) apply();
  });
  observer.observe(root, { attributes: true, attributeOldValue: true, attributeFilter: ["data-velmo-theme", "class"] });
  let density: MediaQueryList | null = null;
  const follow = () => {
    density?.removeEventListener("change", onDensity);
    density = typeof window.matchMedia === "function" ? window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`) : null;
    density?.addEventListener("change", onDensity);
  };
  const onDensity = () => {
    apply();
    follow();
  };
  follow();
  return () => {
    observer.disconnect();
    density?.removeEventListener("change", onDensity);
    window.removeEventListener("load", apply);
  };
}
