#pragma once
// Bytes cross the bridge as standard base64 text (RFC 4648, with padding).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace platform {

std::string base64_encode(const std::uint8_t* data, std::size_t size);
inline std::string base64_encode(std::string_view bytes) {
  return base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
// Accepts padded or unpadded input; white space is not allowed.
shell::Result<std::string> base64_decode(std::string_view text);

// Replaces invalid UTF-8 sequences with U+FFFD, as a page's text decoder does.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace platform
