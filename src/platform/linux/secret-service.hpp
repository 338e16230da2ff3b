#pragma once
// The keyring over the Secret Service (libsecret), with a schema of our own whose attributes
// are `service` and `account`.
#include <memory>
#include <string>

#include "platform/secret-store.hpp"

namespace platform {

// On the session bus.
std::shared_ptr<SecretBackend> make_secret_service();

// The schema's name, for tools and tests that look at the items themselves.
inline constexpr const char* kSecretSchemaName = "com.quorbel.app.Secret";

}  // namespace platform
