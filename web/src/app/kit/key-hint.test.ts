import { describe, expect, it } from "vitest";
import { ariaKeyShortcuts, keyHint } from "./key-hint";

describe("keyHint", () => {
  it.each([
    ["⌘N", "Ctrl+N"],
    ["⌥⌘C", "Ctrl+Alt+C"],
    ["⌘⌫", "Ctrl+Backspace"],
    ["⌘↵", "Ctrl+Enter"],
    ["⇧⌘D", "Ctrl+Shift+D"],
    ["⌘⇧D", "Ctrl+Shift+D"],
    ["⌘,", "Ctrl+,"],
    ["⌃⌘F", "Ctrl+F"],
    ["⇧⌥⌘K", "Ctrl+Alt+Shift+K"],
    ["⌘+", "Ctrl++"],
    ["⌘k", "Ctrl+K"],
    ["Esc", "Esc"],
    ["⎋", "Esc"],
    ["↑", "Up"],
    ["Cmd+Shift+B", "Ctrl+Shift+B"],
    ["Shift+Option+Cmd+L", "Ctrl+Alt+Shift+L"],
    ["Ctrl+B", "Ctrl+B"],
    ["G then I", "G then I"],
  ])("%s → %s", (mac, linux) => {
    expect(keyHint(mac)).toBe(linux);
  });
});

describe("ariaKeyShortcuts", () => {
  it.each([
    ["⌘N", "Control+N"],
    ["⌥⌘C", "Control+Alt+C"],
    ["Esc", "Escape"],
    ["⇧⌘↵", "Control+Shift+Enter"],
    ["G then I", undefined],
    ["", undefined],
  ])("%s → %s", (mac, aria) => {
    expect(ariaKeyShortcuts(mac)).toBe(aria);
  });
});
