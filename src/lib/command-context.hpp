#pragma once
// What every command body receives besides its own arguments.
#include <string>

#include <utility>

#include "shell/app.hpp"
#include "shell/call.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace lib {

struct CommandContext {
  shell::App& app;
  std::string window;  // label of the calling window
};

// A body answers a JSON value (null when it has none) or an error text for the page.
using Answer = shell::Result<shell::Json>;

// The answer of a body that replies later: callable once from any thread (later calls are
// dropped), so a body can start work elsewhere and return at once.
class Deferred {
 public:
  explicit Deferred(shell::ResponderPtr responder) : responder_(std::move(responder)) {}
  void operator()(Answer answer) const {
    if (responder_) responder_->answer(std::move(answer));
  }

 private:
  shell::ResponderPtr responder_;
};

}  // namespace lib
