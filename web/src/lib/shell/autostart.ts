// Launch at login (an XDG autostart entry on Linux).
//
// Native commands: plugin:autostart|enable {} -> null, disable {} -> null, is_enabled {} -> boolean.

import { invoke } from "./bridge";

export function enable(): Promise<void> {
  return invoke("plugin:autostart|enable");
}

export function disable(): Promise<void> {
  return invoke("plugin:autostart|disable");
}

export function isEnabled(): Promise<boolean> {
  return invoke<boolean>("plugin:autostart|is_enabled");
}
