// Which density the main window draws: the mode the user chose, or in "auto" one picked from
// the window's height with a band in which the last answer holds, so a height near the edge
// does not flip the rows back and forth.

import { readLocal, writeLocal } from "../../lib/local-storage";

export type Density = "comfortable" | "compact";
export type DensityMode = "auto" | Density;

export const DENSITY_KEY = "quorbel:density";
export const COMPACT_BELOW = 560;
export const COMFORTABLE_ABOVE = 580;

export const densityChoices: ReadonlyArray<{ mode: DensityMode; label: string }> = [
  { mode: "auto", label: "Auto" },
  { mode: "comfortable", label: "Regular" },
  { mode: "compact", label: "Compact" },
];

export function resolveDensity(mode: DensityMode, height: number, previous: Density = "comfortable"): Density {
  if (mode !== "auto") return mode;
  if (height < COMPACT_BELOW) return "compact";
  if (height > COMFORTABLE_ABOVE) return "comfortable";
  return previous;
}

export function densityModeOf(value: unknown): DensityMode {
  return value === "compact" || value === "comfortable" ? value : "auto";
}

export function readDensityMode(): DensityMode {
  return densityModeOf(readLocal(DENSITY_KEY));
}

/** "auto" is the absence of a choice, so it removes the key. */
export function writeDensityMode(mode: DensityMode): void {
  writeLocal(DENSITY_KEY, mode === "auto" ? null : mode);
}

/** Ctrl+Alt+C: out of compact goes to Regular, anything else to Compact. */
export function toggledMode(mode: DensityMode): DensityMode {
  return mode === "compact" ? "comfortable" : "compact";
}
