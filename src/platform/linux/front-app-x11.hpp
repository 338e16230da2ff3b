#pragma once
// The frontmost application on X11: the process that owns _NET_ACTIVE_WINDOW, and giving it
// back the focus by asking the window manager to activate its topmost window.
// Main thread only (it uses GDK's X connection).
#include "platform/front-app.hpp"

namespace platform {

class X11FrontApp final : public FrontApp {
 public:
  std::uint32_t frontmost_pid() override;
  bool activate(std::uint32_t pid) override;
};

}  // namespace platform
