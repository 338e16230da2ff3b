// The main panel's raised look (its two soft shadows and its hairline edge) and the right
// drawer's window shadow, each painted once into a small nine-slice image worn as a border
// image. WebKit painting without compositing blurs a box shadow again on every repaint it
// touches: about 100 ms for the whole panel, and a third of every repaint while the task sheet
// is open; the image is a copy. The style sheets keep the plain box shadows for wherever no
// image could be made (no canvas, tokens not loaded yet).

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

type Shadow = { drop: number; blur: number; colour: string };

type ShadowSpec = {
  radius: number;
  /** Drawn in order; lengths in CSS pixels. */
  shadows: readonly Shadow[];
  /** A hairline drawn on the box's edge, if any. */
  edge?: string;
  /** How far the image reaches outside the box: top, right, bottom, left. */
  outset: readonly [number, number, number, number];
  /** How far each slice reaches into the box. */
  reach: number;
};

/**
 * Draws the shadows (and the edge) around a rounded box with room for each corner and a
 * two-pixel middle, and clears the box itself. Null where there is no 2D canvas.
 */
function drawShadowImage(spec: ShadowSpec, scale: number, make: () => Canvas | null): string | null {
  const [top, right, bottom, left] = spec.outset;
  const box = 2 * spec.reach + 2;
  const canvas = make();
  let g: CanvasRenderingContext2D | null = null;
  try {
    g = canvas?.getContext("2d") ?? null;
  } catch {
    g = null;
  }
  if (!canvas || !g) return null;
  canvas.width = Math.round((box + left + right) * scale);
  canvas.height = Math.round((box + top + bottom) * scale);
  g.scale(scale, scale);
  const shape = (inset: number) => {
    g.beginPath();
    g.roundRect(left + inset, top + inset, box - 2 * inset, box - 2 * inset, Math.max(0, spec.radius - inset));
  };
  // The shape goes far off the image and only its shadow is sent back, so no edge of the
  // fill is left behind once the box is cleared. Shadow lengths are in image pixels.
  const away = 10_000;
  for (const { drop, blur, colour } of spec.shadows) {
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
  if (spec.edge) {
    g.strokeStyle = spec.edge;
    g.lineWidth = 1;
    shape(0.5);
    g.stroke();
  }
  return canvas.toDataURL();
}

/**
 * The panel's shadows and edge around its rounded box, with the slice in image pixels. Null
 * where there is no 2D canvas.
 */
export function drawPanelShadow(look: PanelLook, scale: number, make: () => Canvas | null = newCanvas): PanelShadow | null {
  const url = drawShadowImage(
    {
      radius: look.radius,
      shadows: [
        { drop: 8, blur: 24, colour: look.far },
        { drop: 1, blur: 3, colour: look.near },
      ],
      edge: look.edge,
      outset: [SHADOW_OUTSET, SHADOW_OUTSET, SHADOW_OUTSET, SHADOW_OUTSET],
      reach: REACH,
    },
    scale,
    make,
  );
  return url ? { url, slice: Math.round(SHADOW_SLICE * scale) } : null;
}

// The right drawer's window shadow (0 26px 65px): a blur reaches three deviations, one and a
// half times its length, and the drop moves that reach down.
const DRAWER_DROP = 26;
const DRAWER_BLUR = 65;
const DRAWER_REACH_OUT = Math.ceil(1.5 * DRAWER_BLUR);
/** Outside the drawer: top, right, bottom, left. */
const DRAWER_OUTSET = [DRAWER_REACH_OUT - DRAWER_DROP, DRAWER_REACH_OUT, DRAWER_REACH_OUT + DRAWER_DROP, DRAWER_REACH_OUT] as const;
/** Into the drawer, past where the shadow changes along an edge near a corner. */
const DRAWER_REACH_IN = DRAWER_REACH_OUT + DRAWER_DROP;
/** Each slice in CSS pixels: top, right, bottom, left. */
const DRAWER_SLICE = DRAWER_OUTSET.map((out) => out + DRAWER_REACH_IN);

export type DrawerShadow = { url: string; slice: number[] };

/** The right drawer's shadow around its square box, with its slices in image pixels. */
export function drawDrawerShadow(colour: string, scale: number, make: () => Canvas | null = newCanvas): DrawerShadow | null {
  const url = drawShadowImage(
    { radius: 0, shadows: [{ drop: DRAWER_DROP, blur: DRAWER_BLUR, colour }], outset: DRAWER_OUTSET, reach: DRAWER_REACH_IN },
    scale,
    make,
  );
  return url ? { url, slice: DRAWER_SLICE.map((px) => Math.round(px * scale)) } : null;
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

/**
 * Paints the images and stamps the root so the panel and the right drawer wear them; clears
 * the stamps where none could be made.
 */
export function applyPanelShadow(root: HTMLElement = document.documentElement): boolean {
  const look = readPanelLook(root);
  const scale = window.devicePixelRatio || 1;
  const shadow = look && drawPanelShadow(look, scale);
  const drawer = look && drawDrawerShadow(look.far, scale);
  if (!shadow || !drawer) {
    root.removeAttribute("data-panel-shadow");
    root.removeAttribute("data-drawer-shadow");
    return false;
  }
  root.style.setProperty("--panel-shadow-image", `url("${shadow.url}")`);
  root.style.setProperty("--panel-shadow-slice", String(shadow.slice));
  root.style.setProperty("--panel-shadow-width", `${SHADOW_SLICE}px`);
  root.style.setProperty("--panel-shadow-outset", `${SHADOW_OUTSET}px`);
  root.style.setProperty("--drawer-shadow-image", `url("${drawer.url}")`);
  root.style.setProperty("--drawer-shadow-slice", drawer.slice.join(" "));
  root.style.setProperty("--drawer-shadow-width", DRAWER_SLICE.map((px) => `${px}px`).join(" "));
  root.style.setProperty("--drawer-shadow-outset", DRAWER_OUTSET.map((px) => `${px}px`).join(" "));
  root.setAttribute("data-panel-shadow", "");
  root.setAttribute("data-drawer-shadow", "");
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
