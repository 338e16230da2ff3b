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

const LONG = {
  version: 1,
  projects: [],
  todos: Array.from({ length: 300 }, (_, n) => todo(`t${n}`, `Row ${String(n).padStart(3, "0")}`, n)),
};

async function open(query = "", touch = false, list: unknown = LIST): Promise<Page> {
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
  }, list);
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

const drawnIds = (page: Page) =>
  page.$$eval("[data-testid=todo-titles] [data-todo-id]", (els) => els.map((el) => el.getAttribute("data-todo-id")));
/** The row is drawn and lies inside the list's scroll area. */
const inView = (page: Page, id: string) =>
  page.waitForFunction((wanted) => {
    const row = document.querySelector(`[data-todo-id="${wanted}"]`);
    const area = document.querySelector(".root-list-area");
    if (!row || !area) return false;
    const a = row.getBoundingClientRect(), b = area.getBoundingClientRect();
    return a.top >= b.top - 1 && a.bottom <= b.bottom + 1;
  }, id);

describe("a long list draws the rows in view", () => {
  it("leaves rows far below out of the page and draws them once scrolled to", async () => {
    const page = await open("", false, LONG);
    const drawn = await drawnIds(page);
    expect(drawn[0]).toBe("t0");
    expect(drawn.length).toBeLessThan(100);
    expect(drawn).not.toContain("t250");
    await page.evaluate(() => {
      const row = 250 * 38;
      document.querySelector(".root-list-area")!.scrollTop = row;
    });
    await page.waitForSelector('[data-todo-id="t250"]');
    expect(await drawnIds(page)).not.toContain("t0");
    // The stand-in space keeps the drawn rows where the whole list would have them.
    const [first, second] = await page.$$eval('[data-todo-id="t250"], [data-todo-id="t251"]', (els) => els.map((el) => el.getBoundingClientRect().top));
    expect(second - first).toBeGreaterThan(30);
    await page.context().close();
  }, 60_000);

  it("a selection far down is drawn and scrolled into view", async () => {
    const page = await open("", false, LONG);
    await page.evaluate(() => window.__quorbelRoot!.ops.setSelection("t280"));
    await inView(page, "t280");
    expect(await page.getAttribute('[data-todo-id="t280"]', "data-selected")).toBe("");
    await page.evaluate(() => window.__quorbelRoot!.ops.setSelection("t3"));
    await inView(page, "t3");
    await page.context().close();
  }, 60_000);

  it("a search finds a row that was not drawn", async () => {
    const page = await open("", false, LONG);
    expect(await drawnIds(page)).not.toContain("t277");
    await page.fill("[data-slot=sidebar-search] input", "Row 277");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=todo-titles] [data-todo-id]").length === 1);
    expect(await titles(page)).toEqual(["Row 277"]);
    await page.fill("[data-slot=sidebar-search] input", "");
    await page.waitForSelector('[data-todo-id="t0"]');
    await page.context().close();
  }, 60_000);

  it("a row carried past the bottom edge scrolls the list and drops far down", async () => {
    const page = await open("", false, LONG);
    const from = await centre(page, "Row 002");
    const area = await page.locator(".root-list-area").boundingBox();
    if (!area) throw new Error("no list area");
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x, from.y + 6, { steps: 3 });
    await pickedUp(page, "Row 002");
    // Held at the bottom edge, the list scrolls on until rows far below are drawn.
    await page.mouse.move(from.x, area.y + area.height - 4, { steps: 10 });
    await page.waitForSelector('[data-todo-id="t90"]', { timeout: 30_000 });
    await page.mouse.move(from.x, area.y + area.height / 2, { steps: 6 });
    await page.waitForFunction(() => {
      const heard = (window as unknown as { heard: string[] }).heard;
      return /^Row 002 is over Row (\d+)\.$/.test(heard[heard.length - 1] ?? "");
    });
    await page.mouse.up();
    await announced(page, "Row 002 was dropped over Row");
    const said = await page.evaluate(() => (window as unknown as { heard: string[] }).heard.find((h) => h.startsWith("Row 002 was dropped over"))!);
    const target = Number(/over Row (\d+)\./.exec(said)![1]);
    expect(target).toBeGreaterThan(60);
    // The carried row now stands where the target stood, the rows between moved up one.
    await page.waitForFunction((n) => {
      const doc = JSON.parse(localStorage.getItem("quorbel:data") ?? "{}");
      const order = [...doc.todos].sort((x: { order: number }, y: { order: number }) => x.order - y.order).map((t: { id: string }) => t.id);
      return order.indexOf("t2") === n;
    }, target);
    const order = await storedOrder(page);
    expect(order.slice(0, 4)).toEqual(["Row 000", "Row 001", "Row 003", "Row 004"]);
    expect(order[target - 1]).toBe(`Row ${String(target).padStart(3, "0")}`);
    await page.context().close();
  }, 90_000);
});
