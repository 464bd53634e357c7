#include "nodelist/nodelist_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "core/config_record.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

// A key in a buffer of exactly its length, so that a read past it is caught.
std::unique_ptr<uint8_t[]> Exact(const std::vector<uint8_t>& bytes) {
  auto p = std::make_unique<uint8_t[]>(bytes.size() + (bytes.empty() ? 1 : 0));
  std::copy(bytes.begin(), bytes.end(), p.get());
  return p;
}

std::vector<uint8_t> Address(std::initializer_list<uint16_t> fields) {
  std::vector<uint8_t> key;
  for (uint16_t f : fields) {
    key.push_back(uint8_t(f));
    key.push_back(uint8_t(f >> 8));
  }
  return key;
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

int16_t Compare(IndexCompare compare, const std::vector<uint8_t>& a,
                const std::vector<uint8_t>& b) {
  auto x = Exact(a), y = Exact(b);
  return compare(x.get(), int16_t(a.size()), y.get(), int16_t(b.size()));
}

TEST(NodelistKeysTest, AddressKeyLayout) {
  AddressKey key = MakeAddressKey(2, 0x1234, 65535);
  EXPECT_EQ(std::vector<uint8_t>(key.begin(), key.end()),
            (std::vector<uint8_t>{2, 0, 0x34, 0x12, 0xFF, 0xFF}));
}

TEST(NodelistKeysTest, AddressKeyCompare) {
  struct Case {
    std::vector<uint8_t> search, stored;
    int16_t result;
  } cases[] = {
      {Address({1, 2, 3}), Address({1, 2, 3}), 0},
      {Address({1, 2, 3}), Address({1, 2, 4}), -1},
      {Address({1, 3, 0}), Address({1, 2, 9}), 1},
      {Address({2, 0, 0}), Address({1, 65535, 65535}), 1},
      {Address({1, 0x8000, 0}), Address({1, 1, 0}), 1},  // unsigned
      {Address({1, 1, 0x8000}), Address({1, 1, 1}), 1},
      // Four bytes: every node of one zone:net.
      {Address({1, 2}), Address({1, 2, 99}), 0},
      {Address({1, 2}), Address({1, 3, 0}), -1},
      {Address({1, 3}), Address({1, 2, 65535}), 1},
      // Bytes behind the node take no part: a node and its points are equal.
      {Address({1, 2, 3}), Address({1, 2, 3, 5}), 0},
      {Address({1, 2, 3, 9}), Address({1, 2, 3, 5}), 0},
      // Stored keys shorter than an address: missing bytes count as 0.
      {Address({1, 2, 3}), Address({1, 2}), 1},
      {Address({1, 2, 0}), Address({1, 2}), 0},
      {Address({1, 2, 0}), {1, 0, 2}, 0},
      {Address({1, 2, 3}), {}, 1},
      {{}, Address({0, 0, 5}), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compare(AddressKeyCompare, c.search, c.stored), c.result)
        << c.search.size() << " bytes against " << c.stored.size();
  }
}

TEST(NodelistKeysTest, SysopKeyCompareIsACaseFoldedPrefix) {
  struct Case {
    const char* search;
    const char* stored;
    int16_t result;
  } cases[] = {
      {"Smith, John", "Smith, John", 0},
      {"Smith, John", "SMITH, JOHN", 0},
      {"smith", "Smith, John", 0},
      {"Smith, John", "Smith, Johnny", 0},
      {"Smith, Johnny", "Smith, John", 1},  // the stored key ends as with a zero
      {"Smith, John", "Smith", 1},
      {"Adams", "Smith", -1},
      {"Zed", "Smith", 1},
      {"Smith, John", "Smith, Jo", 1},
      {"", "Smith", 0},
      {"[", "a", -1},   // '[' sorts before every letter once folded
      {"\xE9", "e", 1},  // bytes unsigned
      {"e", "\xC9", -1},  // no folding above ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compare(SysopKeyCompare, Text(c.search), Text(c.stored)), c.result)
        << c.search << " against " << c.stored;
  }
}

class NodelistPathTest : public test::PlatformTest {};

TEST_F(NodelistPathTest, FindsTheFilesWhateverTheCaseOfTheirNames) {
  dir.MakeDir("nl");
  dir.Write("nl/NODEX.dat", "");
  dir.Write("nl/nodex.ndx", "");
  dir.Write("nl/NODEX.NDX", "");
  const std::string nl = dir.Path("nl");
  EXPECT_EQ(NodelistPath(fs, nl, NODEX_DAT), dir.Path("nl/NODEX.dat"));
  EXPECT_EQ(NodelistPath(fs, nl, NODEX_NDX), dir.Path("nl/NODEX.NDX"));  // the exact name first
  EXPECT_EQ(NodelistPath(fs, nl, SYSOP_NDX), dir.Path("nl/SYSOP.NDX"));  // a new file's name
  EXPECT_EQ(NodelistPath(fs, "", NODEX_DAT), "NODEX.DAT");  // the working directory
}

}  // namespace
}  // namespace vnk
