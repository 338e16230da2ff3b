#pragma once
// Internal failures go to standard error with the product prefix and are otherwise passed over.
// Never log request bodies, header values or secrets.
#include <cstdio>
#include <string_view>

namespace shell {
inline void log(std::string_view message) {
  std::fprintf(stderr, "[quorbel] %.*s\n", static_cast<int>(message.size()), message.data());
}
}  // namespace shell
