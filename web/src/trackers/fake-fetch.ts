// A fetch for tests: each request is logged and answered by the first route that matches.

import type { Fetch } from "./tracker-types";

export interface Seen {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: unknown;
}

export type Route = (request: Seen) => { status?: number; body?: unknown; text?: string } | "fail" | "hang" | undefined;

export function fakeFetch(...routes: Route[]): Fetch & { seen: Seen[] } {
  const seen: Seen[] = [];
  const fetch = (async (input: RequestInfo | URL, init?: RequestInit) => {
    const headers: Record<string, string> = {};
    new Headers(init?.headers).forEach((value, name) => (headers[name] = value));
    let body: unknown = init?.body ?? null;
    if (typeof body === "string") {
      try {
        body = JSON.parse(body);
      } catch {
        // kept as text
      }
    }
    const request: Seen = { method: init?.method ?? "GET", url: String(input), headers, body };
    seen.push(request);
    for (const route of routes) {
      const answer = route(request);
      if (answer === undefined) continue;
      if (answer === "fail") throw new TypeError("Failed to fetch");
      if (answer === "hang") {
        return new Promise<Response>((_, reject) => {
          init?.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")));
        });
      }
      const text = answer.text ?? (answer.body === undefined ? "" : JSON.stringify(answer.body));
      const status = answer.status ?? 200;
      return new Response(status === 204 || status === 205 || status === 304 ? null : text, { status });
    }
    return new Response(JSON.stringify({ message: "no route" }), { status: 500 });
  }) as Fetch & { seen: Seen[] };
  fetch.seen = seen;
  return fetch;
}
