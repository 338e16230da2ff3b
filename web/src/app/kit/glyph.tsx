// Lucide's drawings as one path each, for the icons long lists draw by the hundred. Every element
// of an icon costs the page style, layout and paint on each row drawn anew, and a lucide icon is
// two to five of them. The strokes are the same, so the icon looks the same; its element carries
// the same attributes and classes as lucide's own.

import type { LucideIconData } from "lucide-react";
import type { SVGProps } from "react";

type Attrs = Record<string, string | number | undefined>;
type IconNode = LucideIconData["node"];

const NUMBER = /[-+]?(?:\d*\.\d+|\d+\.?)(?:[eE][-+]?\d+)?/g;

const num = (attrs: Attrs, key: string): number => Number(attrs[key] ?? 0) || 0;

/**
 * A path that starts with a relative move reads it as absolute; joined after another shape it
 * would move from that shape's end instead. So the first move is made absolute, and the pairs
 * after it, which a move makes relative lines, become an explicit relative line.
 */
export function absoluteStart(d: string): string {
  const text = d.trim();
  if (!text.startsWith("m")) return text;
  NUMBER.lastIndex = 1;
  const x = NUMBER.exec(text);
  const y = x && NUMBER.exec(text);
  if (!x || !y) return text;
  const rest = text.slice(NUMBER.lastIndex);
  const more = /^[\s,]*[-+.\d]/.test(rest);
  return `M${x[0]} ${y[0]}${more ? "l" : ""}${more ? rest.replace(/^[\s,]+/, "") : rest}`;
}

function roundedRect(attrs: Attrs): string {
  const x = num(attrs, "x");
  const y = num(attrs, "y");
  const w = num(attrs, "width");
  const h = num(attrs, "height");
  // As in SVG: a missing radius takes the other's value, and neither passes half the side.
  const rxGiven = attrs.rx !== undefined ? num(attrs, "rx") : attrs.ry !== undefined ? num(attrs, "ry") : 0;
  const ryGiven = attrs.ry !== undefined ? num(attrs, "ry") : rxGiven;
  const rx = Math.min(Math.max(0, rxGiven), w / 2);
  const ry = Math.min(Math.max(0, ryGiven), h / 2);
  if (rx === 0 || ry === 0) return `M${x} ${y}h${w}v${h}h${-w}z`;
  return (
    `M${x + rx} ${y}h${w - 2 * rx}a${rx} ${ry} 0 0 1 ${rx} ${ry}v${h - 2 * ry}` +
    `a${rx} ${ry} 0 0 1 ${-rx} ${ry}h${-(w - 2 * rx)}a${rx} ${ry} 0 0 1 ${-rx} ${-ry}` +
    `v${-(h - 2 * ry)}a${rx} ${ry} 0 0 1 ${rx} ${-ry}z`
  );
}

function ellipse(cx: number, cy: number, rx: number, ry: number): string {
  return `M${cx - rx} ${cy}a${rx} ${ry} 0 1 0 ${2 * rx} 0a${rx} ${ry} 0 1 0 ${-2 * rx} 0z`;
}

function points(attrs: Attrs): string {
  const list = String(attrs.points ?? "").match(NUMBER) ?? [];
  const out: string[] = [];
  for (let i = 0; i + 1 < list.length; i += 2) out.push(`${i === 0 ? "M" : "L"}${list[i]} ${list[i + 1]}`);
  return out.join("");
}

/** One shape of an icon as path data; a shape this doesn't know is left out. */
export function shapePath(name: string, attrs: Attrs): string {
  switch (name) {
    case "path":
      return absoluteStart(String(attrs.d ?? ""));
    case "line":
      return `M${num(attrs, "x1")} ${num(attrs, "y1")}L${num(attrs, "x2")} ${num(attrs, "y2")}`;
    case "rect":
      return roundedRect(attrs);
    case "circle":
      return ellipse(num(attrs, "cx"), num(attrs, "cy"), num(attrs, "r"), num(attrs, "r"));
    case "ellipse":
      return ellipse(num(attrs, "cx"), num(attrs, "cy"), num(attrs, "rx"), num(attrs, "ry"));
    case "polyline":
      return points(attrs);
    case "polygon": {
      const open = points(attrs);
      return open ? `${open}z` : "";
    }
    default:
      return "";
  }
}

/** All of an icon's shapes as one path. */
export function iconPath(node: IconNode): string {
  return node.map(([name, attrs]) => shapePath(name, attrs as Attrs)).filter(Boolean).join("");
}

export type GlyphProps = Omit<SVGProps<SVGSVGElement>, "ref">;

/**
 * An icon's drawing, or one of lucide's icon modules, which export it beside the component
 * (their typings name only the component).
 */
export type IconSource = LucideIconData | object;

function dataOf(source: IconSource): LucideIconData {
  const data = "node" in source ? (source as LucideIconData) : (source as { __iconData?: LucideIconData }).__iconData;
  if (!data || !Array.isArray(data.node)) throw new Error("glyph: not a lucide icon module");
  return data;
}

/** A component drawing the icon as one path, with lucide's attributes (aria-hidden unless labelled). */
export function glyph(source: IconSource) {
  const icon = dataOf(source);
  const d = iconPath(icon.node);
  const names = ["lucide", ...(icon.name ? [`lucide-${icon.name}`] : []), ...(icon.aliases ?? []).filter(Boolean).map((a) => `lucide-${a}`)];
  const base = names.join(" ");
  function Glyph({ className, ...props }: GlyphProps) {
    const labelled = Object.keys(props).some((key) => (key.startsWith("aria-") || key === "role" || key === "title") && props[key as keyof typeof props] != null);
    return (
      <svg
        xmlns="http://www.w3.org/2000/svg"
        width={24}
        height={24}
        viewBox="0 0 24 24"
        fill="none"
        stroke="currentColor"
        strokeWidth={2}
        strokeLinecap="round"
        strokeLinejoin="round"
        className={className ? `${base} ${className}` : base}
        aria-hidden={labelled ? undefined : "true"}
        {...props}
      >
        <path d={d} />
      </svg>
    );
  }
  Glyph.displayName = `Glyph(${icon.name ?? "icon"})`;
  return Glyph;
}
