// The description editor lives in its own chunk: the main window warms it shortly after start,
// and everything else loads it on first show.
import { lazy } from "react";

type DescriptionModule = typeof import("./description");

let loading: Promise<DescriptionModule> | null = null;

/** Starts (or joins) the editor's load; a failed load is tried again on the next call. */
export function loadDescription(): Promise<DescriptionModule> {
  loading ??= import("./description").catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}

export const LazyDescription = lazy(() => loadDescription().then((module) => ({ default: module.Description })));
