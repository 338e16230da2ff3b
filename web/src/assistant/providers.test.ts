import { describe, expect, it } from "vitest";
import { buildAssistantContext } from "./context";
import { claudeAnswer, fakeApi, geminiAnswer, namedEvents, responsesAnswer, type Answer } from "./provider-fakes";
import type { ProviderKey } from "./provider-table";
import {
  CUT_SHORT,
  checkProviderKey,
  modelLabel,
  runProvider,
  usableGeminiModels,
  usableGrokModels,
  usableOpenAiModels,
  type AssistantEvent,
} from "./providers";

const KEY = "sk-ant-SECRET-key-1234";
const context = buildAssistantContext({ version: 1, todos: [], projects: [] }, null, "America/New_York", "2026-10-29T19:05:00.000Z");

async function run(provider: ProviderKey, ...answers: Answer[]) {
  const fetch = fakeApi(...answers);
  const events: AssistantEvent[] = [];
  await runProvider(provider, provider === "gemini" ? "gemini-2.5-flash" : provider === "grok" ? "grok-4" : "gpt-5", KEY, context, "Add milk", (e) => {
    events.push(e);
  }, undefined, { fetch });
  return { events, fetch };
}

const strip = (events: AssistantEvent[]) => events.map((e) => (e.type === "done" ? { ...e, ms: 0 } : e));

/** An error body that echoes the key, as some services do. */
const echoing = (status: number, message = `Incorrect API key provided: ${KEY}`) => ({ status, json: { error: { type: "error", message, code: status } } });

describe("Claude", () => {
  it("sends one streaming request with the fixed model, the instructions cached and strict tools", async () => {
    const { fetch } = await run("anthropic", { sse: claudeAnswer({ stop: "end_turn", text: ["ok"] }) });
    expect(fetch.seen).toHaveLength(1);
    const [request] = fetch.seen;
    expect(request.url).toBe("https://api.anthropic.com/v1/messages");
    expect(request.headers.authorization).toBe(`Bearer ${KEY}`);
    expect(request.headers["anthropic-beta"]).toContain("server-side-fallback-2026-07-01");
    expect(request.body).toMatchObject({
      model: "claude-sonnet-5-5",
      max_tokens: 8000,
      fallbacks: "default",
      thinking: { type: "adaptive" },
      output_config: { effort: "low" },
      tool_choice: { type: "auto" },
      stream: true,
      system: [{ type: "text", cache_control: { type: "ephemeral" } }],
    });
    expect(request.body.system[0].text).toMatch(/^You turn what the user says/);
    expect(request.body.messages).toEqual([{ role: "user", content: expect.stringMatching(/^<list>\n[\s\S]*<said>\nAdd milk\n<\/said>$/) }]);
    expect(request.body.tools.map((t: { name: string; strict: boolean }) => [t.name, t.strict])).toEqual([
      ["add_task", true], ["update_task", true], ["complete_task", true], ["delete_task", true], ["create_project", true],
    ]);
    expect(request.body.tools[0].input_schema.additionalProperties).toBe(false);
  });

  it("reports text, calls put together from their pieces, a cut-off call, and the end", async () => {
    const sse = claudeAnswer({
      text: ["Adding ", "it."],
      calls: [
        { id: "toolu_1", name: "add_task", json: ['{"ti', 'tle": "Mi', 'lk"}'] },
        { id: "toolu_2", name: "complete_task", json: [] },
        { id: "toolu_3", name: "add_task", json: ['{"title": "Br'] },
      ],
      stop: "max_tokens",
    });
    const { events } = await run("anthropic", { sse });
    expect(strip(events)).toEqual([
      { type: "text", text: "Adding " },
      { type: "text", text: "it." },
      { type: "op", id: "toolu_1", tool: "add_task", input: { title: "Milk" } },
      { type: "op", id: "toolu_2", tool: "complete_task", input: {} },
      { type: "op", id: "toolu_3", tool: "add_task", error: CUT_SHORT },
      { type: "done", stop: "max_tokens", model: "claude-sonnet-5-5", ms: 0, usage: { input: 1200, cached: 900, output: 321 } },
    ]);
  });

  it("passes a refusal on as the stop", async () => {
    const { events } = await run("anthropic", { sse: claudeAnswer({ stop: "refusal" }) });
    expect(events.at(-1)).toMatchObject({ type: "done", stop: "refusal" });
  });

  it.each<[string, Answer, string]>([
    ["a rejected key", echoing(401), "That Claude key wasn't accepted. Check it in Settings."],
    ["a key without access", echoing(403), "That Claude key can't use this model."],
    ["a busy service", echoing(429), "Claude is busy right now. Try again in a moment."],
    ["a failing service", echoing(529), "Claude couldn't answer (529)."],
    ["no connection", "fail", "Couldn't reach Claude. Are you online?"],
    ["a connection lost mid-answer", { sse: claudeAnswer({ text: ["a long answer ".repeat(20)] }), breakAfter: 120 }, "Couldn't reach Claude. Are you online?"],
    ["an error mid-stream", { sse: namedEvents([{ type: "error", error: { type: "overloaded_error", message: `Overloaded ${KEY}` } }]) }, "Claude couldn't answer (no status)."],
    ["an answer that stops short", { sse: namedEvents([{ type: "message_start", message: { model: "claude-sonnet-5-5", usage: {} } }]) }, "Something went wrong reaching Claude."],
  ])("answers %s with its own sentence, never the service's", async (_, answer, message) => {
    const { events } = await run("anthropic", answer);
    expect(events).toEqual([{ type: "error", message }]);
  });
});

