import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { base64ToBytes, bytesToBase64 } from "../base64";
import { shellFetch } from "./http";

type Handler = (args: Record<string, unknown>) => unknown;

function installBridge(handlers: Record<string, Handler>) {
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  (globalThis as { window?: unknown }).window = {
    __QUORBEL__: {
      label: "main",
      listen: () => () => {},
      invoke: async (command: string, args: Record<string, unknown> = {}) => {
        calls.push({ command, args });
        const handler = handlers[command];
        if (!handler) throw new Error(`${command} is not supported`);
        return handler(args);
      },
    },
  };
  return calls;
}

const encode = (text: string) => bytesToBase64(new TextEncoder().encode(text));

describe("shellFetch", () => {
  beforeEach(() => vi.useRealTimers());
  afterEach(() => {
    delete (globalThis as { window?: unknown }).window;
  });

  it("sends the request through the shell and streams the body piece by piece", async () => {
    const pieces = [{ data: encode("data: 1\n\n"), done: false }, { data: encode("data: 2\n\n"), done: false }, { data: "", done: true }];
    const calls = installBridge({
      "plugin:http|fetch": () => 7,
      "plugin:http|fetch_send": () => ({
        status: 200,
        statusText: "OK",
        headers: [["content-type", "text/event-stream"]],
        url: "https://api.example.test/v1/messages",
      }),
      "plugin:http|fetch_read_body": () => pieces.shift(),
    });
    const response = await shellFetch("https://api.example.test/v1/messages", {
      method: "POST",
      headers: { "x-api-key": "k", "content-type": "application/json" },
      body: JSON.stringify({ q: 1 }),
    });
    expect(response.status).toBe(200);
    expect(response.headers.get("content-type")).toBe("text/event-stream");
    expect(response.url).toBe("https://api.example.test/v1/messages");
    expect(await response.text()).toBe("data: 1\n\ndata: 2\n\n");

    const sent = calls[0].args;
    expect(sent.method).toBe("POST");
    expect(sent.headers).toEqual(expect.arrayContaining([["x-api-key", "k"]]));
    expect(new TextDecoder().decode(base64ToBytes(sent.data as string))).toBe('{"q":1}');
    expect(calls.filter((c) => c.command === "plugin:http|fetch_read_body")).toHaveLength(3);
  });

  it("turns a refused address into a TypeError, as a network failure", async () => {
    installBridge({
      "plugin:http|fetch": () => {
        throw new Error("requests to https://evil.test are not allowed");
      },
    });
    await expect(shellFetch("https://evil.test/")).rejects.toThrow(TypeError);
  });

  it("an abort while waiting for the head cancels the native request", async () => {
    let releaseHead: (head: unknown) => void = () => {};
    const calls = installBridge({
      "plugin:http|fetch": () => 3,
      "plugin:http|fetch_send": () => new Promise((resolve) => (releaseHead = resolve)),
      "plugin:http|fetch_cancel": () => null,
    });
    const controller = new AbortController();
    const pending = shellFetch("https://api.example.test/slow", { signal: controller.signal });
    await new Promise((r) => setTimeout(r, 0));
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: "AbortError" });
    expect(calls.map((c) => c.command)).toContain("plugin:http|fetch_cancel");
    releaseHead({ status: 200, statusText: "OK", headers: [], url: "" });
  });

  it("cancelling the body stops the download, and a 204 has no body at all", async () => {
    const calls = installBridge({
      "plugin:http|fetch": () => 5,
      "plugin:http|fetch_send": () => ({ status: 200, statusText: "OK", headers: [], url: "https://api.example.test/a" }),
      "plugin:http|fetch_read_body": () => ({ data: encode("x"), done: false }),
      "plugin:http|fetch_cancel_body": () => null,
    });
    const response = await shellFetch("https://api.example.test/a");
    const reader = response.body!.getReader();
    await reader.read();
    await reader.cancel();
    expect(calls.map((c) => c.command)).toContain("plugin:http|fetch_cancel_body");

    installBridge({
      "plugin:http|fetch": () => 6,
      "plugin:http|fetch_send": () => ({ status: 204, statusText: "No Content", headers: [], url: "https://api.example.test/b" }),
      "plugin:http|fetch_cancel_body": () => null,
    });
    const empty = await shellFetch("https://api.example.test/b", { method: "DELETE" });
    expect(empty.status).toBe(204);
    expect(empty.body).toBeNull();
  });
});
