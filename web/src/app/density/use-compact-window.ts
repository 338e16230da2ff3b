// The root's side of the compact window: the change-mode operation, Ctrl+Alt+C, the compact
// start and the window's resize listener.

import { useCallback, useEffect, useMemo, useRef } from "react";
import { inShell } from "../../lib/shell/bridge";
import { resizeWindow, setWindowOnTop, setWindowSize } from "../../lib/shell/window";
import { CompactWindow, type WindowPort } from "./compact-window";
import { readDensityMode, toggledMode, type DensityMode } from "./resolve-density";
import type { DensityApi } from "./use-density";

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** The page's inner height once it has stopped changing for a few reads, at most about a second. */
async function settledHeight(): Promise<number> {
  if (!inShell()) return window.innerHeight;
  let last = -1;
  let same = 0;
  for (let i = 0; i < 20 && same < 3; i++) {
    await pause(50);
    const h = window.innerHeight;
    if (h === last) same += 1;
    else {
      last = h;
      same = 0;
    }
  }
  return window.innerHeight;
}

const shellWindow: WindowPort = {
  resize: resizeWindow,
  setSize: setWindowSize,
  setOnTop: setWindowOnTop,
  settledHeight,
};

export interface CompactWindowApi {
  changeMode(mode: DensityMode): Promise<void>;
  toggleCompact(): Promise<void>;
}

export function isCompactShortcut(event: KeyboardEvent): boolean {
  if (event.defaultPrevented || event.repeat || event.shiftKey) return false;
  if (!(event.ctrlKey || event.metaKey) || !event.altKey) return false;
  return event.code === "KeyC" || event.key.toLowerCase() === "c";
}

export function useCompactWindow({ mode, density, setMode }: DensityApi, port: WindowPort = shellWindow): CompactWindowApi {
  const controller = useMemo(() => new CompactWindow(port), [port]);
  const latest = useRef({ mode, density });
  latest.current = { mode, density };

  // A resize that came while the guard was up is looked at once it is down.
  const recheck = useCallback(() => {
    const next = controller.resized(window.innerHeight, latest.current.mode);
    if (next) setMode(next);
  }, [controller, setMode]);

  const changeMode = useCallback(
    async (next: DensityMode) => {
      const was = latest.current;
      setMode(next);
      if (next === "compact") {
        if (was.mode !== "compact") await controller.enter();
      } else if (was.density === "compact") {
        await controller.leave();
      }
      recheck();
    },
    [controller, setMode, recheck],
  );
  const toggleCompact = useCallback(() => changeMode(toggledMode(latest.current.mode)), [changeMode]);

  // Once per page, even where effects run twice.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    if (readDensityMode() === "compact") void controller.enter(true).then(recheck);
  }, [controller, recheck]);

  useEffect(() => {
    window.addEventListener("resize", recheck);
    return () => window.removeEventListener("resize", recheck);
  }, [recheck]);

  return { changeMode, toggleCompact };
}
