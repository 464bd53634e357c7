#include "nodelist/packed_text.h"

#include "platform/byte_order.h"

namespace vnk {

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }

// The alphabet index of every byte; 0 (the space) for one it has not.
struct PackValues {
  uint8_t value[256] = {};
  constexpr PackValues() {
    for (int i = 1; i < PACK_RADIX - 1; ++i) {
      const unsigned char c = static_cast<unsigned char>(PackAlphabet[i]);
      value[c] = uint8_t(i);
      if (c >= 'A' && c <= 'Z') value[c + 32] = uint8_t(i);
    }
  }
};
constexpr PackValues kPackValues;

// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
uint16_t PackValue(char c) { return kPackValues.value[static_cast<unsigned char>(c)]; }

}  // namespace

char PackedChar(char c) { return PackAlphabet[PackValue(c)]; }

std::string ReadBackText(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = PackedChar(c);
  CapitalizeWords(s.data());
  return s;
}

uint8_t PackText(std::string_view text, uint8_t* packed) {
  size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  if (text.size() > PACK_MAX_CHARS) text = text.substr(0, PACK_MAX_CHARS);

  // Three characters to a word; a last group of one or two is filled with
  // spaces (value 0).  The largest word, 38 * 1600 + 38 * 40 + 38, fits 16 bits.
  const char* t = text.data();
  const size_t n = text.size();
  uint8_t count = 0;
  size_t i = 0;
  for (; i + 3 <= n; i += 3, count = uint8_t(count + 2))
    PutU16(packed + count, uint16_t(PackValue(t[i]) * (PACK_RADIX * PACK_RADIX) +
                                    PackValue(t[i + 1]) * PACK_RADIX + PackValue(t[i + 2])));
  if (i < n) {
    const uint16_t second = i + 1 < n ? PackValue(t[i + 1]) : 0;
    PutU16(packed + count,
           uint16_t(PackValue(t[i]) * (PACK_RADIX * PACK_RADIX) + second * PACK_RADIX));
    count = uint8_t(count + 2);
  }
  return count;
}

size_t UnpackText(const uint8_t* packed, size_t count, char* text) {
  size_t n = 0;
  for (size_t i = 0; i + 1 < count; i += 2) {
    uint16_t w = GetU16(packed + i);
    // Words from 64000 up give 40 in the first division; the remainder makes that 0, so no index
    // passes the alphabet.
    const int values[3] = {w / 1600 % PACK_RADIX, w / PACK_RADIX % PACK_RADIX,
                           w % PACK_RADIX};
    for (int v : values) {
      if (v == PACK_RADIX - 1) break;  // no symbol: the group ends here
      text[n++] = PackAlphabet[v];
    }
  }
  text[n] = '\0';
  return n;
}

void CapitalizeWords(char* text) {
  bool afterLetter = false;
  for (char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    const bool letter = IsLetter(c);
    // A letter after a letter in lower case, any other in upper case.
    if (letter) *p = afterLetter ? char(c | 0x20) : char(c & ~0x20);
    afterLetter = letter;
  }
}

}  // namespace vnk
