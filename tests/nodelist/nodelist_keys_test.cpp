#include "nodelist/nodelist_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "core/config_record.h"
#include "nodelist/node_record.h"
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

// A record is known by the keys that name it, however other software formed
// them; a key of another name does not name it.
TEST(NodelistKeysTest, AKeyNamesOnlyTheRecordsOfItsAddressOrSysopName) {
  struct Case {
    const char* name;  // as the record stores it
    const char* key;
    bool names;
  } cases[] = {
      {"John Smith", "Smith, John", true},
      {"John Smith", "SMITH, JOHN", true},
      {"John Smith", "smith john", true},          // no comma
      {"John Smith", "John Smith", true},          // not turned round
      {"Alexander V. Bondugin", "Bondugin, Alexander V.", true},
      {"Alexander V. Bondugin", "Bondugin, Alexander V ", true},  // formed from the read-back name
      {"Anton Kuznetsov(R46C)", "Kuznetsov(R46C), Anton", true},
      {"Anton Kuznetsov(R46C)", ", Anton Kuznetsov R46C", true},
      {"Sysop", "Sysop", true},
      {"John Smith", "Smith, Johnny", false},
      {"John Smith", "Smith", false},
      {"John Smith", "Jones, Mary", false},
      {"John Smith", "Smith, John Q", false},
      {"Lee Ann Brown", "Brown, Lee Ann", true},
      {"Lee Ann Brown", "Ann Brown, Lee", true},
      {"Lee Ann Brown", "Ann, Lee Brown", false},  // the words, but not as one name turned
      {"", "Smith, John", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.key);
    NodeRecord r;
    r.zone = 2;
    snprintf(r.sysopName, sizeof r.sysopName, "%s", c.name);
    uint8_t bytes[DAT_RECORD_MAX_SIZE];
    uint16_t length = 0;
    BuildDatRecord(r, bytes, &length);
    const std::vector<uint8_t> key = Text(c.key);
    EXPECT_EQ(RecordMatchesSysopKey(Exact(key).get(), int16_t(key.size()), bytes, length), c.names);
  }
  // Address keys: zone, net and node, and the point of an 8-byte key in the
  // record's hub field.
  NodeRecord point;
  point.zone = 2, point.net = 250, point.node = 7, point.hub = 3;
  uint8_t bytes[DAT_RECORD_MAX_SIZE];
  uint16_t length = 0;
  BuildDatRecord(point, bytes, &length);
  const struct {
    std::vector<uint8_t> key;
    bool names;
  } keys[] = {{Address({2, 250, 7}), true},     {Address({2, 250, 7, 3}), true},
              {Address({2, 250, 7, 0}), true},  {Address({2, 250, 7, 4}), false},
              {Address({2, 250, 8}), false},    {Address({2, 251, 7}), false},
              {Address({3, 250, 7}), false},    {Address({2, 250}), false}};
  for (const auto& k : keys)
    EXPECT_EQ(RecordMatchesAddressKey(Exact(k.key).get(), int16_t(k.key.size()), bytes, length),
              k.names)
        << testing::PrintToString(k.key);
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
