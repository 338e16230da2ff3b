// Small operations on the page's own window and on the main window. Each one does
// nothing outside the desktop shell and never throws: window failures are logged.
//
// Native window commands used here (the target window is always named by `label`):
//   plugin:window|hide               {label}                      -> null
//   plugin:window|show               {label}                      -> null
//   plugin:window|set_focus          {label}                      -> null
//   plugin:window|get_all_windows    {}                           -> string[] (labels)
//   plugin:window|inner_size         {label}                      -> {width, height} in physical pixels
//   plugin:window|scale_factor       {label}                      -> number (physical pixels per point)
//   plugin:window|set_size           {label, width, height}       -> null; logical points
//   plugin:window|set_always_on_top  {label, value: boolean}      -> null
// Event "window://focus" {label, focused: boolean}: sent to a window when it gains or
// loses focus; events naming another window are ignored.

import { currentWindowLabel, inShell, invoke, listen } from "./bridge";

export interface LogicalSize {
  width: number;
  height: number;
}

function warn(what: string, error: unknown): void {
  console.warn(`[quorbel] ${what} failed`, error);
}

/** Hides the page's own window. */
export async function hideCurrentWindow(): Promise<void> {
  const label = currentWindowLabel();
  if (!label) return;
  try {
    await invoke("plugin:window|hide", { label });
  } catch (error) {
    warn("hiding the window", error);
  }
}

/** Calls back with every focus change of the page's own window; resolves to a stop function. */
export async function onWindowFocusChanged(callback: (focused: boolean) => void): Promise<() => void> {
  const label = currentWindowLabel();
  if (!label) return () => {};
  try {
    return await listen<{ label?: string; focused?: unknown }>("window://focus", ({ payload }) => {
      if (payload?.label !== undefined && payload.label !== label) return;
      callback(payload?.focused === true);
    });
  } catch (error) {
    warn("watching window focus", error);
    return () => {};
  }
}

/** Shows and focuses the main window, when there is one. */
export async function showMainWindow(): Promise<void> {
  if (!inShell()) return;
  try {
    const labels = await invoke<unknown>("plugin:window|get_all_windows");
    if (!Array.isArray(labels) || !labels.includes("main")) return;
    await invoke("plugin:window|show", { label: "main" });
    await invoke("plugin:window|set_focus", { label: "main" });
  } catch (error) {
    warn("showing the main window", error);
  }
}

/** Sets the page's own window to `size` (logical points); answers its previous logical size. */
export async function resizeWindow(size: LogicalSize): Promise<LogicalSize | null> {
  const label = currentWindowLabel();
  if (!label) return null;
  try {
    const inner = await invoke<LogicalSize>("plugin:window|inner_size", { label });
    const scale = await invoke<number>("plugin:window|scale_factor", { label });
    const factor = typeof scale === "number" && scale > 0 ? scale : 1;
    const previous = { width: inner.width / factor, height: inner.height / factor };
    await invoke("plugin:window|set_size", { label, width: size.width, height: size.height });
    return previous;
  } catch (error) {
    warn("resizing the window", error);
    return null;
  }
}

/** Sets the page's own window to `size` in logical points; null leaves it alone. */
export async function setWindowSize(size: LogicalSize | null): Promise<void> {
  const label = currentWindowLabel();
  if (!label || !size) return;
  try {
    await invoke("plugin:window|set_size", { label, width: size.width, height: size.height });
  } catch (error) {
    warn("resizing the window", error);
  }
}

/** Keeps the page's own window above other windows, or stops doing so. */
export async function setWindowOnTop(flag: boolean): Promise<void> {
  const label = currentWindowLabel();
  if (!label) return;
  try {
    await invoke("plugin:window|set_always_on_top", { label, value: flag });
  } catch (error) {
    warn("keeping the window on top", error);
  }
}
