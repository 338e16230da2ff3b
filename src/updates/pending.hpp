#pragma once
// The update that `check_for_update` found, waiting until `install_update` takes it.
#include <mutex>
#include <optional>

#include "shell/json.hpp"

namespace updates {

struct Pending {
  std::mutex mutex;
  std::optional<shell::Json> offer;
};

// Registered empty at start-up; lives until the process ends.
inline Pending& pending() {
  static Pending state;
  return state;
}

}  // namespace updates
