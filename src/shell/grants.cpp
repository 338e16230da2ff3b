/*
 * Turns the configured grants into one command set per window label and a union of them, so both
 * queries are exact-match lookups.
 */
#include "grants.hpp"

namespace shell {

Grants::Grants(const std::vector<config::Grant>& grants) {
  for (const auto& grant : grants) {
    for (const auto& window : grant.windows) {
      auto& commands = by_window_[window];
      commands.insert(grant.commands.begin(), grant.commands.end());
    }
    // A grant that names no window lets nobody call its commands.
    if (!grant.windows.empty()) all_.insert(grant.commands.begin(), grant.commands.end());
  }
}

bool Grants::allows(const std::string& window, const std::string& command) const {
  auto it = by_window_.find(window);
  return it != by_window_.end() && it->second.contains(command);
}

bool Grants::granted_anywhere(const std::string& command) const {
  return all_.contains(command);
}

}  // namespace shell
