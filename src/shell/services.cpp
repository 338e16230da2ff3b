/*
 * Maps full command names to handlers: a second registration of a name throws instead of replacing
 * the first, and a lookup miss returns null.
 */
#include "services.hpp"

#include <stdexcept>

namespace shell {

void Services::add(const std::string& name, ServiceHandler handler) {
  if (!handlers_.emplace(name, std::move(handler)).second) {
    throw std::logic_error("service command registered twice: " + name);
  }
}

const ServiceHandler* Services::find(const std::string& name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

}  // namespace shell
