#pragma once
// The platform services that pages call as "plugin:<service>|<command>". The bridge checks the
// calling window's grants before it looks a handler up here.
#include <functional>
#include <map>
#include <string>

#include "app.hpp"
#include "call.hpp"

namespace shell {

struct ServiceCall {
  Call call;  // call.command is the full "plugin:<service>|<command>" name
  App& app;
};

// A handler answers call.responder exactly once, now or later (from any thread).
using ServiceHandler = std::function<void(ServiceCall)>;

class Services {
 public:
  // Duplicate names are a programming error and throw.
  void add(const std::string& name, ServiceHandler handler);
  const ServiceHandler* find(const std::string& name) const;

 private:
  std::map<std::string, ServiceHandler, std::less<>> handlers_;
};

}  // namespace shell
