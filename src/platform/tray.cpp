/*
 * Reads a PNG's dimensions from its first chunk, failing before any decoding when the signature,
 * header or size is unacceptable.
 */
#include "platform/tray.hpp"

#include <array>

namespace platform {

shell::Result<ImageSize> png_size(const std::vector<std::uint8_t>& png) {
  static constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Signature, then the IHDR chunk: length 13, type, width, height.
  if (png.size() < 8 + 8 + 13 || !std::equal(signature.begin(), signature.end(), png.begin()))
    return shell::fail("the tray icon is not a PNG image");
  // PNG integers are big-endian: bytes 00 00 01 00 give 256. The length check above guarantees 29
  // bytes, and the furthest read here ends at byte 23.
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(png[at]) << 24) | (std::uint32_t(png[at + 1]) << 16) |
           (std::uint32_t(png[at + 2]) << 8) | std::uint32_t(png[at + 3]);
  };
  if (be32(8) != 13 || png[12] != 'I' || png[13] != 'H' || png[14] != 'D' || png[15] != 'R')
    return shell::fail("the tray icon's PNG header is damaged");
  ImageSize size{be32(16), be32(20)};
  if (size.width == 0 || size.height == 0 || size.width > 4096 || size.height > 4096)
    return shell::fail("the tray icon has an unusable size");
  return size;
}

}  // namespace platform
