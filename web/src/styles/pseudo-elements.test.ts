// The reset gives box-sizing to elements only: a rule on every element's ::before and ::after
// has WebKit work out both pseudo-elements' styles for each element it styles. These checks
// keep such a rule from coming back, and keep pseudo-elements that need border-box asking for it.
import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import postcss, { type AtRule, type Node, type Rule } from "postcss";
import { describe, expect, it } from "vitest";

const src = resolve(__dirname, "..");

const PSEUDO = /::?(before|after)\b/;
/** A pseudo-element of any element at all, with nothing before it to narrow which. */
const EVERY_ELEMENT = /^\*?::?(before|after)$/;
const SIZE = /^(width|height|min-width|min-height|max-width|max-height|inline-size|block-size)$/;
const BOX = /^(padding|border)(-(top|right|bottom|left|inline|block)(-(start|end))?)?(-width)?$/;

function inReducedMotion(rule: Rule): boolean {
  for (let node = rule.parent as Node | undefined; node; node = node.parent as Node | undefined) {
    if (node.type === "atrule" && /prefers-reduced-motion/.test((node as AtRule).params)) return true;
  }
  return false;
}

interface Found {
  everyElement: string[];
  sizedWithoutBoxSizing: string[];
}

function scan(css: string, where: string): Found {
  const found: Found = { everyElement: [], sizedWithoutBoxSizing: [] };
  postcss.parse(css).walkRules((rule) => {
    const pseudo = rule.selectors.filter((s) => PSEUDO.test(s));
    if (pseudo.length === 0) return;
    if (!inReducedMotion(rule)) for (const s of pseudo) if (EVERY_ELEMENT.test(s.trim())) found.everyElement.push(`${where}: ${s}`);
    const props = rule.nodes.flatMap((node) => (node.type === "decl" ? [node.prop.toLowerCase()] : []));
    const sized = props.some((p) => SIZE.test(p));
    const boxed = props.some((p) => BOX.test(p));
    if (sized && boxed && !props.includes("box-sizing")) found.sizedWithoutBoxSizing.push(`${where}: ${rule.selector}`);
  });
  return found;
}

describe("pseudo-element rules", () => {
  it.each([
    ["*::before, *::after { box-sizing: border-box; }", 2, 0],
    ["::after { content: ''; }", 1, 0],
    [".a > *::before { content: ''; }", 0, 0],
    ["@media (prefers-reduced-motion: reduce) { *::before { animation: none; } }", 0, 0],
    [".chip::before { content: ''; width: 8px; border: 1px solid; }", 0, 1],
    [".chip::before { content: ''; width: 8px; padding: 2px; box-sizing: border-box; }", 0, 0],
    [".chip::after { content: ''; inset: 0; border-radius: 4px; height: 2px; }", 0, 0],
    ["[data-x] .chip:hover::after { content: ''; }", 0, 0],
  ])("%s", (css, every, sized) => {
    const found = scan(css, "case");
    expect(found.everyElement).toHaveLength(every);
    expect(found.sizedWithoutBoxSizing).toHaveLength(sized);
  });

  it("the app's stylesheets have none for every element, and size no pseudo-element without box-sizing", () => {
    const files = readdirSync(src, { recursive: true, encoding: "utf8" }).filter((file) => file.endsWith(".css"));
    expect(files.length).toBeGreaterThan(5);
    const all: Found = { everyElement: [], sizedWithoutBoxSizing: [] };
    for (const file of files) {
      const found = scan(readFileSync(join(src, file), "utf8"), file);
      all.everyElement.push(...found.everyElement);
      all.sizedWithoutBoxSizing.push(...found.sizedWithoutBoxSizing);
    }
    expect(all).toEqual({ everyElement: [], sizedWithoutBoxSizing: [] });
  });
});
