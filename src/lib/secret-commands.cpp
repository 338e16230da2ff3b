/*
 * Fills the three keyring entries of the command table. Each body checks the key name, then starts
 * a store call whose callback answers the page through its own copy of the reply, so the body need
 * not wait for the outcome. Failures pass through one shared helper, which logs the detail and
 * sends the page a fixed sentence. The bodies share ownership of the store, so it lives at least
 * as long as they do.
 */
#include "secret-commands.hpp"

#include "shell/log.hpp"

namespace lib {
namespace {

constexpr const char* kUnknownKey = "Unknown key.";

// Answers the failure, or hands a good outcome on. Never logs a value: only what went wrong.
bool answered_failure(const Deferred& reply, const platform::SecretOutcome& outcome, const char* command) {
  // False means nothing was sent and the caller must still reply; true means the reply is already
  // used.
  if (!outcome.fault) return false;
  shell::log(std::string(command) + ": " + outcome.detail);
  reply(shell::fail(secret_fault_text(*outcome.fault)));
  return true;
}

}  // namespace

std::string secret_fault_text(platform::SecretFault fault) {
  switch (fault) {
    case platform::SecretFault::locked: return "The keyring is locked. Unlock it and try again.";
    case platform::SecretFault::no_keyring:
      return "There's no keyring to keep keys in. Start your desktop's keyring and try again.";
    case platform::SecretFault::timed_out: return "The keyring didn't answer in time. Try again.";
    // Leaves the switch for the general sentence below, which also covers a value outside the
    // enum.
    case platform::SecretFault::refused: break;
  }
  return "The keyring couldn't do that just now. Try again.";
}

void install_secret_commands(CommandBodies& b, std::shared_ptr<platform::SecretStore> store) {
  b.secret_get = [store](CommandContext&, Deferred reply, std::string name) {
    // Refused before the store is asked, so an unknown name never gets as far as the keyring.
    if (!platform::is_secret_name(name)) return reply(shell::fail(kUnknownKey));
    store->get(name, [reply](platform::SecretOutcome outcome) {
      if (answered_failure(reply, outcome, "secret_get")) return;
      // No fault and no value means nothing is stored: the page gets null, not an error.
      if (!outcome.value) return reply(shell::Json(nullptr));
      // Checked here rather than by the keyring: bad bytes are an error of their own, not "none".
      if (auto problem = platform::utf8_problem(*outcome.value)) return reply(shell::fail(*problem));
      reply(shell::Json(std::move(*outcome.value)));
    });
  };
  b.secret_set = [store](CommandContext&, Deferred reply, std::string name, std::string value) {
    if (!platform::is_secret_name(name)) return reply(shell::fail(kUnknownKey));
    store->set(name, std::move(value), [reply](platform::SecretOutcome outcome) {
      if (answered_failure(reply, outcome, "secret_set")) return;
      reply(shell::Json(nullptr));
    });
  };
  b.secret_delete = [store](CommandContext&, Deferred reply, std::string name) {
    if (!platform::is_secret_name(name)) return reply(shell::fail(kUnknownKey));
    store->remove(name, [reply](platform::SecretOutcome outcome) {
      if (answered_failure(reply, outcome, "secret_delete")) return;
      reply(shell::Json(nullptr));
    });
  };
}

}  // namespace lib
