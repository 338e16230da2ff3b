// The sentences the main window's root shows in its confirmations and notices.

import type { TodoSource } from "../../lib/todo-list";

export interface ConfirmRequest {
  title: string;
  body: string;
  action: string;
  run: () => void;
  /** Offers only the action (a failure being reported), no "Cancel". */
  acknowledge?: boolean;
}

type Texts = Omit<ConfirmRequest, "run">;

export function deleteProjectTexts(name: string): Texts {
  return {
    title: `Delete ${name}?`,
    body: "Its to-dos stay — they just lose the project.",
    action: "Delete project",
  };
}

export const clearEverythingTexts: Texts = {
  title: "Clear everything?",
  body: "Deletes every to-do, the completed history and all projects. This can't be undone.",
  action: "Clear everything",
};

export function clearActivityTexts(count: number): Texts {
  return {
    title: "Clear recent activity?",
    body: `Permanently deletes ${count} completed ${count === 1 ? "item" : "items"}. Your open to-dos and projects stay.`,
    action: "Clear activity",
  };
}

// ---- tracker notices ----

export const TRACKER_NAMES: Record<TodoSource["app"], string> = { linear: "Linear", asana: "Asana", jira: "Jira" };

export interface ImportedItem {
  key?: string | null;
  status: string;
}

/** The notice shown when a tracker brings items in; null when nothing came. */
export function announceImport(app: TodoSource["app"], items: readonly ImportedItem[]): string | null {
  const name = TRACKER_NAMES[app];
  if (items.length === 0) return null;
  if (items.length > 1) return `${items.length} came in from ${name}`;
  const [item] = items;
  const column = item.status === "backlog" ? "Backlog" : "Open";
  return `${item.key || "A task"} came in from ${name}, in ${column}`;
}

// ---- share dialog ----

export function othersText(names: readonly string[]): string {
  return names.length > 0 ? names.join(" and ") : "Anyone who joined";
}

export function ownerText(name: string | null | undefined): string {
  return name ? name : "Whoever shared it";
}

export interface ShareSubject {
  kind: "project" | "todo";
  name: string;
}

export function stopSharingTexts(subject: ShareSubject, others: readonly string[]): Texts {
  return {
    title: subject.kind === "project" ? `Stop sharing ${subject.name}?` : "Stop sharing this to-do?",
    body: `It stays in your list. ${othersText(others)} ${others.length > 1 ? "lose" : "loses"} it, and the link stops working.`,
    action: "Stop sharing",
  };
}

export function stopSharingFailedTexts(message: string | null | undefined): Texts {
  return {
    title: "Sharing didn't stop",
    body: `${message || "The server couldn't be reached."} Try again when you're online.`,
    action: "Close",
  };
}

export function leaveShareTexts(subject: ShareSubject, owner: string | null | undefined): Texts {
  return {
    title: subject.kind === "project" ? `Leave ${subject.name}?` : "Leave this to-do?",
    body: `It goes from your list. ${ownerText(owner)} keeps it.`,
    action: subject.kind === "project" ? "Leave project" : "Leave to-do",
  };
}
