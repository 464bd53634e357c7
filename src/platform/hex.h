// Hexadecimal digits, read the one way the program reads them everywhere:
// file names, zone extensions, profile values.
#ifndef VNK_PLATFORM_HEX_H_
#define VNK_PLATFORM_HEX_H_

#include <cstdint>
#include <string_view>

namespace vnk {

// The value of a hex digit of either case, or -1.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when every character is a hex digit (also for an empty text).
constexpr bool IsHexText(std::string_view s) {
  for (char c : s)
    if (HexDigitValue(c) < 0) return false;
  return true;
}

// The leading hex digits of `s` as a number modulo 65536; reading stops at
// the first character that is not one (none gives 0).
constexpr uint16_t LeadingHex16(std::string_view s) {
  uint32_t v = 0;
  for (char c : s) {
    int d = HexDigitValue(c);
    if (d < 0) break;
    v = ((v << 4) | uint32_t(d)) & 0xFFFF;
  }
  return uint16_t(v);
}

}  // namespace vnk

#endif  // VNK_PLATFORM_HEX_H_
