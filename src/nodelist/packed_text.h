// The packed text of a Version 7 node record: the system name, the sysop
// name and the location, joined into one string and packed three characters
// to a 16-bit word over a 40-value alphabet.
//
// A word holds 1600 * first + 40 * second + third, where each character is
// its index in PackAlphabet (at most 63999); words are stored little-endian.
// A last group of one or two characters is filled with spaces.  Value 39 has
// no symbol: when it comes up while unpacking it ends its group.
//
//   'ABC' -> 3690 (bytes 6A 0E)      'AB' -> 3680 (bytes 60 0E) -> 'AB '
//
// The alphabet has no lower case, so text comes back in capitals;
// CapitalizeWords turns it into "John Smith" form.
#ifndef VNK_NODELIST_PACKED_TEXT_H_
#define VNK_NODELIST_PACKED_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vnk {

// Index 0 the space, 1..26 the letters in this order, 27 '-', 28 '\'',
// 29..38 the digits.  39 symbols; value 39 has none.
inline constexpr char PackAlphabet[] = " EANROSTILCHBDMUGPKYWFVJXZQ-'0123456789";
inline constexpr int PACK_RADIX = 40;

// The most characters PackText packs (the rest of a longer text is
// dropped): 53 words, 106 bytes.
inline constexpr size_t PACK_MAX_CHARS = 159;
inline constexpr size_t PACK_MAX_BYTES = PACK_MAX_CHARS / 3 * 2;

// Packs `text` (up to its first NUL, at most PACK_MAX_CHARS characters).
// ASCII letters count as capitals; a character outside the alphabet packs
// as a space.  Writes the words to `packed` and returns the number of bytes
// written (always even).
// REQUIRES: `packed` holds PACK_MAX_BYTES bytes (or 2 per started group).
uint8_t PackText(std::string_view text, uint8_t* packed);

// Unpacks the whole words of `count` bytes at `packed` into `text`, three
// characters per word (the filler spaces included), NUL-terminated.  An odd
// last byte is not a word and is ignored.  Returns the number of characters.
// REQUIRES: `text` holds UnpackedSize(count) bytes.
size_t UnpackText(const uint8_t* packed, size_t count, char* text);
inline constexpr size_t UnpackedSize(size_t count) { return count / 2 * 3 + 1; }

// What packing makes of one character: itself when the alphabet has it (a
// lower-case ASCII letter as its capital), else a space.
char PackedChar(char c);

// `text` as a record gives it back once packed: each character through
// PackedChar, then CapitalizeWords.  'Alexander V. Bondugin' -> 'Alexander
// V  Bondugin'.
std::string ReadBackText(std::string_view text);

// Rewrites the NUL-terminated `text` in place: an ASCII letter that follows
// another ASCII letter becomes lower case, any other ASCII letter upper
// case; other characters stay.  O'BRIEN-SMITH -> O'Brien-Smith.
void CapitalizeWords(char* text);

}  // namespace vnk

#endif  // VNK_NODELIST_PACKED_TEXT_H_
