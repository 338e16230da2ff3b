// One tracker request: a deadline, the body read as JSON, and outside addresses kept to the
// tracker's own host.

import type { Fetch } from "./tracker-types";

/** A request that has not answered by then counts as a network failure. */
export const TRACKER_REQUEST_MS = 30_000;

export interface Answer {
  status: number;
  ok: boolean;
  body: unknown;
}

/** Resolves the answer, or rejects (a network failure or the deadline) with `networkFailure`. */
export async function send(
  fetch: Fetch,
  url: string,
  init: RequestInit,
  networkFailure: () => Error,
  timeoutMs = TRACKER_REQUEST_MS,
): Promise<Answer> {
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const deadline = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      controller.abort();
      reject(networkFailure());
    }, timeoutMs);
  });
  try {
    return await Promise.race([
      (async () => {
        let response: Response;
        try {
          response = await fetch(url, { ...init, signal: controller.signal });
        } catch {
          throw networkFailure();
        }
        let body: unknown = null;
        try {
          const text = await response.text();
          body = text ? JSON.parse(text) : null;
        } catch {
          body = null; // unreadable counts as none
        }
        return { status: response.status, ok: response.ok, body };
      })(),
      deadline,
    ]);
  } finally {
    clearTimeout(timer);
  }
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function text(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

/**
 * The tracker's address for an item when it is an https address on `host` (no other port,
 * no user part); otherwise `fallback`. An address from outside is never opened as given.
 */
export function ownAddress(candidate: unknown, host: string, fallback: string): string {
  if (typeof candidate === "string") {
    try {
      const url = new URL(candidate);
      if (url.protocol === "https:" && url.hostname === host.toLowerCase() && url.port === "" && !url.username && !url.password) {
        return url.href;
      }
    } catch {
      // not an address
    }
  }
  return fallback;
}

/** A 4xx answer to one item's change, other than the ones about the key or the pace. */
export function isItemRefusal(status: number | undefined): boolean {
  return status !== undefined && status >= 400 && status < 500 && status !== 401 && status !== 403 && status !== 429;
}
