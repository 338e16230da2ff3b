/*
 * Turns bytes into base64 text and back, and repairs byte strings that are not well-formed UTF-8.
 * Encoding takes three bytes at a time as four six-bit indexes, while decoding shifts six bits per
 * character into an accumulator and emits a byte whenever eight are ready. The functions share no
 * state between calls, and decoding gives an error rather than a partial result.
 */
#include "base64.hpp"

namespace platform {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int decode_char(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string base64_encode(const std::uint8_t* data, std::size_t size) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < size; i += 3) {
    std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One leftover byte fills two characters, the second padded with zero bits: 0x4D gives indexes
  // 19 and 16, so "TQ==".
  if (size - i == 1) {
    std::uint32_t n = data[i] << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (size - i == 2) {
    std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

shell::Result<std::string> base64_decode(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // A lone character past the last group of four holds six bits, too few for a byte.
  if (text.size() % 4 == 1) return shell::fail("the bytes are not valid base64");
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = decode_char(c);
    if (v < 0) return shell::fail("the bytes are not valid base64");
    // Old bits shifted off the top are harmless, since at most 12 bits are pending here.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

std::string to_valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size(), i = 0;
  // The bounds test comes first, so a sequence cut off at the end counts as invalid instead of
  // reading past it.
  auto cont = [&](std::size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
  while (i < n) {
    unsigned char c = p[i];
    std::size_t len = 0;
    if (c < 0x80) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
      // E0 followed by less than A0 would encode a value that fits in two bytes, and ED from A0 up
      // a UTF-16 surrogate; UTF-8 forbids both.
      bool overlong = c == 0xE0 && p[i + 1] < 0xA0;
      bool surrogate = c == 0xED && p[i + 1] >= 0xA0;
      len = overlong || surrogate ? 0 : 3;
    } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      bool overlong = c == 0xF0 && p[i + 1] < 0x90;
      bool too_big = c == 0xF4 && p[i + 1] >= 0x90;
      len = overlong || too_big ? 0 : 4;
    }
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so valid text right after it survives: C3 followed by 'A'
      // becomes U+FFFD and 'A'.
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace platform
