// Say it's requests to the model services, with the user's own key: the key check that also
// lists the usable models, the label of a model, and one adapter per API that sends the
// request and turns its streamed answer into the same few events. Each client is loaded when
// first needed, makes exactly one request (no retries), reaches the network through the
// window shell, and never shows or logs a service's own error text: bodies can echo the key.
import { contextText, type AssistantContext } from "./context";
import { loadNativeFetch } from "../lib/shell/native-fetch";
import { systemPrompt } from "./instructions";
import { aiProviders, type ProviderDescriptor, type ProviderKey } from "./provider-table";
import { toolDefinitions } from "./tool-definitions";

export type AssistantEvent =
  | { type: "op"; id: string; tool: string; input: unknown }
  | { type: "op"; id: string; tool: string; error: string }
  | { type: "text"; text: string }
  | { type: "done"; stop: string; model: string; ms: number; usage: { input: number; cached: number; output: number } }
  | { type: "error"; message: string };

export type EventSink = (event: AssistantEvent) => void | Promise<void>;

export const claudeModel = "claude-sonnet-5-5";

export const CUT_SHORT = "The model's change didn't come through whole.";

type Fetch = typeof globalThis.fetch;

// ---- the network ----

/** A failure of the network itself, whatever the shell's HTTP client said about it. */
export class ConnectionFailure extends TypeError {
  constructor() {
    super("network connection failed");
    this.name = "ConnectionFailure";
  }
}

function isAbort(error: unknown, signal?: AbortSignal | null): boolean {
  return (
    signal?.aborted === true ||
    (typeof error === "object" && error !== null && (error as { name?: unknown }).name === "AbortError")
  );
}

/**
 * The fetch every client gets: its failures, before the answer or while its body streams,
 * all read as a connection failure, so no adapter mistakes the HTTP client's words for the
 * service's and none of them reaches the user.
 */
export function connectionGuarded(base: Fetch): Fetch {
  return async (input, init) => {
    const signal = init?.signal ?? (input instanceof Request ? input.signal : undefined);
    let response: Response;
    try {
      response = await base(input, init);
    } catch (error) {
      if (isAbort(error, signal)) throw error;
      throw new ConnectionFailure();
    }
    if (!response.body) return response;
    const reader = response.body.getReader();
    const body = new ReadableStream<Uint8Array>({
      async pull(controller) {
        try {
          const { value, done } = await reader.read();
          if (done) controller.close();
          else controller.enqueue(value);
        } catch (error) {
          controller.error(isAbort(error, signal) ? error : new ConnectionFailure());
        }
      },
      cancel(reason) {
        return reader.cancel(reason);
      },
    });
    return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
  };
}

function causes(error: unknown): unknown[] {
  const out: unknown[] = [];
  let e: unknown = error;
  for (let i = 0; i < 5 && e != null; i++) {
    out.push(e);
    e = typeof e === "object" ? (e as { cause?: unknown }).cause : undefined;
  }
  return out;
}

function isConnectionFailure(error: unknown): boolean {
  return causes(error).some((e) => e instanceof ConnectionFailure);
}

function statusOf(error: unknown): number | undefined {
  const status = typeof error === "object" && error !== null ? (error as { status?: unknown }).status : undefined;
  return typeof status === "number" ? status : undefined;
}

// ---- versions and labels ----

export function versionOf(id: string): number[] {
  const run = /\d[\d.]*/.exec(id);
  if (!run) return [0];
  return run[0]
    .split(".")
    .filter((p) => p !== "")
    .map(Number);
}

export function compareVersions(a: number[], b: number[]): number {
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const d = (a[i] ?? 0) - (b[i] ?? 0);
    if (d !== 0) return d;
  }
  return 0;
}

const byVersionDesc = (a: string, b: string) => compareVersions(versionOf(b), versionOf(a));

