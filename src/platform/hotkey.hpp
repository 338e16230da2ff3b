#pragma once
// The global hot-key registrar: one system-wide shortcut, with press and release reported.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/result.hpp"

namespace platform {

// Modifier flags and key codes of the registrar's own key table (not X11's).
namespace mod {
inline constexpr std::uint32_t Alt = 0x1;  // Option
inline constexpr std::uint32_t Control = 0x8;
inline constexpr std::uint32_t Shift = 0x200;
inline constexpr std::uint32_t Super = 0x2000;  // Command / the logo key
}  // namespace mod

namespace key {
inline constexpr std::uint32_t Digit0 = 5;  // Digit0..Digit9 are 5..14
inline constexpr std::uint32_t A = 19;      // A..Z are 19..44
inline constexpr std::uint32_t Enter = 57;
inline constexpr std::uint32_t Space = 62;
inline constexpr std::uint32_t Tab = 63;
}  // namespace key

struct Shortcut {
  std::uint32_t modifiers = 0;
  std::uint32_t id = 0;  // modifiers * 65536 + key
  std::uint32_t key = 0;
  bool operator==(const Shortcut&) const = default;
};

constexpr Shortcut make_shortcut(std::uint32_t modifiers, std::uint32_t key) {
  return Shortcut{modifiers, modifiers * 65536u + key, key};
}

enum class ShortcutState { Pressed, Released };

using ShortcutHandler = std::function<void(const Shortcut&, ShortcutState)>;

class HotkeyRegistrar {
 public:
  virtual ~HotkeyRegistrar() = default;
  // Fails when the key is unknown or another client holds it.
  virtual shell::Result<void> register_shortcut(const Shortcut& shortcut) = 0;
  virtual shell::Result<void> unregister_shortcut(const Shortcut& shortcut) = 0;
  virtual bool is_registered(const Shortcut& shortcut) const = 0;
};

// Builds the registrar; `handler` receives every press and release of a registered shortcut,
// on the main thread.
using HotkeyFactory =
    std::function<shell::Result<std::unique_ptr<HotkeyRegistrar>>(ShortcutHandler handler)>;

// The X11 form of a shortcut: a keysym and a modifier mask (ShiftMask, ControlMask,
// Mod1Mask, Mod4Mask values), so the mapping stays testable without X headers.
struct XKey {
  unsigned long keysym = 0;
  unsigned int modifiers = 0;
  bool operator==(const XKey&) const = default;
};

namespace xmask {
inline constexpr unsigned int Shift = 1u << 0;
inline constexpr unsigned int Control = 1u << 2;
inline constexpr unsigned int Mod1 = 1u << 3;  // Alt
inline constexpr unsigned int Mod4 = 1u << 6;  // Super
}  // namespace xmask

shell::Result<XKey> x_key_for(const Shortcut& shortcut);

// "Control+Alt+Space", for messages.
std::string describe(const Shortcut& shortcut);

}  // namespace platform
