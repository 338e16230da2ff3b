// The model services Say it can use with the user's own key, in the order every picker shows.
// Addresses and key shapes are settings here so that tests can point a provider elsewhere.

export type ProviderKey = "anthropic" | "openai" | "gemini" | "grok";

export interface ProviderDescriptor {
  name: string;
  maker: string;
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
    keys: "https://console.anthropic.com/settings/keys",
    placeholder: "sk-ant-…",
    prefix: (key) => key.startsWith("sk-ant-"),
  },
  openai: {
    name: "ChatGPT",
    maker: "OpenAI",
    keys: "https://platform.openai.com/api-keys",
    placeholder: "sk-…",
    prefix: (key) => key.startsWith("sk-"),
  },
  gemini: {
    name: "Gemini",
    maker: "Google",
    keys: "https://aistudio.google.com/apikey",
    placeholder: "AIza…",
    prefix: (key) => key.startsWith("AIza"),
  },
  grok: {
    name: "Grok",
    maker: "xAI",
    keys: "https://console.x.ai",
    placeholder: "xai-…",
    prefix: (key) => key.startsWith("xai-"),
  },
};

export const providerKeys = Object.keys(aiProviders) as ProviderKey[];

export function isProviderKey(value: unknown): value is ProviderKey {
  return typeof value === "string" && Object.prototype.hasOwnProperty.call(aiProviders, value);
}
