#pragma once
// The application the user was in before a toast appeared, so it can be given back the focus
// when the last toast goes away. Called on the main thread.
#include <cstdint>

namespace platform {

class FrontApp {
 public:
  virtual ~FrontApp() = default;
  // Process id of the frontmost application; 0 when none is known.
  virtual std::uint32_t frontmost_pid() = 0;
  // Brings that process's window to the front; false when it has none.
  virtual bool activate(std::uint32_t pid) = 0;
};

}  // namespace platform
