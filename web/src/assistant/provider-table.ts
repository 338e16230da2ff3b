// The model services Say it can use with the user's own key, in the order every picker shows.
// Addresses and key shapes are settings here. The API hosts are build settings of the native
// program (its HTTP address list is made from the same values), handed over by vite.config.ts.

declare const __QUORBEL_HOSTS__: { anthropic: string; openai: string; xai: string; google: string };

const hosts = __QUORBEL_HOSTS__;

export type ProviderKey = "anthropic" | "openai" | "gemini" | "grok";

export interface ProviderDescriptor {
  name: string;
  maker: string;
  /** The API's base address, as its client takes it. */
  base: string;
  /** Where the user makes an API key. */
  keys: string;
  /** The documented key prefix and an ellipsis, for the key field. */
  placeholder: string;
  prefix: (key: string) => boolean;
}

export const aiProviders: Record<ProviderKey, ProviderDescriptor> = {
  anthropic: {
    name: "Claude",
    maker: "Anthropic",
    base: `https://${hosts.anthropic}`,
    keys: "https://console.anthropic.com/settings/keys",
    placeholder: "sk-ant-…",
    prefix: (key) => key.startsWith("sk-ant-"),
  },
  openai: {
    name: "ChatGPT",
    maker: "OpenAI",
    base: `https://${hosts.openai}/v1`,
    keys: "https://platform.openai.com/api-keys",
    placeholder: "sk-…",
    prefix: (key) => key.startsWith("sk-"),
  },
  gemini: {
    name: "Gemini",
    maker: "Google",
    base: `https://${hosts.google}`,
    keys: "https://aistudio.google.com/apikey",
    placeholder: "AIza…",
    prefix: (key) => key.startsWith("AIza"),
  },
  grok: {
    name: "Grok",
    maker: "xAI",
    // The OpenAI-compatible API.
    base: `https://${hosts.xai}/v1`,
    keys: "https://console.x.ai",
    placeholder: "xai-…",
    prefix: (key) => key.startsWith("xai-"),
  },
};

export const providerKeys = Object.keys(aiProviders) as ProviderKey[];

export function isProviderKey(value: unknown): value is ProviderKey {
  return typeof value === "string" && Object.prototype.hasOwnProperty.call(aiProviders, value);
}
