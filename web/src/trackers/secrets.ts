// The user's keys, by name. Inside the app they live in the desktop's keyring (the native
// secret_get / secret_set / secret_delete commands); in a plain browser, for development
// only, in local storage. Nothing here keeps a copy: callers decide how long they hold one.
//
//   getSecret(name)         -> the stored text, or null when there is none
//   setSecret(name, value)  -> stores it (replacing any earlier value)
//   deleteSecret(name)      -> removes it (also when nothing was stored)
//
// A failure rejects with an Error whose message is a sentence for the user (an unknown name,
// a locked keyring, no keyring, no answer in time).

import { inShell } from "../lib/shell/bridge";

export type SecretName = "anthropic" | "openai" | "gemini" | "grok" | "jira" | "asana" | "linear";

/** The local-storage item that stands in for the keyring in a plain browser. */
export function devKeyName(name: string): string {
  return `quorbel:dev-key:${name}`;
}

/** Calls a secret command through the shell, loaded when first needed. */
export async function invokeSecret<T>(command: string, args: Record<string, unknown>): Promise<T> {
  const { invoke } = await import("../lib/shell/bridge");
  return invoke<T>(command, args);
}

export async function getSecret(name: SecretName): Promise<string | null> {
  if (inShell()) return invokeSecret<string | null>("secret_get", { name });
  try {
    return window.localStorage.getItem(devKeyName(name));
  } catch {
    return null;
  }
}

export async function setSecret(name: SecretName, value: string): Promise<void> {
  if (inShell()) {
    await invokeSecret<null>("secret_set", { name, value });
    return;
  }
  window.localStorage.setItem(devKeyName(name), value); // a storage failure rejects
}

export async function deleteSecret(name: SecretName): Promise<void> {
  if (inShell()) {
    await invokeSecret<null>("secret_delete", { name });
    return;
  }
  try {
    window.localStorage.removeItem(devKeyName(name));
  } catch {
    // nothing stored that could be read back
  }
}