describe("the Responses API (ChatGPT and Grok)", () => {
  const call = { id: "fc_1", call_id: "call_1", name: "add_task", arguments: '{"title":"Milk","due":"2026-10-30"}' };

  it("sends the profile's model, the instructions and loose tools; Grok's request is not stored", async () => {
    const { fetch } = await run("openai", { sse: responsesAnswer({ text: ["ok"] }) });
    const [request] = fetch.seen;
    expect(request.url).toBe("https://api.openai.com/v1/responses");
    expect(request.headers.authorization).toBe(`Bearer ${KEY}`);
    expect(request.body).toMatchObject({ model: "gpt-5", tool_choice: "auto", stream: true });
    expect(request.body.store).toBeUndefined();
    expect(request.body.instructions).toMatch(/^You turn what the user says/);
    expect(request.body.input).toMatch(/^<list>/);
    expect(request.body.tools[1]).toMatchObject({ type: "function", name: "update_task", strict: false, parameters: { type: "object" } });

    const grok = await run("grok", { sse: responsesAnswer({ model: "grok-4" }) });
    expect(grok.fetch.seen[0].url).toBe("https://api.x.ai/v1/responses");
    expect(grok.fetch.seen[0].body).toMatchObject({ model: "grok-4", store: false });
  });

  it("reports each call once, with text and the end", async () => {
    const { events } = await run("openai", { sse: responsesAnswer({ text: ["On ", "it"], calls: [call, { ...call, id: "fc_2", call_id: "call_2", arguments: '{"title":' }] }) });
    expect(strip(events)).toEqual([
      { type: "text", text: "On " },
      { type: "text", text: "it" },
      { type: "op", id: "call_1", tool: "add_task", input: { title: "Milk", due: "2026-10-30" } },
      { type: "op", id: "call_2", tool: "add_task", error: CUT_SHORT },
      { type: "done", stop: "tool_use", model: "gpt-5", ms: 0, usage: { input: 1500, cached: 1000, output: 200 } },
    ]);
  });

  it("ends with the stop refusal when the model refused", async () => {
    const { events } = await run("openai", { sse: responsesAnswer({ refusal: ["I can't ", "do that"] }) });
    expect(events).toEqual([expect.objectContaining({ type: "done", stop: "refusal" })]);
  });

  it.each<[string, ProviderKey, Answer, string]>([
    ["an answer that ends unfinished", "openai", { sse: responsesAnswer({ end: "incomplete" }) }, "ChatGPT couldn't answer that. Try again."],
    ["a stream that stops without completing", "grok", { sse: responsesAnswer({ end: "none" }) }, "Grok couldn't answer that. Try again."],
    ["a failed response", "openai", { sse: namedEvents([{ type: "response.failed", response: { error: { message: KEY } } }]) }, "ChatGPT couldn't answer that. Try again."],
    ["an error event mid-stream", "openai", { sse: namedEvents([{ type: "response.created", response: {} }, { type: "error", code: "server_error", message: KEY }]) }, "ChatGPT couldn't answer that. Try again."],
    ["a rejected key", "openai", echoing(401), "That OpenAI key wasn't accepted. Check it in Settings."],
    ["a key without access", "grok", echoing(403), "That xAI key can't use this model."],
    ["a busy service", "grok", echoing(429), "Grok is busy, or the key is out of credit. Try again shortly."],
    ["a failing service", "openai", echoing(503), "ChatGPT couldn't answer (503)."],
    ["no connection", "openai", "fail", "Couldn't reach OpenAI. Are you online?"],
    ["a connection lost mid-answer", "grok", { sse: responsesAnswer({ text: ["a long answer ".repeat(20)] }), breakAfter: 300 }, "Couldn't reach xAI. Are you online?"],
  ])("answers %s with its own sentence (%s)", async (_, provider, answer, message) => {
    const { events } = await run(provider, answer);
    expect(events).toEqual([{ type: "error", message }]);
  });
});

