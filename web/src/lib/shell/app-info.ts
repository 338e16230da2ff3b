// The application's identity as the shell reports it.
//
// Native commands: plugin:app|name, plugin:app|version, plugin:app|identifier {} -> string.

import { invoke } from "./bridge";

export function getName(): Promise<string> {
  return invoke<string>("plugin:app|name");
}

export function getVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}

export function getIdentifier(): Promise<string> {
  return invoke<string>("plugin:app|identifier");
}
