// What the root gets from the window's services that have no home in this build yet. Each is a
// typed "nothing there": entries that depend on it hide themselves, nothing pretends to work.
// The hook that really provides one replaces its value here and keeps the shape.

import type { Share, Todo } from "../../lib/todo-list";

export interface AiChoice {
  provider: "anthropic" | "openai" | "gemini" | "grok";
  model: string;
  models: string[];
}

export interface Profile {
  name: string;
  ai: AiChoice | null;
  onboarded: boolean;
}

export interface ProfileApi {
  profile: Profile;
  update(patch: Partial<Profile>): void;
}

export interface SayIt {
  /** False while no assistant is wired in: "Break down" and pending requests wait for it. */
  available: boolean;
  submit(request: string): void;
  close(): void;
}

export const NO_SAY_IT: SayIt = { available: false, submit() {}, close() {} };

export interface SyncState {
  available: boolean;
  configured: boolean;
  syncNow(): void;
}

export const SYNC_OFF: SyncState = { available: false, configured: false, syncNow() {} };

export interface ShareState {
  shares: readonly Share[];
  /** Present only when sharing can be offered. */
  share?: (todo: Todo) => void;
}

export const NO_SHARES: ShareState = { shares: [] };

export interface UpdateNote {
  /** Text of an update waiting to be installed; null for none. */
  note: string | null;
}

export const NO_UPDATE: UpdateNote = { note: null };

export interface ReminderState {
  /** Notifications are denied while reminders are due: the banner above the list shows. */
  notificationsOff: boolean;
}
