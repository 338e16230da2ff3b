// A `fetch` that sends requests from the native side, within the shell's HTTP address list
// (the AI providers' and work trackers' APIs). The response body streams: each read asks the
// shell for the next piece, and a download waits while the page is not reading.
//
// Native commands:
//   plugin:http|fetch       {method, url, headers: [name, value][], data: base64 | null,
//                            redirect: "follow" | "manual" | "error"} -> rid
//   plugin:http|fetch_send  {rid} -> {status, statusText, headers: [name, value][], url}
//   plugin:http|fetch_read_body {rid} -> {data: base64, done: boolean}
//   plugin:http|fetch_cancel {rid}, plugin:http|fetch_cancel_body {rid} -> null

import { base64ToBytes, bytesToBase64 } from "../base64";
import { invoke } from "./bridge";

interface Head {
  status: number;
  statusText: string;
  headers: [string, string][];
  url: string;
}

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function abortError(signal: AbortSignal | null | undefined): unknown {
  return signal?.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

function networkError(error: unknown): TypeError {
  const message = error instanceof Error ? error.message : String(error);
  return new TypeError(message || "Failed to fetch");
}

function responseHeaders(list: [string, string][]): Headers {
  const headers = new Headers();
  for (const [name, value] of list) {
    try {
      headers.append(name, value);
    } catch {
      // A header the page's Headers cannot hold (bytes outside Latin-1) is left out.
    }
  }
  return headers;
}

/** Same contract as the page's `fetch`, through the shell's HTTP client. */
export async function shellFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const request = new Request(input, init);
  const signal = init?.signal ?? (input instanceof Request ? input.signal : undefined);
  if (signal?.aborted) throw abortError(signal);

  const body = request.body ? new Uint8Array(await request.arrayBuffer()) : null;
  let rid: number;
  try {
    rid = await invoke<number>("plugin:http|fetch", {
      method: request.method,
      url: request.url,
      headers: [...request.headers],
      data: body && body.length > 0 ? bytesToBase64(body) : body ? "" : null,
      redirect: request.redirect,
    });
  } catch (error) {
    throw networkError(error);
  }

  // An abort before the head rejects the fetch; after it, it errors the body stream.
  let onAbort: (() => void) | undefined;
  const aborted = new Promise<never>((_, reject) => {
    onAbort = () => {
      invoke("plugin:http|fetch_cancel", { rid }).catch(() => {});
      reject(abortError(signal));
    };
    signal?.addEventListener("abort", onAbort, { once: true });
  });
  aborted.catch(() => {});

  let head: Head;
  try {
    head = await Promise.race([invoke<Head>("plugin:http|fetch_send", { rid }), aborted]);
  } catch (error) {
    if (onAbort) signal?.removeEventListener("abort", onAbort);
    if (signal?.aborted) throw abortError(signal);
    throw networkError(error);
  }
  if (head.status < 200 || head.status > 599) {
    invoke("plugin:http|fetch_cancel_body", { rid }).catch(() => {});
    throw new TypeError(`Failed to fetch: the server answered with status ${head.status}`);
  }

  const noBody = NULL_BODY_STATUSES.has(head.status) || request.method === "HEAD";
  let stream: ReadableStream<Uint8Array> | null = null;
  if (noBody) {
    if (onAbort) signal?.removeEventListener("abort", onAbort);
    invoke("plugin:http|fetch_cancel_body", { rid }).catch(() => {});
  } else {
    let finished = false;
    const finish = () => {
      finished = true;
      if (onAbort) signal?.removeEventListener("abort", onAbort);
    };
    stream = new ReadableStream<Uint8Array>({
      async pull(controller) {
        try {
          const piece = await Promise.race([
            invoke<{ data: string; done: boolean }>("plugin:http|fetch_read_body", { rid }),
            aborted,
          ]);
          if (piece.done) {
            finish();
            controller.close();
          } else if (piece.data) {
            controller.enqueue(base64ToBytes(piece.data));
          }
        } catch (error) {
          finish();
          controller.error(signal?.aborted ? abortError(signal) : networkError(error));
        }
      },
      cancel() {
        if (finished) return;
        finish();
        return invoke("plugin:http|fetch_cancel_body", { rid }).then(
          () => {},
          () => {},
        );
      },
    });
  }

  const response = new Response(stream, {
    status: head.status,
    statusText: head.statusText,
    headers: responseHeaders(head.headers),
  });
  Object.defineProperty(response, "url", { value: head.url });
  Object.defineProperty(response, "redirected", { value: head.url !== request.url });
  return response;
}

export { shellFetch as fetch };
