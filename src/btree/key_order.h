// The engine's own key orders (DefaultCompare and WordCompare,
// btree/btree.h) as inline functions, and the one place where a step
// compares two keys: a handle given one of them gets it inline, any other
// order through its function.
#ifndef VNK_BTREE_KEY_ORDER_H_
#define VNK_BTREE_KEY_ORDER_H_

#include <cstdint>
#include <cstring>

#include "btree/btree.h"

namespace vnk::btree {

// Eight key bytes as one little-endian number; `n` (1 to 7) bytes of a
// shorter tail with zeros behind them, read without a byte beyond them.
inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline uint64_t LoadTail(const uint8_t* p, int n) {
  if (n >= 4) {  // two four-byte reads that meet or overlap
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    return uint64_t(low) | (uint64_t(high) << (8 * (n - 4)));
  }
  return uint64_t(p[0]) | (uint64_t(p[n >> 1]) << (8 * (n >> 1))) | (uint64_t(p[n - 1]) << (8 * (n - 1)));
}

// The eight bytes of `w` with the letters A to Z turned into a to z (bytes
// of 0x80 and up are left as they are).
inline uint64_t FoldWord(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t low = w & ~kHigh;             // each byte below 0x80
  const uint64_t fromA = low + kOnes * (0x80 - 'A');  // high bit: byte >= 'A'
  const uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);  // high bit: byte > 'Z'
  const uint64_t upper = fromA & ~pastZ & ~w & kHigh;
  return w | (upper >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

// A word folded to lower case and turned so that one unsigned comparison
// orders two such words as their bytes are ordered.
inline uint64_t OrderedWord(uint64_t littleEndianWord) {
  return __builtin_bswap64(FoldWord(littleEndianWord));
}

// -1, 0 or +1 for the first byte where the words differ (the lowest one of
// a little-endian load comes first in the key).
inline int16_t FirstDifference(uint64_t a, uint64_t b) {
  const int shift = __builtin_ctzll(a ^ b) & ~7;
  return ((a >> shift) & 0xFF) < ((b >> shift) & 0xFF) ? -1 : 1;
}

inline int16_t DefaultOrder(const uint8_t* key1, int16_t length1, const uint8_t* key2,
                            int16_t length2) {
  if (length1 <= 0) return length2 <= 0 ? 0 : -1;
  if (length2 <= 0) return 1;
  const int n = length1 < length2 ? length1 : length2;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t a = LoadWord(key1 + i), b = LoadWord(key2 + i);
    if (a == b) continue;
    const uint64_t fa = FoldWord(a), fb = FoldWord(b);
    if (fa != fb) return FirstDifference(fa, fb);
  }
  if (i < n) {
    const uint64_t fa = FoldWord(LoadTail(key1 + i, n - i)), fb = FoldWord(LoadTail(key2 + i, n - i));
    if (fa != fb) return FirstDifference(fa, fb);
  }
  if (length1 == length2) return 0;
  return length1 < length2 ? -1 : 1;
}

// DefaultOrder(...) == 0, sooner: keys of other lengths are never equal,
// and words alike byte for byte need no folding.
inline bool DefaultEqual(const uint8_t* key1, int length1, const uint8_t* key2, int length2) {
  if (length1 != length2) return false;
  int i = 0;
  for (; i + 8 <= length1; i += 8) {
    const uint64_t a = LoadWord(key1 + i), b = LoadWord(key2 + i);
    if (a != b && FoldWord(a) != FoldWord(b)) return false;
  }
  return i == length1 || FoldWord(LoadTail(key1 + i, length1 - i)) ==
                             FoldWord(LoadTail(key2 + i, length1 - i));
}

// The four words of a WordCompare key as one number, the first word the
// weightiest.
inline uint64_t WordNumber(const uint8_t* key, int length) {
  const uint64_t w = length >= 8 ? LoadWord(key) : length > 0 ? LoadTail(key, length) : 0;
  return (w << 48) | ((w & 0xFFFF0000ull) << 16) | ((w >> 16) & 0xFFFF0000ull) | (w >> 48);
}

inline int16_t WordOrder(const uint8_t* key1, int length1, const uint8_t* key2, int length2) {
  const uint64_t a = WordNumber(key1, length1), b = WordNumber(key2, length2);
  return a < b ? -1 : a > b ? 1 : 0;
}

// Whether two keys are equal under the order of a handle.
inline bool KeysEqual(IndexCompare compare, const uint8_t* key1, int length1, const uint8_t* key2,
                      int length2) {
  if (compare == WordCompare) return WordNumber(key1, length1) == WordNumber(key2, length2);
  if (compare == DefaultCompare) return DefaultEqual(key1, length1, key2, length2);
  return compare(key1, int16_t(length1), key2, int16_t(length2)) == 0;
}

// The order of a handle: the engine's own inline, any other through its
// function.
inline int16_t CompareKeys(IndexCompare compare, const uint8_t* key1, int length1,
                           const uint8_t* key2, int length2) {
  if (compare == WordCompare) return WordOrder(key1, length1, key2, length2);
  if (compare == DefaultCompare) return DefaultOrder(key1, int16_t(length1), key2, int16_t(length2));
  return compare(key1, int16_t(length1), key2, int16_t(length2));
}

}  // namespace vnk::btree

#endif  // VNK_BTREE_KEY_ORDER_H_
