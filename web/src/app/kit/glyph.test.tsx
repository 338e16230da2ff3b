import { Calendar, Link2, Users } from "lucide-react";
import * as calendarIcon from "lucide-react/icons/calendar";
import * as linkIcon from "lucide-react/icons/link-horizontal";
import * as usersIcon from "lucide-react/icons/users";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { absoluteStart, glyph, iconPath, shapePath } from "./glyph";

describe("absoluteStart", () => {
  it.each([
    ["a relative move with lines after it", "m17 2 4 4-4 4", "M17 2l4 4-4 4"],
    ["a relative move and one pair", "m15 5 4 4", "M15 5l4 4"],
    ["a relative move alone", "m3 3", "M3 3"],
    ["numbers run together", "m-1.5.5.5-2", "M-1.5 .5l.5-2"],
    ["a relative move followed by a command", "m9 18h6", "M9 18h6"],
    ["an absolute start, untouched", "M20 6 9 17l-5-5", "M20 6 9 17l-5-5"],
  ])("%s", (_, given, expected) => {
    expect(absoluteStart(given)).toBe(expected);
  });
});

describe("shapePath", () => {
  it.each([
    ["line", { x1: 8, x2: 16, y1: 12, y2: 12 }, "M8 12L16 12"],
    ["rect", { x: 2, y: 9, width: 2.5, height: 5 }, "M2 9h2.5v5h-2.5z"],
    ["rect", { x: 3, y: 3, width: 18, height: 18, rx: 2 }, "M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1 -2 2h-14a2 2 0 0 1 -2 -2v-14a2 2 0 0 1 2 -2z"],
    ["rect", { x: 0, y: 0, width: 4, height: 2, rx: 3 }, "M2 0h0a2 1 0 0 1 2 1v0a2 1 0 0 1 -2 1h0a2 1 0 0 1 -2 -1v0a2 1 0 0 1 2 -1z"],
    ["circle", { cx: 9, cy: 7, r: 4 }, "M5 7a4 4 0 1 0 8 0a4 4 0 1 0 -8 0z"],
    ["ellipse", { cx: 5, cy: 5, rx: 3, ry: 1 }, "M2 5a3 1 0 1 0 6 0a3 1 0 1 0 -6 0z"],
    ["polyline", { points: "22 12 16 12 14 15" }, "M22 12L16 12L14 15"],
    ["polygon", { points: "1,2 3,4 5,6" }, "M1 2L3 4L5 6z"],
    ["text", { x: 1 }, ""],
  ])("%s %j", (name, attrs, expected) => {
    expect(shapePath(name, attrs)).toBe(expected);
  });
});

describe("glyph", () => {
  const svgOpenTag = (markup: string) => markup.slice(0, markup.indexOf(">") + 1);

  it.each([
    ["Link2", linkIcon, Link2],
    ["Calendar", calendarIcon, Calendar],
    ["Users", usersIcon, Users],
  ])("draws %s as one path on lucide's own svg element", (_, source, Lucide) => {
    const Glyph = glyph(source);
    for (const props of [{ className: "row-icon" }, { className: "row-icon", role: "img", "aria-label": "Has a link" }]) {
      const ours = renderToStaticMarkup(<Glyph {...props} />);
      expect(svgOpenTag(ours)).toBe(svgOpenTag(renderToStaticMarkup(<Lucide {...props} />)));
      expect(ours.match(/<path /g)).toHaveLength(1);
    }
  });

  it("keeps every shape of the icon, each as its own subpath", () => {
    for (const source of [linkIcon, calendarIcon, usersIcon]) {
      const { node } = (source as unknown as { __iconData: { node: [string, Record<string, string>][] } }).__iconData;
      const moves = node.reduce((n, [, attrs]) => n + ((attrs.d ?? "M").match(/[Mm]/g)?.length ?? 1), 0);
      expect(iconPath(node).match(/M/g)).toHaveLength(moves);
    }
  });

  it("refuses a module that is not a lucide icon", () => {
    expect(() => glyph({ default: () => null })).toThrow(/not a lucide icon/);
  });
});