export function modelLabel(id: string): string {
  if (id === "quorbel-example") return "Built-in example";
  if (id === "quorbel-local") return "Read by Quorbel";
  if (id.includes("claude-sonnet")) return "Claude Sonnet";
  if (id.includes("claude-opus")) return "Claude Opus";
  if (id.includes("claude")) return "Claude";
  if (id.startsWith("gpt-")) return "GPT-" + id.slice(4).replace(/-mini$/, " mini");
  if (id.startsWith("grok-")) return "Grok " + id.slice(5);
  if (id.startsWith("gemini-")) return "Gemini " + id.slice(7).replace(/-flash$/, " Flash").replace(/-pro$/, " Pro");
  return id;
}

export function usableOpenAiModels(ids: readonly string[]): string[] {
  return ids
    .filter((id) => /^gpt-\d+(?:\.\d+)?(?:-mini)?$/.test(id))
    .sort((a, b) => byVersionDesc(a, b) || Number(b.endsWith("-mini")) - Number(a.endsWith("-mini")));
}

export function usableGrokModels(models: readonly { id: string; created?: number }[]): string[] {
  return models
    .filter((m) => /^grok-\d+(?:\.\d+)?$/.test(m.id))
    .sort((a, b) => (b.created ?? 0) - (a.created ?? 0) || byVersionDesc(a.id, b.id))
    .map((m) => m.id);
}

