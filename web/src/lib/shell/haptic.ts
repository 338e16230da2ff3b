// A short tap of feedback when a touch drag starts. The desktop shell takes the request and
// does nothing with it; a phone browser vibrates briefly.
//
// Native command: haptic {kind: string} -> null

import { inShell, invoke } from "./bridge";

export type HapticKind = "light" | "soft" | "medium" | "heavy" | "rigid";

export function hapticTap(kind: HapticKind | string = "medium"): void {
  if (inShell()) {
    invoke("haptic", { kind }).catch(() => {});
    return;
  }
  try {
    navigator.vibrate?.(kind === "light" || kind === "soft" ? 8 : 12);
  } catch {
    // no vibration here; nothing to tell the user
  }
}
