#pragma once
// secret_get, secret_set and secret_delete over the keyring store.
#include <memory>
#include <string>

#include "dispatcher.hpp"
#include "platform/secret-store.hpp"

namespace lib {

// The sentences a page sees for each keyring failure; the keyring's own words go to the log.
std::string secret_fault_text(platform::SecretFault fault);

void install_secret_commands(CommandBodies& bodies, std::shared_ptr<platform::SecretStore> store);

}  // namespace lib
