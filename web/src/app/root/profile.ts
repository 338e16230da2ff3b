// The little the main window knows about its user (name, AI choice, whether setup is done),
// kept in this device's local storage. Each stored field is checked on reading; a field of
// the wrong shape reads as its default. When storage can't be read at all, nothing is written
// back until a read succeeds: writing the defaults then would wipe the stored profile.

import { useCallback, useEffect, useRef, useState } from "react";
import { isProviderKey } from "../../assistant/provider-table";
import type { AiChoice, Profile, ProfileApi } from "./services";

export const PROFILE_KEY = "quorbel:profile";

export const DEFAULT_PROFILE: Profile = { name: "", ai: null, onboarded: false };

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function aiChoiceOf(value: unknown): AiChoice | null {
  if (!isPlainObject(value)) return null;
  const { provider, model, models } = value;
  if (!isProviderKey(provider) || typeof model !== "string") return null;
  if (!Array.isArray(models) || !models.every((m) => typeof m === "string")) return null;
  return { ...value, provider, model, models: [...models] } as AiChoice;
}

/** The stored profile with every field checked; fields this version doesn't know are kept. */
export function profileFrom(stored: unknown): Profile {
  const raw = isPlainObject(stored) ? stored : {};
  return {
    ...raw,
    name: typeof raw.name === "string" ? raw.name : DEFAULT_PROFILE.name,
    ai: aiChoiceOf(raw.ai),
    onboarded: typeof raw.onboarded === "boolean" ? raw.onboarded : DEFAULT_PROFILE.onboarded,
  };
}

interface Loaded {
  profile: Profile;
  /** False when storage itself refused: the profile shown is the defaults, not what is kept. */
  readable: boolean;
}

function loadProfile(): Loaded {
  let text: string | null;
  try {
    text = window.localStorage.getItem(PROFILE_KEY);
  } catch {
    return { profile: { ...DEFAULT_PROFILE }, readable: false };
  }
  if (text === null) return { profile: profileFrom({}), readable: true };
  try {
    return { profile: profileFrom(JSON.parse(text)), readable: true };
  } catch {
    // Not JSON: the defaults, and the next write replaces it.
    return { profile: profileFrom({}), readable: true };
  }
}

export function readProfile(): Profile {
  return loadProfile().profile;
}

function writeProfile(profile: Profile): void {
  try {
    window.localStorage.setItem(PROFILE_KEY, JSON.stringify(profile));
  } catch {
    // kept for this page only
  }
}

export function useProfile(): ProfileApi {
  const first = useRef<Loaded | null>(null);
  if (first.current === null) first.current = loadProfile();
  const trusted = useRef(first.current.readable);
  // Changes made while storage couldn't be read, laid over the stored profile once it can.
  const pending = useRef<Partial<Profile>>({});
  const [profile, setProfile] = useState<Profile>(first.current.profile);

  const update = useCallback((patch: Partial<Profile>) => {
    if (!trusted.current) {
      pending.current = { ...pending.current, ...patch };
      const again = loadProfile();
      if (again.readable) {
        trusted.current = true;
        const merged = { ...again.profile, ...pending.current };
        pending.current = {};
        setProfile(merged);
        return;
      }
    }
    setProfile((current) => ({ ...current, ...patch }));
  }, []);

  useEffect(() => {
    if (trusted.current) writeProfile(profile);
  }, [profile]);

  return { profile, update };
}
