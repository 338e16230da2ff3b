#pragma once
// Short system sounds by name ("Glass"). Playing never blocks and never fails loudly:
// a missing sound or sound server is skipped.
#include <string>

namespace platform {

class Sound {
 public:
  virtual ~Sound() = default;
  virtual void play(const std::string& name) = 0;
};

}  // namespace platform
