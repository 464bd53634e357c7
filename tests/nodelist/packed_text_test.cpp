/*
 * Tests the packing of text into 16-bit words, three characters to a word, and the forming of
 * sysop keys from names. Pack and Unpack wrap the functions under test with buffers that help to
 * show a write past the end, and the tests compare exact bytes and texts, including words that
 * packing never gives.
 */
#include "nodelist/packed_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nodelist/nodelist_keys.h"

namespace vnk {
namespace {

std::vector<uint8_t> Pack(const std::string& text) {
  // The filler byte after the count must survive. Two spare bytes keep that check inside the
  // buffer even at the longest result.
  std::vector<uint8_t> packed(PACK_MAX_BYTES + 2, 0xEE);
  uint8_t count = PackText(text, packed.data());
  EXPECT_EQ(packed[count], 0xEE) << "wrote past its count: " << text;
  packed.resize(count);
  return packed;
}

std::string Unpack(const std::vector<uint8_t>& packed) {
  // Exactly the size the header asks for, so that a write past it is caught.
  std::vector<char> text(UnpackedSize(packed.size()));
  size_t n = UnpackText(packed.data(), packed.size(), text.data());
  EXPECT_EQ(text[n], '\0');
  return std::string(text.data(), n);
}

// A word is first * 1600 + second * 40 + third, low byte first. The cases give A = 2, B = 12 and C
// = 10, so "ABC" is 3200 + 480 + 10 = 3690, stored as 6A 0E. A space counts 0.
TEST(PackedTextTest, PacksThreeCharactersToAWord) {
  struct Case {
    const char* text;
    std::vector<uint8_t> packed;
  } cases[] = {
      {"ABC", {0x6A, 0x0E}},              // 3690
      {"AB", {0x60, 0x0E}},               // 3680: a filler space
      {"abc", {0x6A, 0x0E}},              // letters count as capitals
      {"A", {0x80, 0x0C}},                // 3200
      {"ABCD", {0x6A, 0x0E, 0x40, 0x51}},  // D alone: 20800
      {"999", {0x96, 0xF3}},              // 62358, the largest word written
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pack(c.text), c.packed) << c.text;
}

TEST(PackedTextTest, UnpacksWithTheFillerSpacesOfTheLastGroup) {
  struct Case {
    const char* text;
    const char* unpacked;
  } cases[] = {
      {"ABC", "ABC"},
      {"AB", "AB "},
      {"ABCD", "ABCD  "},
      {"", ""},
      {"O'BRIEN-SMITH 42", "O'BRIEN-SMITH 42  "},
      // Outside the alphabet: a space.
      {"A.B. Smith", "A B  SMITH  "},
      {"\xE9t\xE9!", " T    "},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> packed = Pack(c.text);
    // Each group begun takes a whole word: 16 characters make 6 groups, so 12 bytes.
    EXPECT_EQ(packed.size(), (strlen(c.text) + 2) / 3 * 2) << c.text;
    EXPECT_EQ(Unpack(packed), c.unpacked) << c.text;
  }
}

TEST(PackedTextTest, PacksAtMostTheLongestText) {
  std::string text(200, 'X');
  std::vector<uint8_t> packed = Pack(text);
  EXPECT_EQ(packed.size(), PACK_MAX_BYTES);
  // No filler space follows the last X, so the limit falls on a whole group.
  EXPECT_EQ(Unpack(packed), std::string(PACK_MAX_CHARS, 'X'));
}

// The symbols run from 0 to 38, which leaves 39 free. In 4760 = 2 * 1600 + 39 * 40 the second
// place is 39, so only "A" comes out and the next word goes on after it. 65535 gives 40, 38 and
// 15, and 40 modulo 40 is 0, a space.
TEST(PackedTextTest, UnpacksWordsThatPackTextNeverWrites) {
  struct Case {
    std::vector<uint8_t> packed;
    const char* unpacked;
  } cases[] = {
      // 39 has no symbol and ends its group.
      {{0xC0, 0xF3}, ""},              // 62400: 39 first
      {{0x98, 0x12, 0x6A, 0x0E}, "AABC"},  // 4760: 'A', then 39
      {{0x87, 0x0E}, "AB"},              // 3719: 'A', 'B', 39
      // Above 63999 every value is taken modulo 40.
      {{0xFF, 0xFF}, " 9U"},
      // An odd last byte is no word.
      {{0x6A, 0x0E, 0x60}, "ABC"},
      {{0x6A}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Unpack(c.packed), c.unpacked);
}

// A letter after anything that is not an ASCII letter becomes a capital, the others small; the
// byte E9 stays and counts as no letter. The key moves what follows the last space to the front,
// so a comma inside a name does not split it.
TEST(PackedTextTest, CapitalizeWordsAndSysopKeys) {
  struct Case {
    const char* text;
    const char* capitalized;
    const char* sysopKey;
  } cases[] = {
      {"john q public", "John Q Public", "Public, John Q"},
      {"Mary Ann Jones", "Mary Ann Jones", "Jones, Mary Ann"},
      {"Sysop", "Sysop", "Sysop"},
      {"O'BRIEN-SMITH", "O'Brien-Smith", "O'Brien-Smith"},
      {"MCDONALD", "Mcdonald", "Mcdonald"},
      {"pat O'BRIEN-SMITH", "Pat O'Brien-Smith", "O'Brien-Smith, Pat"},
      {"JOHN SMITH,JR", "John Smith,Jr", "Smith,Jr, John"},
      {"3com 2nd", "3Com 2Nd", "2Nd, 3Com"},
      {"\xE9MILE zola", "\xE9Mile Zola", "Zola, \xE9Mile"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // CapitalizeWords changes its text in place and so needs a copy, while MakeSysopKey gets the
    // raw text and must capitalize by itself.
    std::string text = c.text;
    CapitalizeWords(text.data());
    EXPECT_EQ(text, c.capitalized) << c.text;
    EXPECT_EQ(MakeSysopKey(c.text), c.sysopKey) << c.text;
  }
}

}  // namespace
}  // namespace vnk
