// @vitest-environment jsdom
// The page shells stamp theme and touch layout from inline head scripts, before any
// module runs. These tests take those scripts out of each shell and run them against
// jsdom's document with different stored values, host stamps and addresses.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";

const pages = resolve(__dirname, "../../../pages");
const root = document.documentElement;

function shell(page: string): Document {
  return new DOMParser().parseFromString(readFileSync(resolve(pages, page), "utf8"), "text/html");
}

function inlineScripts(page: string): string[] {
  return [...shell(page).head.querySelectorAll("script:not([src])")].map((script) => script.textContent ?? "");
}

interface Setup {
  stored?: string;
  host?: string;
  query?: string;
  coarse?: boolean;
  brokenStorage?: boolean;
}

function run(page: string, { stored, host, query = "", coarse, brokenStorage }: Setup = {}) {
  for (const name of root.getAttributeNames()) if (name !== "lang") root.removeAttribute(name);
  localStorage.clear();
  if (stored !== undefined) localStorage.setItem("quorbel:theme2", stored);
  if (brokenStorage) {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("storage is off");
    });
  }
  if (host) root.setAttribute("data-theme", host);
  window.history.replaceState(null, "", `/${page}${query}`);
  if (coarse !== undefined) {
    window.matchMedia = ((q: string) => ({ matches: coarse && q === "(pointer: coarse) and (hover: none)" })) as never;
  }
  // Scripts in the head run as classic scripts in the page's global scope.
  for (const code of inlineScripts(page)) window.eval(code);
  return { theme: root.getAttribute("data-velmo-theme"), dark: root.classList.contains("dark") };
}

afterEach(() => {
  vi.restoreAllMocks();
  delete (window as { matchMedia?: unknown }).matchMedia;
});

describe("theme stamp", () => {
  const cases: Array<[string, Setup, "light" | "dark"]> = [
    ["stored light", { stored: "light" }, "light"],
    ["stored dark beats a light host", { stored: "dark", host: "light" }, "dark"],
    ["stored light beats a dark host", { stored: "light", host: "dark" }, "light"],
    ["nothing stored, no host", {}, "dark"],
    ["nothing stored, light host", { host: "light" }, "light"],
    ["stored 'system' counts as absent", { stored: "system", host: "light" }, "light"],
    ["unknown host stamp", { host: "sepia" }, "dark"],
    ["unreadable storage falls back to the host", { brokenStorage: true, host: "light" }, "light"],
  ];

  for (const page of ["index.html", "popover.html"]) {
    it.each(cases)(`${page}: %s`, (_name, setup, expected) => {
      expect(run(page, setup)).toEqual({ theme: expected, dark: expected === "dark" });
    });
  }

  it("stamps the toast dark even when the main window is light", () => {
    expect(run("toast.html", { stored: "light", host: "light" })).toEqual({ theme: "dark", dark: true });
  });
});

describe("touch stamp", () => {
  it.each([
    ["?touch", { query: "?touch" }, true],
    ["?touch=iphone", { query: "?touch=iphone" }, true],
    ["?touch on a mouse", { query: "?touch", coarse: false }, true],
    ["a coarse pointer without hover", { coarse: true }, true],
    ["a mouse", { coarse: false }, false],
    ["no media queries at all", {}, false],
  ] as Array<[string, Setup, boolean]>)("main page with %s", (_name, setup, touch) => {
    run("index.html", setup);
    expect(root.hasAttribute("data-touch")).toBe(touch);
  });

  it("is only on the main page", () => {
    run("popover.html", { query: "?touch" });
    expect(root.hasAttribute("data-touch")).toBe(false);
  });
});

describe("page shells", () => {
  it.each([
    ["index.html", "Quorbel", "../src/app/main.tsx"],
    ["popover.html", "Quorbel Quick Add", "../src/app/quick-add-main.tsx"],
    ["toast.html", "Quorbel reminders", "../src/reminders/toast-main.tsx"],
  ])("%s has its title, viewport, icon, an empty root and its entry", (page, title, entry) => {
    const doc = shell(page);
    expect(doc.documentElement.lang).toBe("en");
    expect(doc.characterSet).toBe("UTF-8");
    expect(doc.title).toBe(title);
    expect(doc.querySelector('meta[name="viewport"]')?.getAttribute("content")).toBe(
      "width=device-width, initial-scale=1.0, viewport-fit=cover",
    );
    expect(doc.querySelector('link[rel="icon"]')).not.toBeNull();
    expect(doc.body.children).toHaveLength(1);
    expect(doc.body.firstElementChild?.id).toBe("root");
    expect(doc.body.firstElementChild?.childNodes).toHaveLength(0);
    expect(doc.querySelector(`script[type="module"][src="${entry}"]`)).not.toBeNull();
  });

  it("stamps before any style sheet or module is requested", () => {
    for (const page of ["index.html", "popover.html", "toast.html"]) {
      const head = [...shell(page).head.children];
      const firstStamp = head.findIndex((el) => el.tagName === "SCRIPT" && !el.hasAttribute("src"));
      const firstLoad = head.findIndex((el) => el.matches('link[rel="stylesheet"], script[src]'));
      expect(firstStamp).toBeGreaterThanOrEqual(0);
      expect(firstStamp).toBeLessThan(firstLoad);
    }
  });
});
