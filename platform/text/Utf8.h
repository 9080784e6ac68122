#pragma once
// UTF-8 decoding for the text code.

#include <cstddef>
#include <string_view>

namespace eng::text {

// Decodes the code point at `i` and moves `i` past it; a malformed byte reads
// as itself so that nothing is lost.
inline char32_t decodeNext(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (len == 1 || i + len > s.size()) {
    ++i;
    return b;
  }
  char32_t c = b & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return c;
}

}  // namespace eng::text
