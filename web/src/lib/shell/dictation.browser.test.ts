// The browser path of dictation in headless Chromium: the client built on its own, the
// browser's recogniser replaced by a stub the test drives, and Chromium's fake microphone
// feeding the level meter.
import { createServer, type Server } from "node:http";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const CHROMIUM = process.env.QUORBEL_CHROMIUM ?? "/usr/lib/chromium/chromium";
const WEB = resolve(__dirname, "../../..");

let out = "";
let server: Server;
let base = "";
let browser: Browser;

beforeAll(async () => {
  out = mkdtempSync(join(tmpdir(), "quorbel-dictation-"));
  await build({
    configFile: false,
    root: WEB,
    logLevel: "silent",
    build: {
      outDir: out,
      emptyOutDir: true,
      lib: { entry: join(WEB, "src/lib/shell/dictation.ts"), name: "Dictation", formats: ["iife"], fileName: () => "dictation.js" },
    },
  });
  const script = readFileSync(join(out, "dictation.js"));
  server = createServer((req, res) => {
    if (req.url === "/dictation.js") res.writeHead(200, { "Content-Type": "text/javascript" }).end(script);
    else res.writeHead(200, { "Content-Type": "text/html" }).end('<!doctype html><script src="/dictation.js"></script>');
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  base = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--no-sandbox", "--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream", "--autoplay-policy=no-user-gesture-required"],
  });
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await new Promise((done) => server?.close(done));
  if (out) rmSync(out, { recursive: true, force: true });
});

// A recogniser the test drives: `window.recognisers` holds every one made; `say` sends results.
function stubRecogniser() {
  type Result = { transcript: string; isFinal: boolean };
  class StubRecognition {
    lang = "";
    continuous = false;
    interimResults = false;
    onresult: ((e: unknown) => void) | null = null;
    onerror: ((e: unknown) => void) | null = null;
    onend: (() => void) | null = null;
    calls: string[] = [];
    constructor() {
      (window as unknown as { recognisers: StubRecognition[] }).recognisers.push(this);
    }
    start() {
      this.calls.push("start");
    }
    stop() {
      this.calls.push("stop"); // the test sends the last results and the end
    }
    abort() {
      this.calls.push("abort");
      setTimeout(() => {
        this.onerror?.({ error: "aborted" });
        this.onend?.();
      }, 0);
    }
    say(results: Result[]) {
      const list = results.map((r) => Object.assign([{ transcript: r.transcript }], { isFinal: r.isFinal }));
      this.onresult?.({ results: list });
    }
    end() {
      this.onend?.();
    }
    fail(code: string) {
      this.onerror?.({ error: code });
      this.onend?.();
    }
  }
  const w = window as unknown as Record<string, unknown>;
  w.recognisers = [];
  w.SpeechRecognition = StubRecognition;
  w.webkitSpeechRecognition = StubRecognition;
  w.seen = [];
  w.levels = [];
}

async function open(withRecogniser = true): Promise<Page> {
  const context = await browser.newContext();
  const page = await context.newPage();
  if (withRecogniser) await page.addInitScript(stubRecogniser);
  else
    await page.addInitScript(() => {
      const w = window as unknown as Record<string, unknown>;
      delete w.SpeechRecognition;
      delete w.webkitSpeechRecognition;
    });
  await page.goto(`${base}/index.html`);
  await page.waitForFunction(() => "Dictation" in window);
  return page;
}

// Starts dictation in the page; handlers write into window.seen and window.levels.
const start = (page: Page) =>
  page.evaluate(async () => {
    const w = window as unknown as Record<string, any>;
    w.handle = await w.Dictation.startDictation({
      onText: (text: string, final: boolean) => w.seen.push(`text ${text}${final ? " (final)" : ""}`),
      onLevel: (level: number) => w.levels.push(level),
      onError: (message: string) => w.seen.push(`error ${message}`),
      onEnd: () => w.seen.push("end"),
    });
    const r = w.recognisers[0];
    return { lang: r.lang, continuous: r.continuous, interimResults: r.interimResults, calls: r.calls };
  });

const seen = (page: Page) => page.evaluate(() => (window as unknown as { seen: string[] }).seen);
const say = (page: Page, results: { transcript: string; isFinal: boolean }[]) =>
  page.evaluate((r) => (window as unknown as { recognisers: { say(r: unknown): void }[] }).recognisers[0].say(r), results);

describe("dictation in a plain browser", () => {
  it("canDictate needs the browser's recogniser", async () => {
    expect(await (await open()).evaluate(() => (window as any).Dictation.canDictate())).toBe(true);
    expect(await (await open(false)).evaluate(() => (window as any).Dictation.canDictate())).toBe(false);
  });

  it("joins every result's first transcript, final only when all are, and ends after stop", async () => {
    const page = await open();
    expect(await start(page)).toEqual({ lang: "en-US", continuous: true, interimResults: true, calls: ["start"] });
    await say(page, [{ transcript: "buy", isFinal: false }]);
    await say(page, [{ transcript: "buy milk", isFinal: true }, { transcript: " tomorrow ", isFinal: false }]);
    await page.evaluate(() => (window as any).handle.stop());
    await say(page, [{ transcript: "buy milk", isFinal: true }, { transcript: " tomorrow", isFinal: true }]);
    await page.evaluate(() => (window as any).recognisers[0].end());
    expect(await seen(page)).toEqual(["text buy", "text buy milk tomorrow", "text buy milk tomorrow (final)", "end"]);
  });

  it("an error shows the table's sentence, then the end", async () => {
    const page = await open();
    await start(page);
    await page.evaluate(() => (window as any).recognisers[0].fail("no-speech"));
    expect(await seen(page)).toEqual(["error Didn't catch anything. Try again, or type.", "end"]);
  });

  it("the fake microphone drives the level meter, and cancel silences everything", async () => {
    const page = await open();
    await start(page);
    await page.waitForFunction(() => (window as any).levels.some((level: number) => level > 0), undefined, { timeout: 30_000 });
    const levels: number[] = await page.evaluate(() => (window as any).levels);
    expect(levels.every((level) => level >= 0 && level <= 1)).toBe(true);
    await say(page, [{ transcript: "buy", isFinal: false }]);
    await page.evaluate(() => (window as any).handle.cancel());
    const counted = await page.evaluate(() => (window as any).levels.length);
    await say(page, [{ transcript: "buy milk", isFinal: true }]);
    // The aborted recogniser's "aborted" error and end come a moment later: wait a few frames.
    await page.evaluate(() => new Promise((done) => setTimeout(done, 300)));
    expect(await seen(page)).toEqual(["text buy"]);
    expect(await page.evaluate(() => (window as any).levels.length)).toBe(counted);
    expect(await page.evaluate(() => (window as any).recognisers[0].calls)).toEqual(["start", "abort"]);
  });
});
