#pragma once
// What every command body receives besides its own arguments.
#include <string>

#include "shell/app.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace lib {

struct CommandContext {
  shell::App& app;
  std::string window;  // label of the calling window
};

// A body answers a JSON value (null when it has none) or an error text for the page.
using Answer = shell::Result<shell::Json>;

}  // namespace lib
