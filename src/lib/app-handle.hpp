#pragma once
// The application handle for code that runs outside any call (notification callbacks, the
// toast watcher). Set once by the setup hook; never cleared.
#include <atomic>

#include "shell/app.hpp"

namespace lib {

inline std::atomic<shell::App*> APP_HANDLE{nullptr};

// Sets the slot when it is still empty; true when this call set it.
inline bool set_app_handle(shell::App& app) {
  shell::App* expected = nullptr;
  return APP_HANDLE.compare_exchange_strong(expected, &app);
}

}  // namespace lib
