/*
 * Finds an embedded file by request path with a linear scan, and unpacks its Brotli data into a
 * string.
 */
#include "assets.hpp"

#include <brotli/decode.h>

namespace shell {

const Asset* find_asset(std::string_view path) {
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
  if (path.empty() || path == "/") path = "/index.html";
  for (const Asset& asset : embedded_assets()) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

Result<std::string> decompress(const Asset& asset) {
  std::string out(asset.original_size, '\0');
  std::size_t size = out.size();
  auto status = BrotliDecoderDecompress(asset.size, asset.data, &size, reinterpret_cast<uint8_t*>(out.data()));
  // Output shorter than the recorded size fails too, so a caller gets exactly original_size bytes
  // or an error.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || size != asset.original_size) {
    return fail("the embedded file " + std::string(asset.path) + " is damaged");
  }
  return out;
}

}  // namespace shell
