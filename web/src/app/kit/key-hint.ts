// Shortcut hints are written with the Mac's glyphs ("⇧⌘D"); on this desktop they read
// as text in the usual order: Ctrl, Alt, Shift, then the key ("Ctrl+Shift+D").

type Modifier = "Ctrl" | "Alt" | "Shift" | "Super";

const ORDER: readonly Modifier[] = ["Ctrl", "Alt", "Shift", "Super"];

// ⌘ is Ctrl on this desktop, so the Mac's own ⌃ lands on the same key.
const GLYPH_MODIFIERS: Record<string, Modifier> = { "⌘": "Ctrl", "⌃": "Ctrl", "⌥": "Alt", "⇧": "Shift" };

const WORD_MODIFIERS: Record<string, Modifier> = {
  cmd: "Ctrl",
  command: "Ctrl",
  ctrl: "Ctrl",
  control: "Ctrl",
  mod: "Ctrl",
  opt: "Alt",
  option: "Alt",
  alt: "Alt",
  shift: "Shift",
  super: "Super",
  win: "Super",
};

const GLYPH_KEYS: Record<string, string> = {
  "⌫": "Backspace",
  "⌦": "Delete",
  "↵": "Enter",
  "↩": "Enter",
  "⏎": "Enter",
  "⌤": "Enter",
  "⎋": "Esc",
  "⇥": "Tab",
  "␣": "Space",
  "←": "Left",
  "→": "Right",
  "↑": "Up",
  "↓": "Down",
  "⇞": "Page Up",
  "⇟": "Page Down",
  "↖": "Home",
  "↘": "End",
};

const WORD_KEYS: Record<string, string> = {
  esc: "Esc",
  escape: "Esc",
  enter: "Enter",
  return: "Enter",
  backspace: "Backspace",
  delete: "Delete",
  del: "Delete",
  tab: "Tab",
  space: "Space",
  left: "Left",
  right: "Right",
  up: "Up",
  down: "Down",
  home: "Home",
  end: "End",
  pageup: "Page Up",
  pagedown: "Page Down",
};

export interface KeyChord {
  modifiers: Modifier[];
  key: string;
}

function keyName(key: string): string {
  const glyph = GLYPH_KEYS[key];
  if (glyph) return glyph;
  const word = WORD_KEYS[key.toLowerCase()];
  if (word) return word;
  return key.length === 1 ? key.toUpperCase() : key;
}

/** One chord ("⌥⌘C", "Cmd+Shift+K", "Esc") as its modifiers and key. */
export function parseChord(text: string): KeyChord {
  const found = new Set<Modifier>();
  let rest = text;
  if (text.length > 1 && text.includes("+")) {
    const parts = text.split("+");
    // A trailing plus ("Ctrl++", "⌘+") is the plus key itself.
    rest = parts.pop() || "+";
    for (const part of parts) {
      const modifier = WORD_MODIFIERS[part.trim().toLowerCase()] ?? GLYPH_MODIFIERS[part.trim()];
      if (modifier) found.add(modifier);
    }
  }
  while (rest.length > 1 && GLYPH_MODIFIERS[rest[0]]) {
    found.add(GLYPH_MODIFIERS[rest[0]]);
    rest = rest.slice(1);
  }
  if (rest.length === 1 && GLYPH_MODIFIERS[rest]) {
    found.add(GLYPH_MODIFIERS[rest]);
    rest = "";
  }
  return { modifiers: ORDER.filter((modifier) => found.has(modifier)), key: rest ? keyName(rest) : "" };
}

function chordText({ modifiers, key }: KeyChord): string {
  return [...modifiers, ...(key ? [key] : [])].join("+");
}

/** A Mac-style shortcut hint as this desktop writes it: "⌥⌘C" → "Ctrl+Alt+C". */
export function keyHint(hint: string): string {
  // Sequences ("G then I") keep their spacing and words; each chord is translated alone.
  return hint
    .split(/(\s+)/)
    .map((part) => (part.trim() === "" || /^[a-z]{2,}$/.test(part) ? part : chordText(parseChord(part))))
    .join("");
}

const ARIA_MODIFIERS: Record<Modifier, string> = { Ctrl: "Control", Alt: "Alt", Shift: "Shift", Super: "Meta" };
const ARIA_KEYS: Record<string, string> = {
  Esc: "Escape",
  Left: "ArrowLeft",
  Right: "ArrowRight",
  Up: "ArrowUp",
  Down: "ArrowDown",
  "Page Up": "PageUp",
  "Page Down": "PageDown",
};

/** One chord in the form `aria-keyshortcuts` expects ("Control+Alt+C"); sequences have none. */
export function ariaKeyShortcuts(hint: string): string | undefined {
  const text = hint.trim();
  if (!text || /\s/.test(text)) return undefined;
  const { modifiers, key } = parseChord(text);
  if (!key) return undefined;
  return [...modifiers.map((modifier) => ARIA_MODIFIERS[modifier]), ARIA_KEYS[key] ?? key].join("+");
}