describe("Gemini", () => {
  it("sends the request to the pinned API version with the instructions and tools", async () => {
    const { fetch } = await run("gemini", { sse: geminiAnswer([{ parts: [{ text: "ok" }], finishReason: "STOP" }]) });
    const [request] = fetch.seen;
    expect(request.url).toBe("https://generativelanguage.googleapis.com/v1beta/models/gemini-2.5-flash:streamGenerateContent?alt=sse");
    expect(request.headers["x-goog-api-key"]).toBe(KEY);
    expect(request.body.systemInstruction.parts[0].text).toMatch(/^You turn what the user says/);
    expect(request.body.tools[0].functionDeclarations.map((d: { name: string }) => d.name)).toEqual([
      "add_task", "update_task", "complete_task", "delete_task", "create_project",
    ]);
    expect(request.body.tools[0].functionDeclarations[0].parametersJsonSchema.type).toBe("object");
    expect(request.body.toolConfig).toEqual({ functionCallingConfig: { mode: "AUTO" } });
  });

  it("reports calls, text that isn't a thought, and the end", async () => {
    const sse = geminiAnswer([
      { parts: [{ text: "thinking", thought: true }, { text: "Sure." }] },
      { parts: [{ functionCall: { id: "fc_a", name: "add_task", args: { title: "Milk" } } }, { functionCall: { name: "create_project", args: { name: "Home" } } }] },
      { parts: [], finishReason: "STOP" },
    ]);
    const { events } = await run("gemini", { sse });
    expect(strip(events)).toEqual([
      { type: "text", text: "Sure." },
      { type: "op", id: "fc_a", tool: "add_task", input: { title: "Milk" } },
      { type: "op", id: "gemini_1", tool: "create_project", input: { name: "Home" } },
      { type: "done", stop: "tool_use", model: "gemini-2.5-flash-001", ms: 0, usage: { input: 802, cached: 100, output: 120 } },
    ]);
  });

  it.each([
    ["SAFETY", "refusal"],
    ["PROHIBITED_CONTENT", "refusal"],
    ["MAX_TOKENS", "max_tokens"],
    ["STOP", "end_turn"],
  ])("reads the finish reason %s as the stop %s", async (reason, stop) => {
    const { events } = await run("gemini", { sse: geminiAnswer([{ parts: [{ text: "x" }], finishReason: reason }]) });
    expect(events.at(-1)).toMatchObject({ type: "done", stop });
  });

  it.each<[string, Answer, string]>([
    ["a finish reason it has no word for", { sse: geminiAnswer([{ parts: [], finishReason: "RECITATION" }]) }, "Gemini couldn't answer."],
    ["a blocked prompt", { sse: geminiAnswer([{ blockReason: "OTHER" }]) }, "Gemini couldn't answer."],
    ["a rejected key", echoing(400, `API key not valid. Please pass a valid API key. ${KEY}`), "That Gemini key wasn't accepted. Check it in Settings."],
    ["a key without access", echoing(403), "That Gemini key wasn't accepted, or can't use this model."],
    ["a busy service", echoing(429), "Gemini is busy, or the key has hit its limit. Try again shortly."],
    ["a failing service", echoing(500, "Internal error"), "Gemini couldn't answer (500)."],
    ["no connection", "fail", "Couldn't reach Gemini. Are you online?"],
    ["a connection lost mid-answer", { sse: geminiAnswer([{ parts: [{ text: "a long answer ".repeat(20) }] }, { finishReason: "STOP" }]), breakAfter: 60 }, "Couldn't reach Gemini. Are you online?"],
  ])("answers %s with its own sentence", async (_, answer, message) => {
    const { events } = await run("gemini", answer);
    expect(events).toEqual([{ type: "error", message }]);
  });
});

describe("aborting", () => {
  it.each<ProviderKey>(["anthropic", "openai", "gemini"])("reports nothing for %s once aborted", async (provider) => {
    const fetch = fakeApi("hang");
    const events: AssistantEvent[] = [];
    const controller = new AbortController();
    const done = runProvider(provider, "m", KEY, context, "x", (e) => {
      events.push(e);
    }, controller.signal, { fetch });
    await new Promise((r) => setTimeout(r, 20));
    controller.abort();
    await done;
    expect(events).toEqual([]);
  });
});

