// The nodelist against a hostile disk: an index whose control block is
// intact and whose other blocks are damaged in whole is a nodelist problem,
// never "Node not found"; an index garbled under a sound structure never
// gives another node's record; index and data files that are FIFOs are
// never waited for.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "btree/checker.h"
#include "btree/format.h"

#include "nodelist/lookup.h"
#include "ui/address_check.h"
#include "nodelist/lookup_fixture.h"
#include "nodelist/nodelist_problem.h"
#include "platform/byte_order.h"

namespace vnk {
namespace {

using S = NodelistStatus;
using test::WalkResult;

class HostileNodelistTest : public test::LookupTest {};

constexpr size_t kBlock = 512;

TEST_F(HostileNodelistTest, DataBlocksDamagedInWholeAreANodelistProblem) {
  struct Case {
    const char* what;
    uint8_t (*byte)(size_t at);
  } cases[] = {
      {"zeros", [](size_t) { return uint8_t(0); }},
      {"0xFF", [](size_t) { return uint8_t(0xFF); }},
      {"noise", [](size_t at) { return uint8_t((at * 2654435761u) >> 13); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write();
    std::string bytes = dir.Read("nl/NODEX.NDX");
    ASSERT_GT(bytes.size(), 2 * kBlock);
    for (size_t at = kBlock; at < bytes.size(); ++at) bytes[at] = char(c.byte(at));
    dir.Write("nl/NODEX.NDX", bytes);
    EndSession();

    // The own address, listed before the damage: whatever the engine makes
    // of the blocks, it is not "not listed".
    const NodelistResult r = Find(2, 250, 7);
    EXPECT_TRUE(r.problem()) << int(r.status);
    ui.boxes.clear();
    ui.QueueAnswer(MBID_OK);
    ui.QueueAnswer(MBID_YES);
    NetAddress a;
    EXPECT_TRUE(AcceptOperatorAddress(Session(), ui, cfg, "2:250/7", &a));
    EXPECT_EQ(ui.BoxIds(), (std::vector<int>{0, 4035}));
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().front().rfind("The nodelist index NODEX.NDX is damaged", 0), 0u)
        << BoxTexts().front();
  }
}

// The leaf entries of a one-leaf index file, each by its key as text.
struct LeafEntry {
  std::string key;
  size_t dataRef;   // where its data reference lies in the file
  size_t keyBytes;  // where its key lies in the file
};
std::vector<LeafEntry> OneLeaf(const std::string& file) {
  using namespace btree;
  const auto* f = reinterpret_cast<const uint8_t*>(file.data());
  const ControlFields c = DecodeControl(f);
  EXPECT_EQ(c.levels, 1);
  const size_t block = size_t(c.firstLeaf) * size_t(c.blockSize);
  const uint8_t* b = f + block;
  std::vector<LeafEntry> entries;
  for (int i = 0; i < EntryCount(b); ++i)
    entries.push_back({std::string(reinterpret_cast<const char*>(KeyAt(b, i)), size_t(KeyLengthAt(b, i))),
                       size_t(EntryAt(b, i) - f) + ENTRY_DATA_REF, block + size_t(KeyOffsetAt(b, i))});
  return entries;
}

// A damaged index whose structure is sound still leads nowhere but to the
// record it names: an entry that leads to another node's record (or to one
// whose name it does not hold) ends the lookup with the damaged index's
// problem, and that record is never given as the one looked up.
TEST_F(HostileNodelistTest, AnEntryThatLeadsToAnotherNodesRecordIsADamagedIndex) {
  nodes = {test::Node(2, 250, 7, "John Smith"), test::Node(2, 250, 8, "Mary Jones"),
           test::Node(2, 250, 9, "Ann Lee"), test::Node(2, 250, 12, "Bob Stone")};
  const auto offset = [&](size_t i) { return nodes[i].record.datOffset; };
  struct Case {
    const char* what;
    const char* file;
    std::string key;         // of the entry garbled
    bool reference;          // its reference (to 2:250/9's record), else its key
    std::string newKey;      // the key it gets
    std::function<WalkResult()> walk;
    std::vector<size_t> shown;  // the records the walk gives before it ends
    NodelistIndex index;
  } cases[] = {
      {"a reference to another node's record", "NODEX.NDX",
       std::string(reinterpret_cast<const char*>(MakeAddressKey(2, 250, 8).data()), 6), true, "",
       [&] { return WalkNetResult(2, 250); }, {0}, NodelistIndex::kAddress},
      {"a key of a node that is not listed", "NODEX.NDX",
       std::string(reinterpret_cast<const char*>(MakeAddressKey(2, 250, 9).data()), 6), false,
       std::string(reinterpret_cast<const char*>(MakeAddressKey(2, 250, 10).data()), 6),
       [&] {
         NodeRecord first;
         std::unique_ptr<NodelistCursor> cursor;
         const AddressKey key = MakeAddressKey(2, 250, 10);
         return Walk(Session().OpenAddressCursor(Nl(), key.data(), ADDRESS_KEY_LENGTH, &first,
                                                 &cursor),
                     std::move(cursor), first);
       },
       {}, NodelistIndex::kAddress},
      {"a sysop's entry with another's record", "SYSOP.NDX", "Jones, Mary", true, "",
       [&] { return WalkSysopResult("Mary Jones"); }, {}, NodelistIndex::kSysop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write();
    std::string bytes = dir.Read(std::string("nl/") + c.file);
    bool garbled = false;
    for (const LeafEntry& e : OneLeaf(bytes)) {
      if (e.key != c.key) continue;
      if (c.reference)
        PutI32(reinterpret_cast<uint8_t*>(bytes.data()) + e.dataRef, offset(2));
      else
        bytes.replace(e.keyBytes, c.newKey.size(), c.newKey);
      garbled = true;
    }
    ASSERT_TRUE(garbled);
    dir.Write(std::string("nl/") + c.file, bytes);
    // The structure is as sound as before.
    const IndexCheckReport sound =
        IndexCheckImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                        c.index == NodelistIndex::kSysop ? SysopKeyCompare : AddressKeyCompare);
    ASSERT_TRUE(sound.ok()) << sound.message;
    EndSession();

    const WalkResult walk = c.walk();
    std::vector<std::string> shown;
    for (size_t i : c.shown) shown.push_back(test::Line(nodes[i].record));
    EXPECT_EQ(walk.lines, shown);
    EXPECT_EQ(walk.end.status, S::kDamaged);
    EXPECT_EQ(NodelistProblemText(walk.end),
              std::string("The nodelist index ") + c.file +
                  " is damaged: an entry leads to the record of another node");
  }
}

TEST_F(HostileNodelistTest, IndexAndDataFilesThatAreFifosAreNeverWaitedFor) {
  for (const char* file : {"NODEX.NDX", "NODEX.DAT", "SYSOP.NDX"}) {
    SCOPED_TRACE(file);
    Write();
    EndSession();
    const std::string path = Nl() + "/" + file;
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    const bool sysop = std::string(file) == "SYSOP.NDX";
    NodeRecord first;
    std::unique_ptr<NodelistCursor> cursor;
    const NodelistResult r = sysop ? Session().OpenSysopCursor(Nl(), "John Smith", &first, &cursor)
                                   : Session().OpenAddressCursor(
                                         Nl(), MakeAddressKey(2, 250, 7).data(),
                                         ADDRESS_KEY_LENGTH, &first, &cursor);
    EXPECT_EQ(r.status, std::string(file) == "NODEX.DAT" ? S::kNoDataFile : S::kNoIndex);
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
}

}  // namespace
}  // namespace vnk
