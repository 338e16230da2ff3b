import { useSyncExternalStore } from "react";

// The sidebar turns into a sheet in the touch layout or at most 639.98 px wide.
const NARROW_QUERY = "(max-width: 639.98px)";

function media(): MediaQueryList | null {
  try {
    return typeof window.matchMedia === "function" ? window.matchMedia(NARROW_QUERY) : null;
  } catch {
    return null;
  }
}

function subscribe(onChange: () => void): () => void {
  const list = media();
  list?.addEventListener("change", onChange);
  const root = document.documentElement;
  const touch = new MutationObserver(onChange);
  touch.observe(root, { attributes: true, attributeFilter: ["data-touch"] });
  return () => {
    list?.removeEventListener("change", onChange);
    touch.disconnect();
  };
}

export function touchLayout(): boolean {
  return typeof document !== "undefined" && document.documentElement.hasAttribute("data-touch");
}

function snapshot(): boolean {
  return touchLayout() || (media()?.matches ?? window.innerWidth < 640);
}

export function useSheetMode(): boolean {
  return useSyncExternalStore(subscribe, snapshot, () => false);
}

export function useTouchLayout(): boolean {
  return useSyncExternalStore(subscribe, touchLayout, () => false);
}
