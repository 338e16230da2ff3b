// Board drag in a real engine: the built main page in headless Chromium with the board on,
// cards dragged with the mouse between columns. Each step waits on the page, never on a clock.
import { createServer, type Server } from "node:http";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const CHROMIUM = process.env.QUORBEL_CHROMIUM ?? "/usr/lib/chromium/chromium";
const WEB = resolve(__dirname, "../../..");
const TYPES: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".woff2": "font/woff2", ".svg": "image/svg+xml" };

const ago = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
const todo = (id: string, title: string, order: number, extra: Record<string, unknown> = {}) => ({
  id, title, order, projectId: null, parentId: null, done: false, completedAt: null, urgent: false, dueAt: null,
  createdAt: ago(20), updatedAt: ago(20), ...extra,
});
const LIST = {
  version: 1,
  projects: [],
  todos: [
    todo("w", "Write the brief", 0),
    todo("s", "Ship the release", 1),
    todo("r", "Read the notes", 2),
    todo("six", "Six days ago", 3, { done: true, completedAt: ago(6) }),
    todo("eight", "Eight days ago", 4, { done: true, completedAt: ago(8) }),
  ],
};

let out = "";
let server: Server;
let base = "";
let browser: Browser;

beforeAll(async () => {
  out = mkdtempSync(join(tmpdir(), "quorbel-board-"));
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

async function open(): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1800, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript((list) => {
    if (!sessionStorage.getItem("seeded")) {
      localStorage.setItem("quorbel:data", JSON.stringify(list));
      localStorage.setItem("quorbel:view", "board");
      sessionStorage.setItem("seeded", "1");
    }
  }, LIST);
  await page.goto(`${base}/index.html`);
  await page.waitForSelector("[data-testid=board] [data-todo-id]");
  return page;
}

const column = (page: Page, label: string) => page.locator(`[data-slot=board-column][aria-label="${label}"]`);
const cardsIn = (page: Page, label: string) => column(page, label).locator("[data-slot=board-card] .board-card-title").allTextContents();
const stored = (page: Page, id: string) =>
  page.evaluate((which) => JSON.parse(localStorage.getItem("quorbel:data") ?? "{}").todos.find((t: { id: string }) => t.id === which), id);

/** A change drawn inside a view transition takes the pointer until it has finished. */
const settled = (page: Page) =>
  page.waitForFunction(() => {
    try {
      return !document.documentElement.matches(":active-view-transition");
    } catch {
      return true;
    }
  });

async function drag(page: Page, title: string, to: string) {
  await settled(page);
  const card = await page.locator("[data-slot=board-card]", { hasText: title }).first().boundingBox();
  const target = await column(page, to).boundingBox();
  if (!card || !target) throw new Error("nothing to drag");
  const from = { x: card.x + card.width / 2, y: card.y + card.height / 2 };
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 8, from.y + 2, { steps: 3 });
  await page.waitForSelector("[data-slot=board][data-dragging]");
  // The card stays in its column, faded, while a lifted copy follows the pointer.
  await page.waitForSelector("[data-slot=board-card][data-carried]");
  await page.waitForSelector("[data-slot=board-card][data-lifted]");
  const at = { x: target.x + target.width / 2, y: target.y + 40 };
  await page.mouse.move(at.x, at.y, { steps: 12 });
  await page.waitForSelector(`[data-slot=board-column][aria-label="${to}"][data-over]`);
  // The lifted copy is under the pointer, wherever the board sits in the window.
  const lifted = await page.locator("[data-slot=board-card][data-lifted]").boundingBox();
  expect(lifted).not.toBeNull();
  expect(at.x).toBeGreaterThanOrEqual(lifted!.x);
  expect(at.x).toBeLessThanOrEqual(lifted!.x + lifted!.width);
  expect(at.y).toBeGreaterThanOrEqual(lifted!.y);
  expect(at.y).toBeLessThanOrEqual(lifted!.y + lifted!.height);
  await page.mouse.up();
  await page.waitForSelector("[data-slot=board]:not([data-dragging])");
}

describe("board drag in Chromium", () => {
  it("shows the last week's done only, and a drop on In progress sets the status", async () => {
    const page = await open();
    expect(await cardsIn(page, "Done")).toEqual(["Six days ago"]);
    await drag(page, "Write the brief", "In progress");
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("quorbel:data") ?? "{}").todos.find((t: { id: string }) => t.id === "w")?.phase?.is === "in_progress");
    expect(await cardsIn(page, "In progress")).toEqual(["Write the brief"]);
    expect(await page.locator("[role=dialog]").count()).toBe(0);
    await page.context().close();
  }, 60_000);

  it("a drop on its own column changes nothing", async () => {
    const page = await open();
    await drag(page, "Read the notes", "To do");
    expect(await cardsIn(page, "To do")).toEqual(["Write the brief", "Ship the release", "Read the notes"]);
    expect((await stored(page, "r")).updatedAt).toBe(LIST.todos[2].updatedAt);
    expect(await page.locator("[role=dialog]").count()).toBe(0);
    await page.context().close();
  }, 60_000);

  it("a drop on Done completes the card, on In review asks for the link first", async () => {
    const page = await open();
    await drag(page, "Ship the release", "Done");
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("quorbel:data") ?? "{}").todos.find((t: { id: string }) => t.id === "s")?.done === true);
    expect((await cardsIn(page, "Done"))[0]).toBe("Ship the release");

    await drag(page, "Read the notes", "In review");
    const dialog = page.getByRole("dialog", { name: "Mark in review" });
    await dialog.waitFor();
    expect((await stored(page, "r")).review ?? null).toBeNull();
    await dialog.getByRole("textbox", { name: "Review link" }).fill("example.com/pr/7");
    await dialog.getByRole("textbox", { name: "Review link" }).press("Enter");
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("quorbel:data") ?? "{}").todos.find((t: { id: string }) => t.id === "r")?.review?.url === "https://example.com/pr/7");
    expect(await cardsIn(page, "In review")).toEqual(["Read the notes"]);
    await page.context().close();
  }, 60_000);
});
