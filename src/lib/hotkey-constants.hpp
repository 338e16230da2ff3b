/*
 * Fixes the shortcut as a compile-time constant and stops the build if its numbers change.
 */
#pragma once
// The one global shortcut: Control+Option+Space (Control+Alt+Space on Linux).
#include "platform/hotkey.hpp"

namespace lib {

// The id holds the modifiers above the key's 16 bits: 9 * 65536 + 62 = 589886.
inline constexpr platform::Shortcut QUICK_ADD_HOTKEY{
    platform::mod::Alt + platform::mod::Control,                              // 9
    (platform::mod::Alt + platform::mod::Control) * 65536u + platform::key::Space,  // 589886
    platform::key::Space,                                                     // 62
};

static_assert(QUICK_ADD_HOTKEY.modifiers == 9 && QUICK_ADD_HOTKEY.id == 589886 &&
              QUICK_ADD_HOTKEY.key == 62);

}  // namespace lib
