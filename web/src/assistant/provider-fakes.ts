// Stand-ins for the three model APIs in tests: a fetch that answers each request with a
// response streamed in small pieces, in the API's own wire format (named server-sent events
// for Claude and the Responses API, data-only blocks for Gemini).

export interface SeenRequest {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: any;
}

export type Answer =
  | { status?: number; json?: unknown; sse?: string; breakAfter?: number; headers?: Record<string, string> }
  | "fail"
  | "hang";

export type FakeFetch = typeof globalThis.fetch & { seen: SeenRequest[] };

/** Every answer is given once, in order; the last one repeats. */
export function fakeApi(...answers: Answer[]): FakeFetch {
  const seen: SeenRequest[] = [];
  let next = 0;
  const fetch = (async (input: RequestInfo | URL, init?: RequestInit) => {
    const request = input instanceof Request ? input : new Request(input, init);
    const headers: Record<string, string> = {};
    request.headers.forEach((value, name) => (headers[name] = value));
    const text = request.method === "GET" ? "" : await request.clone().text();
    let body: unknown = text;
    try {
      body = text ? JSON.parse(text) : null;
    } catch {
      // kept as text
    }
    seen.push({ method: request.method, url: request.url, headers, body });
    const answer = answers[Math.min(next++, answers.length - 1)];
    const signal = init?.signal ?? request.signal;
    if (answer === "fail") throw new TypeError("Could not resolve host: the curl words for it (6)");
    if (answer === "hang") {
      return new Promise<Response>((_, reject) => {
        signal?.addEventListener("abort", () => reject(new DOMException("The operation was aborted.", "AbortError")));
      });
    }
    const status = answer.status ?? 200;
    if (answer.sse === undefined) {
      return new Response(JSON.stringify(answer.json ?? {}), {
        status,
        headers: { "content-type": "application/json", ...answer.headers },
      });
    }
    const bytes = new TextEncoder().encode(answer.sse);
    let at = 0;
    const stream = new ReadableStream<Uint8Array>({
      pull(controller) {
        if (signal?.aborted) {
          controller.error(new DOMException("The operation was aborted.", "AbortError"));
          return;
        }
        if (answer.breakAfter !== undefined && at >= answer.breakAfter) {
          controller.error(new TypeError("Connection reset by peer (curl 56)"));
          return;
        }
        if (at >= bytes.length) {
          controller.close();
          return;
        }
        // Small, uneven pieces: events and JSON split across reads.
        const size = 7 + (at % 13);
        controller.enqueue(bytes.slice(at, at + size));
        at += size;
      },
    });
    return new Response(stream, { status, headers: { "content-type": "text/event-stream", ...answer.headers } });
  }) as FakeFetch;
  fetch.seen = seen;
  return fetch;
}

export function namedEvents(events: readonly { type: string; [key: string]: unknown }[]): string {
  return events.map((e) => `event: ${e.type}\ndata: ${JSON.stringify(e)}\n\n`).join("");
}

export function dataBlocks(chunks: readonly unknown[]): string {
  return chunks.map((c) => `data: ${JSON.stringify(c)}\r\n\r\n`).join("");
}

/** A Claude answer: text, then tool calls with their JSON in the pieces given, then the stop. */
export function claudeAnswer(parts: {
  text?: string[];
  calls?: { id: string; name: string; json: string[] }[];
  stop?: string;
  model?: string;
}): string {
  const events: { type: string; [key: string]: unknown }[] = [
    {
      type: "message_start",
      message: {
        id: "msg_1", type: "message", role: "assistant", model: parts.model ?? "claude-sonnet-5-5", content: [],
        stop_reason: null, stop_sequence: null, usage: { input_tokens: 1200, cache_read_input_tokens: 900, output_tokens: 1 },
      },
    },
  ];
  let index = 0;
  if (parts.text) {
    events.push({ type: "content_block_start", index, content_block: { type: "text", text: "" } });
    for (const t of parts.text) events.push({ type: "content_block_delta", index, delta: { type: "text_delta", text: t } });
    events.push({ type: "content_block_stop", index });
    index++;
  }
  for (const call of parts.calls ?? []) {
    events.push({ type: "content_block_start", index, content_block: { type: "tool_use", id: call.id, name: call.name, input: {} } });
    for (const piece of call.json) events.push({ type: "content_block_delta", index, delta: { type: "input_json_delta", partial_json: piece } });
    events.push({ type: "content_block_stop", index });
    index++;
  }
  events.push({ type: "message_delta", delta: { stop_reason: parts.stop ?? "tool_use", stop_sequence: null }, usage: { output_tokens: 321 } });
  events.push({ type: "message_stop" });
  return `event: ping\ndata: {"type": "ping"}\n\n` + namedEvents(events);
}

