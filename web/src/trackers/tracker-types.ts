// What every tracker connector hands the reconcile, and the states a connection goes through.

import type { BuiltInStatus, TodoSource } from "../lib/todo-list";

export type TrackerApp = TodoSource["app"];

export type TrackerDue = null | { day: string } | { at: string };

export interface TrackerItem {
  id: string;
  /** The short key people use (a project prefix and a number); Asana has none. */
  key?: string;
  title: string;
  note: string | null;
  url: string;
  due: TrackerDue;
  /** 0 none, 1 urgent, 2 high, 3 medium, 4 low; Asana gives none. */
  priority?: number;
  status: BuiltInStatus;
  /** The Jira site the item lives on: issue ids are only unique within one site. */
  site?: string;
}

export type Fetch = (input: RequestInfo | URL, init?: RequestInit) => Promise<Response>;

export interface TrackerConnector {
  app: TrackerApp;
  name: string;
  /** The local status as this tracker can hold it. */
  norm(status: BuiltInStatus): BuiltInStatus;
  viewer(key: string, fetch: Fetch): Promise<{ name: string }>;
  assigned(key: string, fetch: Fetch): Promise<TrackerItem[]>;
  /** True when the tracker took the change. */
  move(key: string, fetch: Fetch, remoteId: string, status: BuiltInStatus): Promise<boolean>;
  /** The site the stored key points at (Jira only); its items are matched on it too. */
  siteOf?(key: string): string | undefined;
}

/** A failure with a sentence for the user; `key` is true when the key or details are the problem. */
export class TrackerError extends Error {
  readonly key: boolean;
  /** The HTTP status that caused it, when there was one. */
  readonly status?: number;
  constructor(message: string, key = false, status?: number) {
    super(message);
    this.name = "TrackerError";
    this.key = key;
    this.status = status;
  }
}

export type TrackerState =
  | { kind: "off" }
  | { kind: "syncing"; name: string }
  /** `pending`: local changes the tracker has not taken (a refused move), waiting to go again. */
  | { kind: "ok"; name: string; at: string | null; pending?: number }
  | { kind: "error"; name: string; message: string; key: boolean };

export interface PushEntry {
  todoId: string;
  remoteId: string;
  to: BuiltInStatus;
}
