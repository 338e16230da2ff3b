#pragma once
// Handles that pages hold on native things (opened stores, file watches), closed through
// "plugin:resources|close". A handle belongs to the window that made it.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "shell/result.hpp"

namespace platform {

class Resources {
 public:
  using Closer = std::function<void()>;
  // Safe from any thread.
  std::uint64_t add(const std::string& window, std::string kind, Closer on_close);
  // The kind of a live handle owned by `window`, or an error.
  shell::Result<std::string> kind_of(std::uint64_t id, const std::string& window) const;
  shell::Result<void> close(std::uint64_t id, const std::string& window);

 private:
  struct Entry {
    std::string window, kind;
    Closer on_close;
  };
  mutable std::mutex mutex_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t next_ = 1;
};

}  // namespace platform
