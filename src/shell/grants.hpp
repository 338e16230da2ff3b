#pragma once
// Which platform commands ("plugin:<service>|<command>") each window's page may call.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/context.hpp"

namespace shell {

class Grants {
 public:
  Grants() = default;  // allows nothing
  explicit Grants(const std::vector<config::Grant>& grants);
  explicit Grants(const config::Context& context) : Grants(context.grants) {}

  bool allows(const std::string& window, const std::string& command) const;
  // True when some window may call the command; the host uses it to install only what is granted.
  bool granted_anywhere(const std::string& command) const;

 private:
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> by_window_;
  std::set<std::string, std::less<>> all_;
};

}  // namespace shell
