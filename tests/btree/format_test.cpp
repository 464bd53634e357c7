// The file format: little-endian helpers, the control block and its check
// word, the layout of a leaf as entries are placed, and what opening
// refuses.
#include <gtest/gtest.h>

#include "btree/coding.h"
#include "btree/format.h"
#include "index_test_util.h"

namespace vnk::test {
namespace {

using namespace btree;

// Numbers are stored lowest byte first: 0x1234 becomes 34 12. The same four bytes are read back as
// unsigned and as signed, and -2 is 0xFFFE in 16 bits, hence FE FF.
TEST(CodingTest, LittleEndianByteByByte) {
  uint8_t b[4] = {};
  PutU16(b, 0x1234);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  PutU32(b, 0x89ABCDEF);
  EXPECT_EQ(b[0], 0xEF);
  EXPECT_EQ(b[1], 0xCD);
  EXPECT_EQ(b[2], 0xAB);
  EXPECT_EQ(b[3], 0x89);
  EXPECT_EQ(GetU32(b), 0x89ABCDEFu);
  EXPECT_EQ(GetI32(b), int32_t(0x89ABCDEF));
  PutI16(b, -2);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[1], 0xFF);
  EXPECT_EQ(GetI16(b), -2);
}

TEST(ControlBlockTest, CheckWordExample) {
  uint8_t block[512] = {};
  ControlFields c;
  c.blockSize = 512;
  c.rootBlock = c.highestBlock = c.firstLeaf = c.lastLeaf = 1;
  c.levels = 1;
  EncodeControl(c, block);
  // Bytes 0 and 1 hold the block size, 512 = 0x0200, as 00 02. Four block numbers of four bytes
  // follow from offset 2, then four zero bytes, the level count at 22 and the check word at 24.
  const uint8_t expected[28] = {0x00, 0x02, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                1,    0,    0, 0, 0, 0, 0, 0, 1, 0, 0x01, 0x02, 0, 0};
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 28),
            std::string(reinterpret_cast<const char*>(expected), 28));
  EXPECT_EQ(ComputeCheckWord(block), 0x00000201u);
  const ControlFields back = DecodeControl(block);
  EXPECT_EQ(back.blockSize, 512);
  EXPECT_EQ(back.rootBlock, 1u);
  EXPECT_EQ(back.levels, 1);
}

class FormatIndexTest : public IndexTest {};

TEST_F(FormatIndexTest, OpenRefusesBadControlBlocks) {
  struct Case {
    const char* what;
    int offset;     // byte changed
    uint8_t value;
    int16_t code;
  } cases[] = {
      {"check word high half", 26, 0x01, INDEX_ERROR_CHECK_WORD},
      {"check word low half", 24, 0x55, INDEX_ERROR_CHECK_WORD},
      {"field without new check", 2, 0x07, INDEX_ERROR_CHECK_WORD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh bytes in each round tie the refusal to one changed byte. The block is not encoded
    // again, so the change at offset 2 leaves the old check word over a new field.
    std::string bytes = EmptyIndexBytes(512);
    bytes[size_t(c.offset)] = char(c.value);
    WriteFile("bad.ndx", bytes);
    EXPECT_EQ(Open("bad.ndx"), nullptr);
    EXPECT_EQ(engine_.IndexErrorCode(), c.code);
    EXPECT_EQ(engine_.IndexErrorSite(), INDEX_SITE_READ_CONTROL);
  }
  // A right check word over fields that name blocks beyond the file.
  std::string bytes = EmptyIndexBytes(512);
  // Encoding again gives these fields a matching check word, so opening has to compare the block
  // numbers with the file: block 9 would begin at byte 9 * 512 = 4608, but the file ends at 512.
  ControlFields c;
  c.blockSize = 512;
  c.rootBlock = 9;
  c.levels = 1;
  c.firstLeaf = c.lastLeaf = 9;
  EncodeControl(c, reinterpret_cast<uint8_t*>(bytes.data()));
  WriteFile("bad.ndx", bytes);
  EXPECT_EQ(Open("bad.ndx"), nullptr);
  EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_DAMAGED);
  EXPECT_EQ(engine_.IndexErrorSite(), INDEX_SITE_READ_CONTROL);
  // Blocks below 28 bytes and blocks larger than the pool's.
  WriteFile("small.ndx", EmptyIndexBytes(512).replace(0, 2, std::string("\x10\x00", 2)));
  // Bytes 10 00 read as a block size of 16. The check word was not recomputed either, yet the open
  // error is expected, so the size has to be judged first.
  EXPECT_EQ(Open("small.ndx"), nullptr);
  EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_OPEN);
  WriteFile("large.ndx", EmptyIndexBytes(1024));
  EXPECT_EQ(Open("large.ndx"), nullptr);
  EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_BLOCK_SIZE);
  EXPECT_EQ(engine_.IndexErrorSite(), INDEX_SITE_OPEN);
  EXPECT_EQ(Open("missing.ndx"), nullptr);
  EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_OPEN);
}

