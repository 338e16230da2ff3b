// The day's wrap as a picture: drawn on a canvas with the bundled typeface, then shared,
// or put on the clipboard where there is nothing to share with.

import { inShell } from "../../lib/shell/bridge";
import { writePng } from "../../lib/shell/clipboard";
import type { DaySummary } from "./timeline";

export const CARD_WIDTH = 600;
export const CARD_HEIGHT = 340;
export const CARD_SCALE = 2;
export const PRODUCT = "Quorbel";
export const SHARE_FILE = "quorbel-wrap.png";

// Linux has no face for the Apple stack; Inter ships with the page.
const FONT = '"Inter Variable", "Inter", system-ui, sans-serif';
const FACES = ["700 12px", "700 112px", "500 26px", "500 15px", "800 13px", "700 14px"];

export interface ShareCardInput {
  dayLabel: string;
  summary: DaySummary;
  /** The computed colour of each project's variable; empty when none. */
  colourOf(color: string | null): string;
}

type Ctx = CanvasRenderingContext2D & { letterSpacing?: string };

function font(ctx: Ctx, face: string, spacing = "0px") {
  ctx.font = `${face} ${FONT}`;
  if ("letterSpacing" in ctx) ctx.letterSpacing = spacing;
}

function roundRect(ctx: Ctx, x: number, y: number, w: number, h: number, r: number) {
  ctx.beginPath();
  if (typeof ctx.roundRect === "function") ctx.roundRect(x, y, w, h, r);
  else {
    ctx.moveTo(x + r, y);
    ctx.arcTo(x + w, y, x + w, y + h, r);
    ctx.arcTo(x + w, y + h, x, y + h, r);
    ctx.arcTo(x, y + h, x, y, r);
    ctx.arcTo(x, y, x + w, y, r);
    ctx.closePath();
  }
  ctx.fill();
}

/** Waits for the faces the card uses; a page without the font API draws with what it has. */
export async function loadCardFonts(doc: Document = document): Promise<void> {
  const fonts = (doc as Document & { fonts?: FontFaceSet }).fonts;
  if (!fonts?.load) return;
  await Promise.all(FACES.map((face) => fonts.load(`${face} ${FONT}`, "0123456789 done Quorbel").catch(() => [])));
}

export function drawShareCard(canvas: HTMLCanvasElement, { dayLabel, summary, colourOf }: ShareCardInput): void {
  canvas.width = CARD_WIDTH * CARD_SCALE;
  canvas.height = CARD_HEIGHT * CARD_SCALE;
  const ctx = canvas.getContext("2d") as Ctx | null;
  if (!ctx) throw new Error("no 2D canvas");
  ctx.setTransform(CARD_SCALE, 0, 0, CARD_SCALE, 0, 0);
  ctx.textBaseline = "alphabetic";
  ctx.textAlign = "left";

  ctx.fillStyle = "#1b212a";
  roundRect(ctx, 0, 0, CARD_WIDTH, CARD_HEIGHT, 20);

  font(ctx, "700 12px", "1.2px");
  ctx.fillStyle = "#8a8f96";
  ctx.fillText(dayLabel.toUpperCase(), 36, 52);

  const count = String(summary.done);
  font(ctx, "700 112px", "-4px");
  ctx.fillStyle = "#f5f5f5";
  ctx.fillText(count, 32, 160);
  const countWidth = ctx.measureText(count).width;
  font(ctx, "500 26px");
  ctx.fillStyle = "#bdbdbd";
  ctx.fillText("done", 32 + countWidth + 16, 158);

  font(ctx, "500 15px");
  let x = 36;
  for (const tally of summary.byProject.slice(0, 5)) {
    if (x > 480) break;
    const text = `${tally.name} ${tally.count}`;
    const width = ctx.measureText(text).width + 40;
    ctx.fillStyle = "#222832";
    roundRect(ctx, x, 200, width, 30, 8);
    ctx.fillStyle = colourOf(tally.color) || "#62748e";
    ctx.beginPath();
    ctx.arc(x + 16, 215, 4, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = "#e6e6e6";
    ctx.fillText(text, x + 28, 220);
    x += width + 8;
  }

  const parts: string[] = [];
  if (summary.urgentCleared > 0) parts.push(`${summary.urgentCleared} urgent cleared`);
  if (summary.streak >= 2) parts.push(`${summary.streak}-day streak`);
  if (parts.length > 0) {
    font(ctx, "500 15px");
    ctx.fillStyle = "#8a8f96";
    ctx.fillText(parts.join("  ·  "), 36, 268);
  }

  ctx.fillStyle = "#de2f26";
  roundRect(ctx, 540, 280, 24, 24, 6);
  font(ctx, "800 13px");
  ctx.fillStyle = "#ffffff";
  ctx.textAlign = "center";
  ctx.fillText(PRODUCT[0], 552, 297);
  ctx.textAlign = "left";
  font(ctx, "700 14px");
  ctx.fillStyle = "#bdbdbd";
  ctx.fillText(PRODUCT, 478, 297);
}

export function canvasPng(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("toBlob failed"))), "image/png"),
  );
}

export type ShareResult = "shared" | "copied" | "unsupported";

export interface ShareTargets {
  inShell(): boolean;
  writeShellPng(png: Blob): Promise<void>;
  navigator: Pick<Navigator, "canShare" | "share" | "clipboard"> | undefined;
  ClipboardItem: typeof ClipboardItem | undefined;
}

const defaultTargets = (): ShareTargets => ({
  inShell,
  writeShellPng: (png) => writePng(png),
  navigator: typeof navigator === "undefined" ? undefined : navigator,
  ClipboardItem: typeof ClipboardItem === "undefined" ? undefined : ClipboardItem,
});

export async function shareCard(canvas: HTMLCanvasElement, preferShare: boolean, targets: ShareTargets = defaultTargets()): Promise<ShareResult> {
  const png = await canvasPng(canvas);
  const nav = targets.navigator;
  const file = typeof File === "undefined" ? null : new File([png], SHARE_FILE, { type: "image/png" });
  const canShareFile = () => !!(file && typeof nav?.canShare === "function" && typeof nav.share === "function" && nav.canShare({ files: [file] }));
  if (preferShare && canShareFile()) {
    await nav!.share({ files: [file!], title: PRODUCT });
    return "shared";
  }
  if (targets.inShell()) {
    await targets.writeShellPng(png);
    return "copied";
  }
  if (nav?.clipboard?.write && targets.ClipboardItem) {
    await nav.clipboard.write([new targets.ClipboardItem({ "image/png": png })]);
    return "copied";
  }
  if (canShareFile()) {
    await nav!.share({ files: [file!], title: PRODUCT });
    return "shared";
  }
  return "unsupported";
}
