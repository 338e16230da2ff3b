// Not part of any page: the end-to-end check of the provider adapters loads this bundle into
// the real program's page, so requests go out through the shell's HTTP client.
import { buildAssistantContext } from "./context";
import type { ProviderKey } from "./provider-table";
import { checkProviderKey, runProvider, type AssistantEvent } from "./providers";

/** One request, with every event it reported. */
async function askProvider(provider: ProviderKey, model: string, key: string, utterance: string, abortAfterMs?: number) {
  const events: AssistantEvent[] = [];
  const controller = new AbortController();
  if (abortAfterMs !== undefined) setTimeout(() => controller.abort(), abortAfterMs);
  const context = buildAssistantContext({ version: 1, todos: [], projects: [] }, null, "America/New_York", "2026-10-29T19:05:00.000Z");
  await runProvider(provider, model, key, context, utterance, (e) => {
    events.push(e);
  }, controller.signal);
  return events;
}

async function checkKey(provider: ProviderKey, key: string) {
  try {
    return { ok: await checkProviderKey(provider, key) };
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
}

(globalThis as Record<string, unknown>).__quorbelProviders = { askProvider, checkKey };
