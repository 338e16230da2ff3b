#pragma once
// The commands that keep the notification centre in step with the to-dos' due times.
// `schedule`, `pending` and `delivered` block on the centre and run on the async runtime;
// the others run on the main thread.
#include <string>
#include <vector>

#include "lib/command-context.hpp"

namespace toast {

lib::Answer schedule(lib::CommandContext& ctx, const std::string& id, const std::string& title,
                     const std::string& body, double at, bool repeating);
lib::Answer notify(lib::CommandContext& ctx, const std::string& title, const std::string& body);
lib::Answer cancel(lib::CommandContext& ctx, const std::vector<std::string>& ids);
lib::Answer withdraw(lib::CommandContext& ctx, const std::vector<std::string>& ids);
lib::Answer pending(lib::CommandContext& ctx);
lib::Answer delivered(lib::CommandContext& ctx);
lib::Answer reminder_responses(lib::CommandContext& ctx);

}  // namespace toast
