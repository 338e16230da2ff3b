// Drag reorder in a real engine: the built main page in headless Chromium, its list in local
// storage, rows dragged with the mouse and held with a finger. Each step waits on the drag's
// own announcements, never on a clock.
import { createServer, type Server } from "node:http";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const CHROMIUM = process.env.QUORBEL_CHROMIUM ?? "/usr/lib/chromium/chromium";
const WEB = resolve(__dirname, "../../..");
const AT = "2026-05-01T00:00:00.000Z";

const TYPES: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png", ".woff2": "font/woff2", ".svg": "image/svg+xml" };

const todo = (id: string, title: string, order: number, extra: Record<string, unknown> = {}) => ({
  id, title, order, projectId: null, parentId: null, done: false, completedAt: null, urgent: false, dueAt: null,
  createdAt: AT, updatedAt: AT, ...extra,
});
const LIST = {
  version: 1,
  projects: [],
  todos: [todo("a", "First", 0), todo("b", "Second", 1), todo("c", "Third", 2), todo("d", "Fourth", 3)],
};

let out = "";
let server: Server;
let base = "";
let browser: Browser;

beforeAll(async () => {
  out = mkdtempSync(join(tmpdir(), "quorbel-drag-"));
  await build({ configFile: join(WEB, "vite.config.ts"), logLevel: "silent", build: { outDir: out, emptyOutDir: true } });
  server = createServer((req, res) => {
    const path = join(out, decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname));
    if (!path.startsWith(out) || !existsSync(path)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[extname(path)] ?? "application/octet-stream" }).end(readFileSync(path));
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  base = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
  browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ["--no-sandbox"] });
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await new Promise((done) => server?.close(done));
  if (out) rmSync(out, { recursive: true, force: true });
});

async function open(query = "", touch = false): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 900, height: 700 }, hasTouch: touch });
  const page = await context.newPage();
  await page.addInitScript((list) => {
    if (!sessionStorage.getItem("seeded")) {
      localStorage.setItem("quorbel:data", JSON.stringify(list));
      sessionStorage.setItem("seeded", "1");
    }
    // The live region keeps only the latest announcement; keep every one for the test.
    const heard: string[] = [];
    (window as unknown as { heard: string[] }).heard = heard;
    new MutationObserver(() => {
      for (const el of document.querySelectorAll('[id^="DndLiveRegion"]')) {
        const text = el.textContent ?? "";
        if (text && heard[heard.length - 1] !== text) heard.push(text);
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  }, LIST);
  await page.goto(`${base}/index.html${query}`);
  await page.waitForSelector("[data-testid=todo-titles] [data-todo-id]");
  return page;
}

const titles = (page: Page) =>
  page.$$eval("[data-testid=todo-titles] [data-todo-id] .row-title", (els) => els.map((el) => el.textContent));
const storedOrder = (page: Page) =>
  page.evaluate(() => {
    const doc = JSON.parse(localStorage.getItem("quorbel:data") ?? "{}");
    return [...doc.todos].sort((x: { order: number }, y: { order: number }) => x.order - y.order).map((t: { title: string }) => t.title);
  });
const announced = (page: Page, text: string) =>
  page.waitForFunction((wanted) => (window as unknown as { heard: string[] }).heard.some((said) => said.includes(wanted)), text);

/** The drag has begun: its pick-up, or the first "is over" that can replace it in the same frame. */
const pickedUp = (page: Page, title: string) =>
  page.waitForFunction(
    (name) => (window as unknown as { heard: string[] }).heard.some((said) => said === `Picked up ${name}.` || said.startsWith(`${name} is over`)),
    title,
  );

async function centre(page: Page, title: string) {
  const box = await page.locator("[data-todo-id]", { hasText: title }).first().boundingBox();
  if (!box) throw new Error(`no row ${title}`);
  return { x: box.x + box.width / 3, y: box.y + box.height / 2 };
}

describe("drag reorder in Chromium", () => {
  it("a mouse drag moves a row to the target's place and the store keeps the order", async () => {
    const page = await open();
    const from = await centre(page, "First");
    const to = await centre(page, "Third");
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x, from.y + 6, { steps: 3 });
    await pickedUp(page, "First");
    expect(await page.evaluate(() => document.documentElement.hasAttribute("data-dragging"))).toBe(true);
    await page.waitForSelector("[data-slot=drag-preview]");
    await page.mouse.move(to.x + 40, to.y, { steps: 12 });
    await announced(page, "First is over Third.");
    await page.mouse.up();
    await announced(page, "First was dropped over Third.");
    await page.waitForFunction(() => !document.documentElement.hasAttribute("data-dragging"));
    expect(await titles(page)).toEqual(["Second", "Third", "First", "Fourth"]);
    // The drop opened nothing, and the new order reaches the stored list.
    expect(await page.locator("[role=dialog]").count()).toBe(0);
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("quorbel:data") ?? "{}").todos?.find((t: { id: string }) => t.id === "a")?.order === 2);
    expect(await storedOrder(page)).toEqual(["Second", "Third", "First", "Fourth"]);
    await page.context().close();
  }, 60_000);

  it("a row dropped back on itself changes nothing", async () => {
    const page = await open();
    const from = await centre(page, "Second");
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 30, from.y + 8, { steps: 4 });
    await pickedUp(page, "Second");
    await page.mouse.move(from.x + 30, from.y, { steps: 2 });
    await page.mouse.up();
    await announced(page, "Second was dropped over Second.");
    expect(await titles(page)).toEqual(["First", "Second", "Third", "Fourth"]);
    expect(await storedOrder(page)).toEqual(["First", "Second", "Third", "Fourth"]);
    await page.context().close();
  }, 60_000);

  it("a finger held on a row opens its action sheet and reorders nothing", async () => {
    const page = await open("?touch", true);
    const at = await centre(page, "Third");
    const cdp = await page.context().newCDPSession(page);
    const point = [{ x: at.x, y: at.y, id: 1 }];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point });
    await pickedUp(page, "Third");
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await announced(page, "Third was dropped");
    const sheet = page.getByRole("dialog", { name: "Third" });
    await sheet.waitFor();
    expect(await sheet.getByRole("button", { name: "Delete" }).count()).toBe(1);
    expect(await titles(page)).toEqual(["First", "Second", "Third", "Fourth"]);
    await page.context().close();
  }, 60_000);
});