// Block 1 starts at byte 512 of the file. Its header takes 16 bytes and each entry 8, so two
// entries end at 32. The key bytes lie against the end of the block, here at 508 to 511, which
// leaves 508 - 32 = 476 zero bytes between.
TEST_F(FormatIndexTest, ExampleLeafBytes) {
  IndexHandle* h = Create("x.ndx");
  ASSERT_EQ(Insert(h, "AB", 100), 1);
  ASSERT_EQ(Insert(h, "CD", 200), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  std::string file = FileBytes("x.ndx");
  ASSERT_EQ(file.size(), 1024u);
  const auto* leaf = reinterpret_cast<const uint8_t*>(file.data()) + 512;
  EXPECT_EQ(LowerBlock(leaf), 0xFFFFFFFFu);
  EXPECT_EQ(PrevBlock(leaf), 0u);
  EXPECT_EQ(NextBlock(leaf), 0u);
  EXPECT_EQ(EntryCount(leaf), 2);
  EXPECT_EQ(RawKeyAreaOffset(leaf), 508);
  EXPECT_EQ(KeyOffsetAt(leaf, 0), 508);
  EXPECT_EQ(KeyLengthAt(leaf, 0), 2);
  EXPECT_EQ(DataRefAt(leaf, 0), 100);
  EXPECT_EQ(KeyOffsetAt(leaf, 1), 510);
  EXPECT_EQ(DataRefAt(leaf, 1), 200);
  EXPECT_EQ(file.substr(512 + 508, 4), "ABCD");
  EXPECT_EQ(file.substr(512 + 32, 476), std::string(476, '\0'));
  const ControlFields c = DecodeControl(reinterpret_cast<const uint8_t*>(file.data()));
  EXPECT_EQ(c.rootBlock, 1u);
  EXPECT_EQ(c.firstLeaf, 1u);
  EXPECT_EQ(c.lastLeaf, 1u);
  EXPECT_EQ(c.highestBlock, 1u);
  EXPECT_EQ(c.levels, 1);

  // An equal key takes an entry and no key bytes.
  ASSERT_EQ(Insert(h, "AB", 150), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  file = FileBytes("x.ndx");
  // Assigning to file may move its buffer, so leaf has to be derived again before it is used.
  leaf = reinterpret_cast<const uint8_t*>(file.data()) + 512;
  // Equal keys are ordered by reference, so AB/150 goes into slot 1, between AB/100 and CD/200,
  // with the same key offset as slot 0.
  EXPECT_EQ(EntryCount(leaf), 3);
  EXPECT_EQ(RawKeyAreaOffset(leaf), 508);
  EXPECT_EQ(KeyOffsetAt(leaf, 1), 508);
  EXPECT_EQ(KeyLengthAt(leaf, 1), 2);
  EXPECT_EQ(DataRefAt(leaf, 1), 150);

  // Removing one of two sharing entries keeps the bytes; removing the
  // other gives them up (as zeros).
  ASSERT_EQ(Delete(h, "AB", 100), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  file = FileBytes("x.ndx");
  EXPECT_EQ(file.substr(512 + 508, 4), "ABCD");
  ASSERT_EQ(Delete(h, "AB", 150), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  file = FileBytes("x.ndx");
  leaf = reinterpret_cast<const uint8_t*>(file.data()) + 512;
  // CD alone needs two bytes, so the key area starts at 512 - 2 = 510. The one entry left fills
  // bytes 16 to 23, and the slot from 24 on is cleared.
  EXPECT_EQ(RawKeyAreaOffset(leaf), 510);
  EXPECT_EQ(file.substr(512 + 508, 4), std::string("\0\0CD", 4));
  EXPECT_EQ(file.substr(512 + 24, 8), std::string(8, '\0'));  // the vacated slot
  EXPECT_INDEX_SOUND(engine_, h);
}

// The default order folds letter case, so the two keys are equal and the second entry shares the
// first one's bytes. The entry with reference 2 therefore reads as Smith, although it was inserted
// as SMITH.
TEST_F(FormatIndexTest, SharedCopyReadsBackAsFirstStored) {
  IndexHandle* h = Create("x.ndx");
  ASSERT_EQ(Insert(h, "Smith", 1), 1);
  ASSERT_EQ(Insert(h, "SMITH", 2), 1);
  int32_t ref = 0;
  ASSERT_EQ(Find(h, "smith", &ref), INDEX_FOUND);
  ASSERT_EQ(engine_.IndexNext(h, &ref), 1);
  EXPECT_EQ(ref, 2);
  EXPECT_EQ(KeyAt(h), "Smith");
}

TEST_F(FormatIndexTest, EmptiedIndexReusesItsFreedLeaf) {
  IndexHandle* h = Create("x.ndx");
  ASSERT_EQ(Insert(h, "k", 1), 1);
  ASSERT_EQ(Delete(h, "k", 1), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  std::string file = FileBytes("x.ndx");
  ControlFields c = DecodeControl(reinterpret_cast<const uint8_t*>(file.data()));
  EXPECT_EQ(c.rootBlock, 0u);
  EXPECT_EQ(c.levels, 0);
  EXPECT_EQ(c.firstLeaf, 0u);
  EXPECT_EQ(c.lastLeaf, 0u);
  EXPECT_EQ(c.freeList, 1u);
  EXPECT_EQ(file.size(), 1024u);  // the file never shrinks
  // A lower block of 0 tells a freed block from a leaf, which carries 0xFFFFFFFF there.
  EXPECT_EQ(LowerBlock(reinterpret_cast<const uint8_t*>(file.data()) + 512), 0u);
  int32_t ref = 0;
  EXPECT_EQ(Find(h, "k", &ref), INDEX_AFTER_LAST);
  ASSERT_EQ(Insert(h, "m", 2), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  file = FileBytes("x.ndx");
  c = DecodeControl(reinterpret_cast<const uint8_t*>(file.data()));
  // The new leaf takes block 1 from the free list, which is empty afterwards, so the highest block
  // number stays 1.
  EXPECT_EQ(c.rootBlock, 1u);
  EXPECT_EQ(c.freeList, 0u);
  EXPECT_EQ(c.highestBlock, 1u);
  EXPECT_INDEX_SOUND(engine_, h);
}

TEST(LayoutTest, RefusesOffsetsOutsideTheBlock) {
  struct Case {
    const char* what;
    // In a 64-byte block entries start at 16 and take 8 bytes each, so 6 fit and 7 would end at
    // 72. With one entry the key area must start between 24 and 64. A key must end within the
    // block (60 + 9 = 69 does not), the first must begin where the area does, and the last must
    // end at 64 (58 + 4 = 62 does not).
    int entryCount, keyArea, keyOffset, keyLength;
    LayoutProblem problem;
  } cases[] = {
      {"sound", 1, 60, 60, 4, LayoutProblem::kNone},
      {"too many entries", 7, 64, 60, 4, LayoutProblem::kBadEntryCount},
      {"negative count", -1, 64, 60, 4, LayoutProblem::kBadEntryCount},
      {"key area over entries", 1, 20, 60, 4, LayoutProblem::kBadKeyArea},
      {"key area past the end", 1, 70, 60, 4, LayoutProblem::kBadKeyArea},
      {"key past the end", 1, 60, 60, 9, LayoutProblem::kBadKeyBounds},
      {"negative length", 1, 60, 60, -1, LayoutProblem::kBadKeyBounds},
      {"gap before the key", 1, 56, 60, 4, LayoutProblem::kBadContiguity},
      {"key short of the end", 1, 58, 58, 4, LayoutProblem::kBadContiguity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t b[64] = {};
    WriteLeafHeader(b, 64, 0, 0);
    SetEntryCount(b, c.entryCount);
    SetKeyAreaOffset(b, c.keyArea);
    PutI16(b + 16 + ENTRY_KEY_OFFSET, int16_t(c.keyOffset));
    PutI16(b + 16 + ENTRY_KEY_LENGTH, int16_t(c.keyLength));
    EXPECT_EQ(CheckBlockLayout(b, 64, 3).problem, c.problem);
  }
  uint8_t b[64] = {};
  WriteLeafHeader(b, 64, 0, 4);
  EXPECT_EQ(CheckBlockLayout(b, 64, 3).problem, LayoutProblem::kBadLink);
  // The one-byte key at 63 ends exactly at 64, so its bounds hold and the child is what remains to
  // be refused: block 0 is the control block.
  WriteIndexHeader(b, 64, 2, 0, 0, 1);
  SetKeyAreaOffset(b, 63);
  PutI16(b + 16 + ENTRY_KEY_OFFSET, 63);
  PutI16(b + 16 + ENTRY_KEY_LENGTH, 1);
  PutU32(b + 16 + ENTRY_CHILD_BLOCK, 0);
  EXPECT_EQ(CheckBlockLayout(b, 64, 3).problem, LayoutProblem::kBadChild);
}

}  // namespace
}  // namespace vnk::test
