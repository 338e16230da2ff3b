// The shortcuts the dialog lists, written with the Mac's glyphs and shown as this desktop's keys.

export interface ShortcutGroup {
  name: string;
  entries: ReadonlyArray<readonly [keys: string, description: string]>;
}

export const shortcutTable: readonly ShortcutGroup[] = [
  {
    name: "The list",
    entries: [
      ["↑ ↓", "Move selection"],
      ["⌥ ↑ ↓", "Move the selected one"],
      ["Space", "Complete"],
      ["S", "Set status"],
      ["P", "Set priority"],
      ["L", "Add or change labels"],
      ["↵", "Open"],
      ["→ ←", "Show or hide sub-tasks"],
      ["⌘ ⌫", "Delete"],
      ["⌘ Z", "Undo the last one"],
      ["esc", "Clear selection"],
    ],
  },
  {
    name: "Getting around",
    entries: [
      ["⌘ N", "New to-do"],
      ["⌘ ↵", "Add a new to-do and open it"],
      ["⌘ K", "Say it — speak or type a change"],
      ["⇧ ⌘ N", "New sub-task"],
      ["⌘ F", "Search"],
      ["⌘ 1–9", "Go to project"],
      ["⌘ 0", "All tasks"],
      ["⌘ B", "Show or hide the sidebar"],
      ["⌘ ⌥ C", "Compact view"],
      ["⌘ ,", "Settings"],
    ],
  },
  {
    name: "Anywhere on the desktop",
    entries: [["⌃ ⌥ Space", "Quick Add from the tray"]],
  },
];

const CAPS: Record<string, string> = {
  "⌘": "Ctrl",
  "⌃": "Ctrl",
  "⌥": "Alt",
  "⇧": "Shift",
  "↵": "Enter",
  "⌫": "Backspace",
  esc: "Esc",
};

/** One keycap's text as this desktop names the key ("⌘" is Ctrl, "esc" is Esc); arrows keep their glyphs. */
export function capText(key: string): string {
  return CAPS[key] ?? key;
}

/** The keys text split into keycaps; modifiers first in this desktop's order (Ctrl, Alt, Shift). */
export function keyCaps(keys: string): string[] {
  const parts = keys.split(" ").filter((k) => k !== "");
  const rank = (k: string) => ["⌘", "⌃", "⌥", "⇧"].indexOf(k);
  const mods = parts.filter((k) => rank(k) >= 0).sort((a, b) => rank(a) - rank(b));
  const rest = parts.filter((k) => rank(k) < 0);
  return [...mods, ...rest].map(capText);
}
