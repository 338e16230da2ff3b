#pragma once
// The global shortcut on X11: a passive grab of the key on the root window.
#include "platform/hotkey.hpp"

namespace platform {

// Uses GDK's default display; fails to build when it is not an X11 display.
HotkeyFactory x11_hotkey_factory();

}  // namespace platform
