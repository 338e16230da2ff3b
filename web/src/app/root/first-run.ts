// When the first-run flow shows, and when a list that is clearly in use marks it as done.

import type { Profile } from "./services";

export interface FirstRunFacts {
  profile: Pick<Profile, "onboarded">;
  /** The page asks for the flow with the `onboarding` address parameter. */
  askedInAddress: boolean;
  liveTodos: number;
  liveProjects: number;
}

export function showsOnboarding(facts: FirstRunFacts & { forced: boolean; inShell: boolean }): boolean {
  if (facts.forced) return true;
  return (
    (facts.inShell || facts.askedInAddress) &&
    !facts.profile.onboarded &&
    facts.liveTodos === 0 &&
    facts.liveProjects === 0
  );
}

/** A list with something in it needs no setup; an address that asks for the flow keeps it. */
export function marksOnboarded(facts: FirstRunFacts & { loaded: boolean }): boolean {
  return (
    facts.loaded &&
    !facts.profile.onboarded &&
    !facts.askedInAddress &&
    (facts.liveTodos > 0 || facts.liveProjects > 0)
  );
}