/** A Responses API answer with function calls reported the ways the API reports them. */
export function responsesAnswer(parts: {
  model?: string;
  text?: string[];
  calls?: { id: string; call_id: string; name: string; arguments: string }[];
  refusal?: string[];
  end?: "completed" | "incomplete" | "none";
}): string {
  const model = parts.model ?? "gpt-5";
  let seq = 0;
  const ev = (type: string, rest: Record<string, unknown> = {}) => ({ type, sequence_number: seq++, ...rest });
  const response = (status: string, output: unknown[] = []) => ({
    id: "resp_1", object: "response", model, status, output,
    usage: { input_tokens: 1500, input_tokens_details: { cached_tokens: 1000 }, output_tokens: 200 },
  });
  const events = [ev("response.created", { response: response("in_progress") }), ev("response.in_progress", { response: response("in_progress") })];
  const output: unknown[] = [];
  let index = 0;
  if (parts.text) {
    events.push(ev("response.output_item.added", { output_index: index, item: { id: "msg_1", type: "message", role: "assistant", content: [] } }));
    for (const t of parts.text) events.push(ev("response.output_text.delta", { output_index: index, item_id: "msg_1", content_index: 0, delta: t }));
    index++;
  }
  if (parts.refusal) {
    for (const t of parts.refusal) events.push(ev("response.refusal.delta", { output_index: index, item_id: "msg_2", content_index: 0, delta: t }));
    index++;
  }
  for (const call of parts.calls ?? []) {
    const item = { id: call.id, type: "function_call", call_id: call.call_id, name: call.name, arguments: "", status: "in_progress" };
    events.push(ev("response.output_item.added", { output_index: index, item }));
    const half = Math.floor(call.arguments.length / 2);
    for (const delta of [call.arguments.slice(0, half), call.arguments.slice(half)]) {
      events.push(ev("response.function_call_arguments.delta", { output_index: index, item_id: call.id, delta }));
    }
    events.push(ev("response.function_call_arguments.done", { output_index: index, item_id: call.id, arguments: call.arguments }));
    const done = { ...item, arguments: call.arguments, status: "completed" };
    events.push(ev("response.output_item.done", { output_index: index, item: done }));
    output.push(done);
    index++;
  }
  if (parts.end === "incomplete") events.push(ev("response.incomplete", { response: response("incomplete", output) }));
  else if (parts.end !== "none") events.push(ev("response.completed", { response: response("completed", output) }));
  return namedEvents(events);
}

/** A Gemini answer: one chunk per entry, each with the parts and fields given. */
export function geminiAnswer(chunks: { parts?: unknown[]; finishReason?: string; blockReason?: string }[], modelVersion = "gemini-2.5-flash-001"): string {
  return dataBlocks(
    chunks.map((c, i) => ({
      ...(c.parts || c.finishReason ? { candidates: [{ content: { role: "model", parts: c.parts ?? [] }, index: 0, ...(c.finishReason ? { finishReason: c.finishReason } : {}) }] } : {}),
      ...(c.blockReason ? { promptFeedback: { blockReason: c.blockReason } } : {}),
      modelVersion,
      usageMetadata: { promptTokenCount: 800 + i, cachedContentTokenCount: 100, candidatesTokenCount: 40 * (i + 1) },
    })),
  );
}