describe("the key check", () => {
  it("lists the usable models best first", () => {
    expect(usableOpenAiModels(["gpt-5", "gpt-5-mini", "gpt-4.1", "gpt-4o", "gpt-5.1.2", "o3"])).toEqual(["gpt-5-mini", "gpt-5", "gpt-4.1"]);
    expect(usableGeminiModels([
      { name: "models/gemini-2.5-pro" }, { name: "models/gemini-3-flash", supportedActions: ["generateContent"] },
      { name: "models/gemini-2.5-flash" }, { name: "models/gemini-embedding-001" }, { name: "models/gemini-4-flash", supportedActions: ["embedContent"] },
    ])).toEqual(["gemini-3-flash", "gemini-2.5-flash", "gemini-2.5-pro"]);
    expect(usableGrokModels([{ id: "grok-3", created: 10 }, { id: "grok-4", created: 20 }, { id: "grok-4.1", created: 20 }, { id: "grok-2-vision", created: 30 }])).toEqual(["grok-4.1", "grok-4", "grok-3"]);
  });

  it.each<[ProviderKey, Answer, { model: string; models: string[] }]>([
    ["anthropic", { json: { id: "claude-sonnet-5-5", type: "model", display_name: "Claude Sonnet 5.5", created_at: "2026-01-01T00:00:00Z" } }, { model: "claude-sonnet-5-5", models: ["claude-sonnet-5-5"] }],
    ["openai", { json: { object: "list", data: [{ id: "gpt-5", created: 1 }, { id: "gpt-5-mini", created: 2 }, { id: "gpt-4o", created: 3 }] } }, { model: "gpt-5-mini", models: ["gpt-5-mini", "gpt-5"] }],
    ["gemini", { json: { models: [{ name: "models/gemini-2.5-pro", supportedActions: ["generateContent"] }, { name: "models/gemini-2.5-flash", supportedActions: ["generateContent"] }] } }, { model: "gemini-2.5-flash", models: ["gemini-2.5-flash", "gemini-2.5-pro"] }],
  ])("finds the models a %s key can use", async (provider, answer, found) => {
    await expect(checkProviderKey(provider, KEY, { fetch: fakeApi(answer) })).resolves.toEqual(found);
  });

  it.each<[ProviderKey, Answer, string]>([
    ["anthropic", echoing(401), "That Claude key wasn't accepted. Make sure it was copied in full."],
    ["openai", echoing(401), "That OpenAI key wasn't accepted. Make sure it was copied in full."],
    ["grok", echoing(429), "Grok is busy, or the key is out of credit. Try again shortly."],
    ["gemini", echoing(400, "API key not valid."), "That Gemini key wasn't accepted. Make sure it was copied in full."],
    ["openai", { json: { object: "list", data: [{ id: "o3" }] } }, "That key works, but can't use any ChatGPT chat models."],
    ["grok", { json: { object: "list", data: [] } }, "That key works, but can't use any Grok chat models."],
    ["gemini", "fail", "Couldn't reach Gemini. Are you online?"],
    ["gemini", { json: { models: [{ name: "models/gemini-embedding-001" }] } }, "That key works, but can't use any Gemini chat models."],
    ["anthropic", echoing(429), "Claude is busy right now. Try again in a moment."],
    ["grok", echoing(401), "That xAI key wasn't accepted. Make sure it was copied in full."],
  ])("says why a %s key can't be used", async (provider, answer, message) => {
    await expect(checkProviderKey(provider, KEY, { fetch: fakeApi(answer) })).rejects.toThrow(new Error(message));
  });
});

describe("model labels", () => {
  it.each([
    ["gpt-5-mini", "GPT-5 mini"],
    ["gpt-5.1", "GPT-5.1"],
    ["gemini-2.5-flash", "Gemini 2.5 Flash"],
    ["gemini-3-pro", "Gemini 3 Pro"],
    ["grok-4", "Grok 4"],
    ["claude-sonnet-5-5", "Claude Sonnet"],
    ["claude-opus-4", "Claude Opus"],
    ["claude-haiku", "Claude"],
    ["quorbel-example", "Built-in example"],
    ["quorbel-local", "Read by Quorbel"],
    ["mystery-1", "mystery-1"],
  ])("%s reads %s", (id, label) => {
    expect(modelLabel(id)).toBe(label);
  });
});
