// Launch at login, in the desktop shell only; elsewhere it is off and the toggle does nothing.

import { useCallback, useEffect, useRef, useState } from "react";
import { isDesktopShell } from "../../lib/persistence";
import { disable, enable, isEnabled } from "../../lib/shell/autostart";

export interface LaunchAtLogin {
  enabled: boolean;
  toggle(): Promise<void>;
}

export function useLaunchAtLogin(): LaunchAtLogin {
  const [enabled, setEnabled] = useState(false);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    if (isDesktopShell()) {
      isEnabled().then(
        (on) => mounted.current && setEnabled(on),
        (error: unknown) => console.error("[quorbel] launch at login unreadable", error),
      );
    }
    return () => {
      mounted.current = false;
    };
  }, []);

  const toggle = useCallback(async () => {
    if (!isDesktopShell()) return;
    let was: boolean | undefined;
    try {
      was = await isEnabled();
      await (was ? disable() : enable());
    } catch (error) {
      console.error("[quorbel] launch at login unchanged", error);
    }
    // What the system holds now, whether or not the change went through.
    let now = was;
    try {
      now = await isEnabled();
    } catch {
      // keep the last answer
    }
    if (now !== undefined && mounted.current) setEnabled(now);
  }, []);

  return { enabled, toggle };
}