export function usableGeminiModels(models: readonly { name?: string; supportedActions?: string[] }[]): string[] {
  const pro = (id: string) => (id.endsWith("-pro") ? 1 : 0);
  return models
    .filter((m) => !m.supportedActions || m.supportedActions.includes("generateContent"))
    .map((m) => (m.name ?? "").replace(/^models\//, ""))
    .filter((id) => /^gemini-\d+(?:\.\d+)?-(?:flash|pro)$/.test(id))
    .sort((a, b) => pro(a) - pro(b) || byVersionDesc(a, b));
}

// ---- failure texts ----

type SdkErrors = { APIError: Function; APIConnectionError: Function; APIUserAbortError?: Function };

export function claudeErrorText(error: unknown, sdk?: SdkErrors): string {
  if (isConnectionFailure(error) || (sdk && error instanceof sdk.APIConnectionError)) return "Couldn't reach Claude. Are you online?";
  const status = statusOf(error);
  if (status === 401) return "That Claude key wasn't accepted.";
  if (status === 403) return "That Claude key can't use this model.";
  if (status === 429) return "Claude is busy right now. Try again in a moment.";
  if (sdk && error instanceof sdk.APIError) return `Claude couldn't answer (${status ?? "no status"}).`;
  return "Something went wrong reaching Claude.";
}

export function responsesErrorText(d: Pick<ProviderDescriptor, "name" | "maker">, error: unknown, sdk?: SdkErrors): string {
  if (isConnectionFailure(error) || (sdk && error instanceof sdk.APIConnectionError)) return `Couldn't reach ${d.maker}. Are you online?`;
  const status = statusOf(error);
  if (status === 401) return `That ${d.maker} key wasn't accepted.`;
  if (status === 403) return `That ${d.maker} key can't use this model.`;
  if (status === 429) return `${d.name} is busy, or the key is out of credit. Try again shortly.`;
  if (sdk && error instanceof sdk.APIError) return `${d.name} couldn't answer (${status ?? "no status"}).`;
  return `Something went wrong reaching ${d.name}.`;
}

export function geminiErrorText(error: unknown): string {
  if (isConnectionFailure(error)) return "Couldn't reach Gemini. Are you online?";
  const status = statusOf(error);
  // The message is only looked at, never shown.
  const message = error instanceof Error ? error.message : "";
  if (status === 400 && /api key/i.test(message)) return "That Gemini key wasn't accepted.";
  if (status === 401 || status === 403) return "That Gemini key wasn't accepted, or can't use this model.";
  if (status === 429) return "Gemini is busy, or the key has hit its limit. Try again shortly.";
  if (/fetch|network/i.test(message)) return "Couldn't reach Gemini. Are you online?";
  return `Gemini couldn't answer${status !== undefined ? ` (${status})` : ""}.`;
}

// ---- clients ----

const ANTHROPIC = () => import("@anthropic-ai/sdk");
const OPENAI = () => import("openai");
const GENAI = () => import("@google/genai/web");

export interface ProviderOptions {
  /** The fetch to use; the window shell's by default. Tests hand in a fake. */
  fetch?: Fetch;
}

async function fetchFor(options?: ProviderOptions): Promise<Fetch> {
  return connectionGuarded(options?.fetch ?? (await loadNativeFetch()));
}

async function anthropicClient(key: string, options?: ProviderOptions) {
  const sdk = await ANTHROPIC();
  const client = new sdk.Anthropic({
    apiKey: key,
    baseURL: aiProviders.anthropic.base,
    fetch: await fetchFor(options),
    maxRetries: 0,
    dangerouslyAllowBrowser: true,
    logLevel: "off",
  });
  return { sdk, client };
}

const responsesDescriptors = {
  openai: { name: aiProviders.openai.name, maker: aiProviders.openai.maker, base: aiProviders.openai.base, grok: false },
  grok: { name: aiProviders.grok.name, maker: aiProviders.grok.maker, base: aiProviders.grok.base, grok: true },
} as const;

type ResponsesDescriptor = (typeof responsesDescriptors)[keyof typeof responsesDescriptors];

async function openAiClient(d: ResponsesDescriptor, key: string, options?: ProviderOptions) {
  const sdk = await OPENAI();
  const client = new sdk.OpenAI({
    apiKey: key,
    baseURL: d.base,
    fetch: await fetchFor(options),
    maxRetries: 0,
    dangerouslyAllowBrowser: true,
    logLevel: "off",
  });
  return { sdk, client };
}

/** The API version whose streaming answer the Gemini adapter reads. */
export const GEMINI_API_VERSION = "v1beta";

async function geminiClient(key: string, options?: ProviderOptions) {
  const sdk = await GENAI();
  const client = new sdk.GoogleGenAI({
    apiKey: key,
    httpOptions: {
      baseUrl: aiProviders.gemini.base,
      apiVersion: GEMINI_API_VERSION,
      fetch: await fetchFor(options),
      retryOptions: { attempts: 1 },
    },
  });
  return { sdk, client };
}

// ---- the key check ----

export interface KeyCheck {
  model: string;
  models: string[];
}

const KEY_REFUSED = "key wasn't accepted.";

export async function checkProviderKey(provider: ProviderKey, key: string, options?: ProviderOptions): Promise<KeyCheck> {
  const name = aiProviders[provider].name;
  let models: string[];
  try {
    models = await listModels(provider, key, options);
  } catch (error) {
    let text = error instanceof CheckFailure ? error.message : "Something went wrong reaching " + name + ".";
    if (text.endsWith(KEY_REFUSED)) text += " Make sure it was copied in full.";
    throw new Error(text);
  }
  if (models.length === 0) throw new Error(`That key works, but can't use any ${name} chat models.`);
  return { model: models[0], models };
}

class CheckFailure extends Error {}

async function listModels(provider: ProviderKey, key: string, options?: ProviderOptions): Promise<string[]> {
  if (provider === "anthropic") {
    const { sdk, client } = await anthropicClient(key, options);
    try {
      const model = await client.models.retrieve(claudeModel);
      return [model.id];
    } catch (error) {
      throw new CheckFailure(claudeErrorText(error, sdk));
    }
  }
  if (provider === "gemini") {
    const { client } = await geminiClient(key, options);
    try {
      const found: { name?: string; supportedActions?: string[] }[] = [];
      const pager = await client.models.list();
      for await (const m of pager) found.push(m);
      return usableGeminiModels(found);
    } catch (error) {
      throw new CheckFailure(geminiErrorText(error));
    }
  }
  const d = responsesDescriptors[provider];
  const { sdk, client } = await openAiClient(d, key, options);
  try {
    const found: { id: string; created?: number }[] = [];
    for await (const m of client.models.list()) found.push({ id: m.id, created: m.created });
    return provider === "grok" ? usableGrokModels(found) : usableOpenAiModels(found.map((m) => m.id));
  } catch (error) {
    throw new CheckFailure(responsesErrorText(d, error, sdk));
  }
}

// ---- a request ----

interface Run {
  model: string;
  key: string;
  context: AssistantContext;
  utterance: string;
  emit: EventSink;
  signal?: AbortSignal;
  started: number;
  options?: ProviderOptions;
}

function parseArguments(text: string): { input: unknown } | { error: string } {
  if (text.trim() === "") return { input: {} };
  try {
    return { input: JSON.parse(text) };
  } catch {
    return { error: CUT_SHORT };
  }
}

function opEvent(id: string, tool: string, args: string): AssistantEvent {
  const parsed = parseArguments(args);
  return "input" in parsed ? { type: "op", id, tool, input: parsed.input } : { type: "op", id, tool, error: parsed.error };
}

const count = (n: unknown) => (typeof n === "number" && Number.isFinite(n) ? n : 0);

/** The request, reported through `onEvent` as it streams in; resolves when the answer has ended. */
export async function runProvider(
  provider: ProviderKey,
  model: string,
  key: string,
  context: AssistantContext,
  utterance: string,
  onEvent: EventSink,
  signal?: AbortSignal,
  options?: ProviderOptions,
): Promise<void> {
  const emit: EventSink = (event) =>
    onEvent(event.type === "error" && event.message.endsWith(KEY_REFUSED) ? { ...event, message: event.message + " Check it in Settings." } : event);
  const run: Run = { model, key, context, utterance, emit, signal, started: Date.now(), options };
  if (provider === "anthropic") await runClaude(run);
  else if (provider === "gemini") await runGemini(run);
  else await runResponses(responsesDescriptors[provider], run);
}

async function runClaude(run: Run): Promise<void> {
  const { sdk, client } = await anthropicClient(run.key, run.options);
  const tools = toolDefinitions(run.context.tz).map((d) => ({
    name: d.name,
    description: d.description,
    input_schema: d.inputSchema,
    strict: true,
  }));
  const blocks = new Map<number, { id: string; name: string; json: string }>();
  let model = claudeModel;
  let stop: string | null = null;
  const usage = { input: 0, cached: 0, output: 0 };
  try {
    const stream = await client.beta.messages.create(
      {
        model: claudeModel,
        max_tokens: 8000,
        betas: ["server-side-fallback-2026-07-01"],
        fallbacks: "default",
        thinking: { type: "adaptive" },
        output_config: { effort: "low" },
        system: [{ type: "text", text: systemPrompt, cache_control: { type: "ephemeral" } }],
        tools,
        tool_choice: { type: "auto" },
        messages: [{ role: "user", content: contextText(run.context, run.utterance) }],
        stream: true,
      },
      { signal: run.signal },
    );
    for await (const raw of stream as unknown as AsyncIterable<Record<string, any>>) {
      const event = raw as Record<string, any>;
      switch (event.type) {
        case "message_start":
          if (typeof event.message?.model === "string") model = event.message.model;
          usage.input = count(event.message?.usage?.input_tokens);
          usage.cached = count(event.message?.usage?.cache_read_input_tokens);
          usage.output = count(event.message?.usage?.output_tokens);
          break;
        case "content_block_start":
          if (event.content_block?.type === "tool_use") {
            blocks.set(event.index, { id: String(event.content_block.id ?? ""), name: String(event.content_block.name ?? ""), json: "" });
          }
          break;
        case "content_block_delta":
          if (event.delta?.type === "input_json_delta") {
            const block = blocks.get(event.index);
            if (block) block.json += typeof event.delta.partial_json === "string" ? event.delta.partial_json : "";
          } else if (event.delta?.type === "text_delta" && typeof event.delta.text === "string") {
            await run.emit({ type: "text", text: event.delta.text });
          }
          break;
        case "content_block_stop": {
          const block = blocks.get(event.index);
          if (block) {
            blocks.delete(event.index);
            await run.emit(opEvent(block.id, block.name, block.json));
          }
          break;
        }
        case "message_delta":
          if (typeof event.delta?.stop_reason === "string") stop = event.delta.stop_reason;
          if (event.usage) {
            if (event.usage.input_tokens != null) usage.input = count(event.usage.input_tokens);
            if (event.usage.cache_read_input_tokens != null) usage.cached = count(event.usage.cache_read_input_tokens);
            if (event.usage.output_tokens != null) usage.output = count(event.usage.output_tokens);
          }
          break;
      }
    }
    // A call still open when the answer ends was cut off.
    for (const block of blocks.values()) await run.emit({ type: "op", id: block.id, tool: block.name, error: CUT_SHORT });
    if (run.signal?.aborted) return;
    if (stop === null) {
      await run.emit({ type: "error", message: "Something went wrong reaching Claude." });
      return;
    }
    await run.emit({ type: "done", stop, model, ms: Date.now() - run.started, usage });
  } catch (error) {
    if (run.signal?.aborted || error instanceof sdk.APIUserAbortError) return;
    await run.emit({ type: "error", message: claudeErrorText(error, sdk) });
  }
}

async function runResponses(d: ResponsesDescriptor, run: Run): Promise<void> {
  const { sdk, client } = await openAiClient(d, run.key, run.options);
  const tools = toolDefinitions(run.context.tz).map((t) => ({
    type: "function" as const,
    name: t.name,
    description: t.description,
    parameters: t.inputSchema as unknown as Record<string, unknown>,
    strict: false,
  }));
  const couldNotAnswer = `${d.name} couldn't answer that. Try again.`;
  const calls = new Map<string, { call_id: string; name: string }>();
  const reported = new Set<string>();
  let refusal = "";
  let streaming = false;
  let ended = false;
  const report = async (callId: string, name: string, args: unknown) => {
    if (reported.has(callId)) return;
    reported.add(callId);
    await run.emit(opEvent(callId, name, typeof args === "string" ? args : ""));
  };
  try {
    const stream = await client.responses.create(
      {
        model: run.model,
        instructions: systemPrompt,
        input: contextText(run.context, run.utterance),
        tools,
        tool_choice: "auto",
        stream: true,
        ...(d.grok ? { store: false } : {}),
      },
      { signal: run.signal },
    );
    streaming = true;
    for await (const raw of stream as unknown as AsyncIterable<Record<string, any>>) {
      const event = raw as Record<string, any>;
      // Reading goes on after a failure, but nothing more is reported.
      if (ended) continue;
      switch (event.type) {
        case "response.output_item.added":
          if (event.item?.type === "function_call") {
            calls.set(String(event.item.id ?? event.item.call_id), { call_id: String(event.item.call_id ?? event.item.id), name: String(event.item.name ?? "") });
          }
          break;
        case "response.function_call_arguments.done": {
          const call = calls.get(String(event.item_id));
          if (call) await report(call.call_id, call.name, event.arguments);
          break;
        }
        case "response.output_item.done":
          if (event.item?.type === "function_call") {
            await report(String(event.item.call_id ?? event.item.id), String(event.item.name ?? ""), event.item.arguments);
          }
          break;
        case "response.output_text.delta":
          if (typeof event.delta === "string") await run.emit({ type: "text", text: event.delta });
          break;
        case "response.refusal.delta":
          if (typeof event.delta === "string") refusal += event.delta;
          break;
        case "response.completed": {
          const response = event.response ?? {};
          for (const item of Array.isArray(response.output) ? response.output : []) {
            if (item?.type === "function_call") await report(String(item.call_id ?? item.id), String(item.name ?? ""), item.arguments);
          }
          ended = true;
          await run.emit({
            type: "done",
            stop: refusal !== "" ? "refusal" : reported.size > 0 ? "tool_use" : "end_turn",
            model: typeof response.model === "string" ? response.model : run.model,
            ms: Date.now() - run.started,
            usage: {
              input: count(response.usage?.input_tokens),
              cached: count(response.usage?.input_tokens_details?.cached_tokens),
              output: count(response.usage?.output_tokens),
            },
          });
          break;
        }
        case "response.failed":
        case "response.incomplete":
        case "error":
          ended = true;
          await run.emit({ type: "error", message: couldNotAnswer });
          break;
      }
    }
    // An answer that stops without saying it is complete is no answer.
    if (!ended && !run.signal?.aborted) await run.emit({ type: "error", message: couldNotAnswer });
  } catch (error) {
    if (run.signal?.aborted || error instanceof sdk.APIUserAbortError) return;
    if (ended) return;
    // The client throws on an error event in the middle of the stream.
    const midStream = streaming && error instanceof sdk.APIError && !(error instanceof sdk.APIConnectionError) && statusOf(error) === undefined;
    await run.emit({ type: "error", message: midStream ? couldNotAnswer : responsesErrorText(d, error, sdk) });
  }
}

const GEMINI_REFUSALS = new Set(["SAFETY", "PROHIBITED_CONTENT"]);
const GEMINI_KNOWN = new Set(["STOP", "MAX_TOKENS", "SAFETY", "PROHIBITED_CONTENT", "FINISH_REASON_UNSPECIFIED"]);

async function runGemini(run: Run): Promise<void> {
  const { sdk, client } = await geminiClient(run.key, run.options);
  const declarations = toolDefinitions(run.context.tz).map((d) => ({
    name: d.name,
    description: d.description,
    parametersJsonSchema: d.inputSchema,
  }));
  let calls = 0;
  let finish: string | undefined;
  let blocked = false;
  let model = run.model;
  const usage = { input: 0, cached: 0, output: 0 };
  try {
    const stream = await client.models.generateContentStream({
      model: run.model,
      contents: contextText(run.context, run.utterance),
      config: {
        systemInstruction: systemPrompt,
        abortSignal: run.signal,
        tools: [{ functionDeclarations: declarations }],
        toolConfig: { functionCallingConfig: { mode: sdk.FunctionCallingConfigMode.AUTO } },
        automaticFunctionCalling: { disable: true },
      },
    });
    for await (const chunk of stream) {
      for (const call of chunk.functionCalls ?? []) {
        const id = call.id ?? `gemini_${calls}`;
        calls++;
        await run.emit({ type: "op", id, tool: call.name ?? "", input: call.args ?? {} });
      }
      const candidate = chunk.candidates?.[0];
      for (const part of candidate?.content?.parts ?? []) {
        if (typeof part.text === "string" && !part.thought) await run.emit({ type: "text", text: part.text });
      }
      if (candidate?.finishReason) finish = candidate.finishReason;
      if (chunk.promptFeedback?.blockReason) blocked = true;
      if (typeof chunk.modelVersion === "string" && chunk.modelVersion !== "") model = chunk.modelVersion;
      if (chunk.usageMetadata) {
        usage.input = count(chunk.usageMetadata.promptTokenCount);
        usage.cached = count(chunk.usageMetadata.cachedContentTokenCount);
        usage.output = count(chunk.usageMetadata.candidatesTokenCount);
      }
    }
    if (run.signal?.aborted) return;
    // A blocked prompt, or an end the adapter has no word for, is no answer.
    if (blocked || (finish !== undefined && !GEMINI_KNOWN.has(finish))) {
      await run.emit({ type: "error", message: "Gemini couldn't answer." });
      return;
    }
    const stop =
      finish !== undefined && GEMINI_REFUSALS.has(finish)
        ? "refusal"
        : finish === "MAX_TOKENS"
          ? "max_tokens"
          : calls > 0
            ? "tool_use"
            : "end_turn";
    await run.emit({ type: "done", stop, model, ms: Date.now() - run.started, usage });
  } catch (error) {
    if (run.signal?.aborted || isAbort(error)) return;
    await run.emit({ type: "error", message: geminiErrorText(error) });
  }
}
