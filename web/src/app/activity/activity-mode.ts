// Where the activity panel sits: the stored layout, unless the address names one (then a
// change is not stored).

import { useCallback, useState } from "react";
import { readLocal, writeLocal } from "../../lib/local-storage";

export type ActivityMode = "strip" | "sheet" | "tabs" | "pull" | "flip";

export const ACTIVITY_MODE_KEY = "quorbel:activityMode";

export const activityModes: ReadonlyArray<{ mode: ActivityMode; label: string }> = [
  { mode: "strip", label: "Strip" },
  { mode: "sheet", label: "Sheet" },
  { mode: "tabs", label: "Tabs" },
  { mode: "pull", label: "Pull down" },
  { mode: "flip", label: "Flip" },
];

export function activityModeOf(value: unknown): ActivityMode | null {
  return activityModes.some((m) => m.mode === value) ? (value as ActivityMode) : null;
}

function fromAddress(search: string): ActivityMode | null {
  try {
    return activityModeOf(new URLSearchParams(search).get("activity"));
  } catch {
    return null;
  }
}

export function useActivityLayout(search: string = typeof location === "undefined" ? "" : location.search) {
  const asked = fromAddress(search);
  const [mode, setModeState] = useState<ActivityMode>(() => asked ?? activityModeOf(readLocal(ACTIVITY_MODE_KEY)) ?? "tabs");
  const setMode = useCallback(
    (next: ActivityMode) => {
      setModeState(next);
      if (!asked) writeLocal(ACTIVITY_MODE_KEY, next);
    },
    [asked],
  );
  return { mode, setMode };
}
