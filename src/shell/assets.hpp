#pragma once
// The web interface's files, Brotli-compressed inside the executable.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "result.hpp"

namespace shell {

struct Asset {
  std::string_view path;  // "/index.html", "/assets/index-1a2b.js"
  std::string_view content_type;
  const unsigned char* data;
  std::size_t size;           // compressed
  std::size_t original_size;  // decompressed
};

// Defined by the generated source of the build.
std::span<const Asset> embedded_assets();

// Looks a request path up ("/" and "" mean "/index.html"; a query or fragment is ignored).
const Asset* find_asset(std::string_view path);
Result<std::string> decompress(const Asset& asset);

}  // namespace shell
