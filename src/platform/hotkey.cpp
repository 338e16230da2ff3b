/*
 * Translates the app's shortcut codes into X keysyms and modifier masks, and into readable names.
 * Both go through one key lookup, so a key that can be translated also has a name. Translation
 * rejects a shortcut it can't represent exactly, while the description falls back to the key's
 * number.
 */
#include "platform/hotkey.hpp"

#include <string>

namespace platform {

namespace {

// A bit outside this set makes the translation fail rather than being dropped, which would grab a
// different shortcut.
constexpr std::uint32_t known_modifiers = mod::Alt | mod::Control | mod::Shift | mod::Super;

// Keysym values from the X protocol's keysym table.
bool keysym_for(std::uint32_t code, unsigned long& keysym, std::string& name) {
  // Digits are consecutive in both tables, so the offset carries over: Digit0 + 3 gives keysym
  // 0x33 and the name "3".
  if (code >= key::Digit0 && code <= key::Digit0 + 9) {
    keysym = 0x30 + (code - key::Digit0);
    name = std::string(1, static_cast<char>('0' + (code - key::Digit0)));
    return true;
  }
  if (code >= key::A && code <= key::A + 25) {
    keysym = 0x61 + (code - key::A);  // lower-case letters: X matches the key, not the case
    name = std::string(1, static_cast<char>('A' + (code - key::A)));
    return true;
  }
  switch (code) {
    case key::Enter: keysym = 0xff0d; name = "Enter"; return true;
    case key::Space: keysym = 0x20; name = "Space"; return true;
    case key::Tab: keysym = 0xff09; name = "Tab"; return true;
  }
  return false;
}

}  // namespace

shell::Result<XKey> x_key_for(const Shortcut& shortcut) {
  if (shortcut.modifiers & ~known_modifiers)
    return shell::fail("unsupported modifier in shortcut " + std::to_string(shortcut.id));
  // The id packs the modifiers above the low 16 bits: modifiers 2 with key 5 must have id 131077.
  if (shortcut.id != shortcut.modifiers * 65536u + shortcut.key)
    return shell::fail("shortcut id " + std::to_string(shortcut.id) + " does not match its keys");
  XKey x;
  std::string name;
  if (!keysym_for(shortcut.key, x.keysym, name))
    return shell::fail("unsupported key code " + std::to_string(shortcut.key) + " in shortcut");
  if (shortcut.modifiers & mod::Shift) x.modifiers |= xmask::Shift;
  if (shortcut.modifiers & mod::Control) x.modifiers |= xmask::Control;
  if (shortcut.modifiers & mod::Alt) x.modifiers |= xmask::Mod1;
  if (shortcut.modifiers & mod::Super) x.modifiers |= xmask::Mod4;
  return x;
}

// Parts follow a fixed order, whatever the bit values, as in "Control+Shift+A". Nothing is
// validated, so this also works for shortcuts that `x_key_for` refuses.
std::string describe(const Shortcut& shortcut) {
  std::string out;
  auto add = [&](const char* part) {
    if (!out.empty()) out += '+';
    out += part;
  };
  if (shortcut.modifiers & mod::Control) add("Control");
  if (shortcut.modifiers & mod::Alt) add("Alt");
  if (shortcut.modifiers & mod::Shift) add("Shift");
  if (shortcut.modifiers & mod::Super) add("Super");
  unsigned long keysym = 0;
  std::string name;
  if (keysym_for(shortcut.key, keysym, name))
    add(name.c_str());
  else
    add(("key " + std::to_string(shortcut.key)).c_str());
  return out;
}

}  // namespace platform
