/*
 * Keeps a table of numbered handles, each with an owning window and a closer that close() runs
 * after removing the entry.
 */
#include "resources.hpp"

namespace platform {

std::uint64_t Resources::add(const std::string& window, std::string kind, Closer on_close) {
  std::lock_guard lock(mutex_);
  // Ids only count up, so a stale one does not reach a newer entry.
  auto id = next_++;
  entries_.emplace(id, Entry{window, std::move(kind), std::move(on_close)});
  return id;
}

shell::Result<std::string> Resources::kind_of(std::uint64_t id, const std::string& window) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.window != window) {
    return shell::fail("there is no open resource " + std::to_string(id));
  }
  return it->second.kind;
}

shell::Result<void> Resources::close(std::uint64_t id, const std::string& window) {
  Closer closer;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.window != window) {
      return shell::fail("there is no open resource " + std::to_string(id));
    }
    // Taken out to run after the lock is released: a closer may then call back into this class,
    // and a second close() finds no entry.
    closer = std::move(it->second.on_close);
    entries_.erase(it);
  }
  if (closer) closer();
  return {};
}

}  // namespace platform
