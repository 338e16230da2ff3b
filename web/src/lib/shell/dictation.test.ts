import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DictationHandlers } from "./dictation";

type Listener = (event: { event: string; payload: unknown }) => void;

// The shell's bridge as the page sees it: commands answered by the test, events sent by it.
function installShell(answers: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  const listeners = new Map<string, Set<Listener>>();
  const calls: string[] = [];
  vi.stubGlobal("window", {
    __QUORBEL__: {
      label: "main",
      listen: (event: string, fn: Listener) => {
        if (!listeners.has(event)) listeners.set(event, new Set());
        listeners.get(event)!.add(fn);
        return () => listeners.get(event)!.delete(fn);
      },
      invoke: async (command: string, args: Record<string, unknown> = {}) => {
        calls.push(Object.keys(args).length ? `${command} ${JSON.stringify(args)}` : command);
        const answer = answers[command];
        return answer ? answer(args) : null;
      },
    },
  });
  const send = (event: string, payload: unknown) => listeners.get(event)?.forEach((fn) => fn({ event, payload }));
  const listening = () => [...listeners.values()].reduce((n, set) => n + set.size, 0);
  return { calls, send, listening };
}

function recorder() {
  const seen: string[] = [];
  const handlers: DictationHandlers = {
    onText: (text, final) => seen.push(`text ${text}${final ? " (final)" : ""}`),
    onLevel: (level) => seen.push(`level ${level}`),
    onError: (message) => seen.push(`error ${message}`),
    onEnd: () => seen.push("end"),
  };
  return { seen, handlers };
}

async function client() {
  vi.resetModules();
  return import("./dictation");
}

beforeEach(() => vi.stubGlobal("navigator", { language: "en-GB" }));
afterEach(() => vi.unstubAllGlobals());

describe("speechAvailable", () => {
  it("asks the native side once per page load", async () => {
    const shell = installShell({ speech_available: () => true });
    const { speechAvailable, canDictate } = await client();
    const answers = await Promise.all([speechAvailable(), speechAvailable(), canDictate()]);
    expect(answers).toEqual([true, true, true]);
    expect(await speechAvailable()).toBe(true);
    expect(shell.calls).toEqual(["speech_available"]);
  });

  it("answers false when the command fails, and outside the shell", async () => {
    installShell({
      speech_available: () => {
        throw new Error("Dictation isn't available in this build yet.");
      },
    });
    expect(await (await client()).speechAvailable()).toBe(false);
    vi.stubGlobal("window", {});
    expect(await (await client()).speechAvailable()).toBe(false);
  });
});

describe("canDictate outside the shell", () => {
  it("needs a recogniser class and media devices", async () => {
    const cases: [Record<string, unknown>, Record<string, unknown>, boolean][] = [
      [{}, { mediaDevices: {} }, false],
      [{ SpeechRecognition: class {} }, { mediaDevices: {} }, true],
      [{ webkitSpeechRecognition: class {} }, { mediaDevices: {} }, true],
      [{ webkitSpeechRecognition: class {} }, {}, false],
    ];
    for (const [win, nav, expected] of cases) {
      vi.stubGlobal("window", win);
      vi.stubGlobal("navigator", { language: "en-GB", ...nav });
      expect(await (await client()).canDictate()).toBe(expected);
    }
  });
});

describe("startDictation in the shell", () => {
  it("listens before it starts, with the page's language, and ends once", async () => {
    const shell = installShell({
      speech_start: () => {
        expect(shell.listening()).toBe(4);
        return null;
      },
    });
    const { seen, handlers } = recorder();
    const handle = await (await client()).startDictation(handlers);
    expect(shell.calls).toEqual(['speech_start {"locale":"en-GB"}']);
    shell.send("speech://level", 0.25);
    shell.send("speech://text", { text: "buy", final: false });
    handle.stop();
    shell.send("speech://text", { text: "buy milk", final: true });
    shell.send("speech://end", null);
    shell.send("speech://end", null);
    shell.send("speech://text", { text: "later", final: false });
    expect(seen).toEqual(["level 0.25", "text buy", "text buy milk (final)", "end"]);
    expect(shell.calls).toEqual(['speech_start {"locale":"en-GB"}', 'speech_stop {"keep":true}']);
    expect(shell.listening()).toBe(0);
  });

  it("after cancel no handler runs, whatever the native side still sends", async () => {
    const shell = installShell();
    const { seen, handlers } = recorder();
    const handle = await (await client()).startDictation(handlers);
    shell.send("speech://text", { text: "buy", final: false });
    handle.cancel();
    for (const [event, payload] of [
      ["speech://text", { text: "buy milk", final: true }],
      ["speech://level", 0.5],
      ["speech://error", "Couldn't open the microphone: Access denied"],
      ["speech://end", null],
    ] as const)
      shell.send(event, payload);
    expect(seen).toEqual(["text buy"]);
    expect(shell.calls.at(-1)).toBe('speech_stop {"keep":false}');
    expect(shell.listening()).toBe(0);
  });

  it("passes errors on and keeps listening for the end", async () => {
    const shell = installShell();
    const { seen, handlers } = recorder();
    await (await client()).startDictation(handlers);
    shell.send("speech://error", "Say it can't listen in this language yet. You can type instead.");
    shell.send("speech://end", null);
    expect(seen).toEqual(["error Say it can't listen in this language yet. You can type instead.", "end"]);
  });

  it("a refused start rejects with the command's text and calls no handler", async () => {
    const shell = installShell({
      speech_start: () => {
        throw new Error("Speech recognition isn't available here. You can type instead.");
      },
    });
    const { seen, handlers } = recorder();
    await expect((await client()).startDictation(handlers)).rejects.toThrow(
      "Speech recognition isn't available here. You can type instead.",
    );
    shell.send("speech://end", null);
    expect(seen).toEqual([]);
    expect(shell.listening()).toBe(0);
  });
});

describe("browser error texts", () => {
  it("maps the browser's codes", async () => {
    const { browserErrorMessage } = await client();
    expect(browserErrorMessage("not-allowed")).toBe("Quorbel needs the microphone. Allow it in the browser, or type instead.");
    expect(browserErrorMessage("network")).toBe("Speech recognition needs a connection in this browser.");
    expect(browserErrorMessage("bad-grammar")).toBe("Listening stopped. Try again, or type.");
  });
});
