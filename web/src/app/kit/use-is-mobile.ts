import { useSyncExternalStore } from "react";

const MOBILE_QUERY = "(max-width: 767px)";

function media(): MediaQueryList | null {
  try {
    return typeof window.matchMedia === "function" ? window.matchMedia(MOBILE_QUERY) : null;
  } catch {
    return null;
  }
}

function subscribe(onChange: () => void): () => void {
  const list = media();
  list?.addEventListener("change", onChange);
  return () => list?.removeEventListener("change", onChange);
}

function snapshot(): boolean {
  return media()?.matches ?? window.innerWidth < 768;
}

/** True while the window is narrower than 768 px. */
export function useIsMobile(): boolean {
  return useSyncExternalStore(subscribe, snapshot, () => false);
}
