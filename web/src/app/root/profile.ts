// The profile, kept in memory until its stored form exists; treated as set up, so no first-run
// flow is offered.

import { useCallback, useState } from "react";
import type { Profile, ProfileApi } from "./services";

export const IN_MEMORY_PROFILE: Profile = { name: "", ai: null, onboarded: true };

export function useProfile(): ProfileApi {
  const [profile, setProfile] = useState<Profile>(IN_MEMORY_PROFILE);
  const update = useCallback((patch: Partial<Profile>) => setProfile((p) => ({ ...p, ...patch })), []);
  return { profile, update };
}
