#include "nodelist/lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/nodelist_writer.h"
#include "nodelist/packed_text.h"
#include "core/address.h"
#include "core/config_record.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

using test::NodelistEntry;

const char* const kFirstNames[] = {"John", "Johnny", "Mary", "Ann", "Pat", "Lee", "Kim"};
const char* const kLastNames[] = {"Smith", "Jones", "Brown",  "O'Brien-Smith", "Miller", "Smithers",
                                  "Davis", "Wilson", "Moore", "Taylor",        "Clark"};

// "2:250/7 John Smith @123": what a walk is compared by.
std::string Line(const NodeRecord& r) {
  char sysop[NODE_SYSOP_NAME_SIZE];
  snprintf(sysop, sizeof sysop, "%s", r.sysopName);
  CapitalizeWords(sysop);
  return FormatAddress({r.zone, r.net, r.node, 0}) + " " + sysop + " @" +
         std::to_string(r.datOffset);
}

std::string FoldedSysopKey(const NodeRecord& r) { return ToLowerAscii(MakeSysopKey(r.sysopName)); }

// The records of `entries` that `match` picks, in index order: by `key`,
// equal keys by data reference.
template <class Match, class Key>
std::vector<std::string> Expected(const std::vector<NodelistEntry>& entries, Match match, Key key) {
  std::vector<const NodeRecord*> picked;
  for (const NodelistEntry& e : entries)
    if (match(e.record)) picked.push_back(&e.record);
  std::sort(picked.begin(), picked.end(), [&](const NodeRecord* a, const NodeRecord* b) {
    auto ka = key(*a), kb = key(*b);
    return ka != kb ? ka < kb : a->datOffset < b->datOffset;
  });
  std::vector<std::string> lines;
  for (const NodeRecord* r : picked) lines.push_back(Line(*r));
  return lines;
}

// Every record a cursor gives, until NextNodeRecord says the walk is over.
std::vector<std::string> Walk(std::unique_ptr<NodelistCursor> cursor, const NodeRecord& first) {
  std::vector<std::string> lines;
  if (!cursor) return lines;
  lines.push_back(Line(first));
  NodeRecord r;
  while (NextNodeRecord(cursor.get(), &r)) lines.push_back(Line(r));
  CloseNodeCursor(std::move(cursor));
  return lines;
}

std::vector<std::string> WalkNet(uint16_t zone, uint16_t net) {
  AddressKey key = MakeAddressKey(zone, net, 0);
  NodeRecord first;
  return Walk(OpenAddressCursor(key.data(), ADDRESS_KEY_NET_LENGTH, &first), first);
}

std::vector<std::string> WalkAddress(uint16_t zone, uint16_t net, uint16_t node) {
  AddressKey key = MakeAddressKey(zone, net, node);
  NodeRecord first;
  return Walk(OpenAddressCursor(key.data(), ADDRESS_KEY_LENGTH, &first), first);
}

std::vector<std::string> WalkSysop(const std::string& name) {
  NodeRecord first;
  return Walk(OpenSysopCursor(name, &first), first);
}

// The engine is not left initialised: it can be set up again.
bool EngineFree() {
  if (IndexInit(0, 0) != INDEX_OK) return false;
  return IndexTerminate() == INDEX_OK;
}

class LookupTest : public test::PlatformTest {
 protected:
  LookupTest() {
    config.ownAddress = {2, 250, 1, 0};
    dir.MakeDir("nl");
    SetConfigText(config.nodelistDir, dir.Path("nl"));
  }

  // A few hundred nodes in five nets of three zones, in shuffled order in
  // NODEX.DAT; 2:250/7 three times.
  static std::vector<NodelistEntry> Fixture() {
    struct Net {
      uint16_t zone, net, first, last;
    } nets[] = {{1, 100, 1, 40}, {1, 101, 0, 30}, {2, 250, 0, 120}, {2, 251, 1, 60}, {3, 5, 1, 50}};
    std::vector<NodelistEntry> nodes;
    int n = 0;
    for (const Net& net : nets) {
      for (uint16_t node = net.first; node <= net.last; ++node, ++n) {
        std::string sysop = std::string(kFirstNames[n % 7]) + " " + kLastNames[n % 11];
        nodes.push_back(test::Node(net.zone, net.net, node, sysop));
      }
    }
    nodes.push_back(test::Node(2, 250, 7, "John Smith"));
    nodes.push_back(test::Node(2, 250, 7, "Johnny Smith"));
    std::mt19937 random(4);
    std::shuffle(nodes.begin(), nodes.end(), random);
    return nodes;
  }

  void Write(const test::NodelistWriterOptions& options = {}) {
    ASSERT_TRUE(test::WriteNodelist(dir.Path("nl"), nodes, options));
  }

  std::vector<std::string> ExpectedNet(uint16_t zone, uint16_t net) const {
    return Expected(
        nodes, [&](const NodeRecord& r) { return r.zone == zone && r.net == net; },
        [](const NodeRecord& r) { return r.node; });
  }
  std::vector<std::string> ExpectedSysops(const std::string& prefix) const {
    std::string folded = ToLowerAscii(prefix);
    return Expected(
        nodes, [&](const NodeRecord& r) { return FoldedSysopKey(r).starts_with(folded); },
        FoldedSysopKey);
  }
  int32_t FirstOffset(uint16_t zone, uint16_t net, uint16_t node) const {
    int32_t first = -1;
    for (const NodelistEntry& e : nodes) {
      const NodeRecord& r = e.record;
      if (r.zone == zone && r.net == net && r.node == node && (first < 0 || r.datOffset < first))
        first = r.datOffset;
    }
    return first;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const test::ShownBox& b : ui.boxes) texts.push_back(b.text);
    return texts;
  }

  std::vector<NodelistEntry> nodes = Fixture();
};

TEST_F(LookupTest, TheFixtureIndexesHaveMoreThanOneLevel) {
  Write();
  EXPECT_GE(nodes.size(), 300u);
  EXPECT_GE(test::IndexLevels(dir.Path("nl/NODEX.NDX")), 2);
  EXPECT_GE(test::IndexLevels(dir.Path("nl/SYSOP.NDX")), 2);
}

TEST_F(LookupTest, FindNodeAddressGivesTheFirstReferenceOfAListedAddress) {
  Write();
  struct Case {
    NetAddress address;
    bool listed;
  } cases[] = {
      {{1, 100, 1, 0}, true},    {{1, 101, 0, 0}, true},   {{2, 250, 7, 0}, true},
      {{2, 250, 120, 0}, true},  {{3, 5, 50, 0}, true},    {{2, 250, 7, 99}, true},
      {{2, 250, 121, 0}, false}, {{2, 249, 1, 0}, false},  {{1, 100, 0, 0}, false},
      {{3, 5, 51, 0}, false},    {{0, 0, 0, 0}, false},    {{65535, 65535, 65535, 0}, false},
  };
  for (const Case& c : cases) {
    int32_t want = c.listed ? FirstOffset(c.address.zone, c.address.net, c.address.node)
                            : FIND_NODE_NOT_LISTED;
    EXPECT_EQ(FindNodeAddress(c.address), want) << FormatAddress(c.address);
  }
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(EngineFree());
}

TEST_F(LookupTest, AZoneNetWalkRunsFromItsLowestNodeToTheEndOfTheNet) {
  Write();
  struct Net {
    uint16_t zone, net;
  } nets[] = {{1, 100}, {1, 101}, {2, 250}, {2, 251}, {3, 5}};  // 3:5 ends the index
  for (const Net& n : nets) {
    std::vector<std::string> walk = WalkNet(n.zone, n.net);
    EXPECT_EQ(walk, ExpectedNet(n.zone, n.net)) << n.zone << ":" << n.net;
  }
  EXPECT_EQ(WalkNet(2, 250).front().substr(0, 8), "2:250/0 ");
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(EngineFree());
}

TEST_F(LookupTest, AnAddressWalkGivesEqualKeysInDataReferenceOrder) {
  Write();
  std::vector<std::string> walk = WalkAddress(2, 250, 7);
  ASSERT_EQ(walk.size(), 3u);
  EXPECT_EQ(walk, Expected(
                      nodes,
                      [](const NodeRecord& r) { return r.zone == 2 && r.net == 250 && r.node == 7; },
                      [](const NodeRecord&) { return 0; }));
  EXPECT_EQ(WalkAddress(1, 101, 0), std::vector<std::string>{ExpectedNet(1, 101).front()});
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LookupTest, TheFirstRecordOfACursorIsReadWhole) {
  auto it = std::find_if(nodes.begin(), nodes.end(), [](const NodelistEntry& e) {
    return e.record.zone == 3 && e.record.net == 5 && e.record.node == 20;
  });
  ASSERT_TRUE(it != nodes.end());
  NodeRecord& r = it->record;
  r = test::Node(3, 5, 20, "mary o'brien-smith");
  r.hub = 77;
  r.flags = NODE_HOST | 0x0400;
  r.baudRate = 14400;
  r.callCost = -1;
  r.userCost = 12;
  r.modemType = 9;
  snprintf(r.password, sizeof r.password, "pw");
  Write();
  AddressKey key = MakeAddressKey(3, 5, 20);
  NodeRecord got;
  std::unique_ptr<NodelistCursor> cursor = OpenAddressCursor(key.data(), ADDRESS_KEY_LENGTH, &got);
  ASSERT_TRUE(cursor != nullptr);
  EXPECT_EQ(test::DescribeNode(got),
            "3:5/20 hub 77 cost -1/12 flags 0402 modem 9 baud 14400 |Mary O'Brien-Smith|"
            "Mary O'Brien-Smith'S Bbs|1-555-0100|Testville|pw| at " +
                std::to_string(r.datOffset));
  EXPECT_EQ(cursor->reference, r.datOffset);
  EXPECT_FALSE(NextNodeRecord(cursor.get(), &got));  // 3:5/21 follows
  CloseNodeCursor(std::move(cursor));
  EXPECT_TRUE(EngineFree());
}

TEST_F(LookupTest, SysopWalksByFullNameAndByOneWord) {
  Write();
  std::vector<std::string> john = WalkSysop("John Smith");
  EXPECT_EQ(john, ExpectedSysops("Smith, John"));
  EXPECT_TRUE(std::any_of(john.begin(), john.end(),
                          [](const std::string& l) { return l.find("Johnny Smith") != l.npos; }));
  std::vector<std::string> smith = WalkSysop("smith");
  EXPECT_EQ(smith, ExpectedSysops("Smith"));
  EXPECT_TRUE(std::any_of(smith.begin(), smith.end(),
                          [](const std::string& l) { return l.find("Smithers") != l.npos; }));
  EXPECT_EQ(WalkSysop("O'BRIEN-SMITH"), ExpectedSysops("O'Brien-Smith"));
  EXPECT_EQ(WalkSysop("MARY JONES"), ExpectedSysops("Jones, Mary"));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(EngineFree());
}

TEST_F(LookupTest, WhatIsNotThereIsReported) {
  Write();
  EXPECT_TRUE(WalkNet(2, 249).empty());       // the next key is 2:250/0
  EXPECT_TRUE(WalkNet(2, 252).empty());       // the next key is 3:5/1
  EXPECT_TRUE(WalkNet(9, 1).empty());         // no key follows
  EXPECT_TRUE(WalkAddress(2, 250, 500).empty());
  EXPECT_TRUE(WalkSysop("Nobody Here").empty());
  EXPECT_TRUE(WalkSysop("Zzz").empty());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "Desired Zone:Net not found", "Desired Zone:Net not found",
                            "Desired Zone:Net not found", "Desired Zone:Net not found",
                            "SysOp not found", "SysOp not found"}));
  for (const test::ShownBox& b : ui.boxes) {
    EXPECT_EQ(b.title, "VNK sez..., Nodelist Problem");
    EXPECT_EQ(b.style, 0u);
    EXPECT_EQ(b.messageId, 0);
  }
  EXPECT_EQ(ui.alarms, 6);
  EXPECT_TRUE(EngineFree());
}

TEST_F(LookupTest, AFailedOpenReportsWhyAndLeavesNothingOpen) {
  struct Case {
    const char* what;
    const char* remove;  // a file of the nodelist taken away
    bool failFirstRead;
    bool sysop;
    const char* text;
  } cases[] = {
      {"no address index", "NODEX.NDX", false, false, "Open of the nodelist index failed"},
      {"no sysop index", "SYSOP.NDX", false, true, "Open of the SysOp index failed"},
      {"no data file, by address", "NODEX.DAT", false, false, "Open of the Nodelist .DAT failed"},
      {"no data file, by sysop", "NODEX.DAT", false, true, "Open of the Nodelist .DAT failed"},
      {"first record unreadable", nullptr, true, false, "Error reading .DAT"},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    fs.Clear();
    Write();
    if (c.remove != nullptr) {
      ASSERT_TRUE(fs.Remove(dir.Path("nl/") + c.remove));
    }
    if (c.failFirstRead) fs.FailOnce(test::FsOp::kRead, "NODEX.DAT");
    NodeRecord first;
    AddressKey key = MakeAddressKey(2, 250, 0);
    std::unique_ptr<NodelistCursor> cursor =
        c.sysop ? OpenSysopCursor("john smith", &first)
                : OpenAddressCursor(key.data(), ADDRESS_KEY_NET_LENGTH, &first);
    EXPECT_TRUE(cursor == nullptr) << c.what;
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.text}) << c.what;
    EXPECT_TRUE(EngineFree()) << c.what;
  }
  ui.boxes.clear();
  ASSERT_TRUE(fs.Remove(dir.Path("nl/NODEX.NDX")));
  EXPECT_EQ(FindNodeAddress({2, 250, 7, 0}), FIND_NODE_NO_INDEX);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Open of the nodelist index failed"});
  EXPECT_TRUE(EngineFree());
}

TEST_F(LookupTest, AnEngineThatCannotStartIsNotReported) {
  Write();
  ASSERT_EQ(IndexInit(0, 0), INDEX_OK);  // someone else holds the engine
  NodeRecord first;
  AddressKey key = MakeAddressKey(2, 250, 7);
  EXPECT_EQ(FindNodeAddress({9, 9, 9, 0}), 0);
  EXPECT_TRUE(OpenAddressCursor(key.data(), ADDRESS_KEY_LENGTH, &first) == nullptr);
  EXPECT_TRUE(OpenSysopCursor("John Smith", &first) == nullptr);
  NetAddress a;
  EXPECT_TRUE(CheckOperatorAddress("9:9/9", &a));  // accepted unchecked
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(IndexTerminate(), INDEX_OK);
}

TEST_F(LookupTest, CheckOperatorAddress) {
  Write();
  struct Case {
    const char* text;
    int answer;  // to a question, if one is asked
    bool result;
    NetAddress address;
    std::vector<int> boxes;
  } cases[] = {
      {"2:250/7", 0, true, {2, 250, 7, 0}, {}},
      {"250/7", 0, true, {2, 250, 7, 0}, {}},       // the own zone filled in
      {"100/1", MBID_NO, false, {2, 100, 1, 0}, {4036}},  // ... also when only another zone lists it
      {"1:100/1", 0, true, {1, 100, 1, 0}, {}},
      {"2:250/7.5", 0, true, {2, 250, 7, 5}, {}},   // the node of a point is checked
      {"2:250/500", MBID_YES, true, {2, 250, 500, 0}, {4036}},
      {"2:250/500", MBID_NO, false, {2, 250, 500, 0}, {4036}},
      {"0:250/500.1", MBID_YES, true, {2, 250, 500, 1}, {4036}},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    if (c.answer != 0) ui.QueueAnswer(c.answer);
    NetAddress a{9, 9, 9, 9};
    EXPECT_EQ(CheckOperatorAddress(c.text, &a), c.result) << c.text;
    EXPECT_EQ(a, c.address) << c.text;
    EXPECT_EQ(ui.BoxIds(), c.boxes) << c.text;
    for (const test::ShownBox& b : ui.boxes) {
      EXPECT_EQ(b.title, "YO! Vornak sez...");
      EXPECT_EQ(b.style, 0x14u);
      EXPECT_EQ(b.text, "Node not found, keep node number anyway");
    }
  }
  EXPECT_TRUE(EngineFree());
}

TEST_F(LookupTest, CheckOperatorAddressRefusesBadTextWithoutReadingTheNodelist) {
  // No nodelist at all: a text the parser refuses never gets to it.
  for (const char* text : {"", "250-7", "2:250/7.1.2", "abc", "2:250 /7"}) {
    ui.boxes.clear();
    NetAddress a;
    EXPECT_FALSE(CheckOperatorAddress(text, &a)) << text;
    ASSERT_EQ(ui.BoxIds(), std::vector<int>{4010}) << text;
    EXPECT_EQ(ui.boxes[0].text, "Invalid node number");
    EXPECT_EQ(ui.boxes[0].style, 0x40u);
    EXPECT_EQ(ui.boxes[0].owner, HWND_DESKTOP);
  }
}

TEST_F(LookupTest, CheckOperatorAddressWithoutAnIndexAsksToKeepTheAddress) {
  Write();
  ASSERT_TRUE(fs.Remove(dir.Path("nl/NODEX.NDX")));
  for (int answer : {MBID_YES, MBID_NO}) {
    ui.boxes.clear();
    ui.QueueAnswer(MBID_OK);  // the problem box
    ui.QueueAnswer(answer);
    NetAddress a;
    EXPECT_EQ(CheckOperatorAddress("2:250/7", &a), answer == MBID_YES);
    ASSERT_EQ(ui.BoxIds(), (std::vector<int>{0, 4035}));
    EXPECT_EQ(ui.boxes[0].text, "Open of the nodelist index failed");
    EXPECT_EQ(ui.boxes[0].title, "VNK sez..., Nodelist Problem");
    EXPECT_EQ(ui.boxes[1].text, "Keep node number anyway");
    EXPECT_EQ(ui.boxes[1].style, 0x14u);
  }
  EXPECT_TRUE(EngineFree());
}

TEST_F(LookupTest, NodelistsAsOtherCompilersWriteThem) {
  // 8-byte address keys with points, upper-case sysop keys, lower-case
  // extensions.  A node's points follow it in the data file.
  nodes = {test::Node(1, 100, 1, "John Smith"), test::Node(1, 100, 1, "Point One"),
           test::Node(1, 100, 1, "Point Two"), test::Node(1, 100, 2, "Mary Jones"),
           test::Node(1, 101, 1, "Pat Smith")};
  nodes[1].point = 1;
  nodes[2].point = 2;
  test::NodelistWriterOptions options;
  options.addressKeysWithPoint = true;
  options.sysopKeyCase = test::SysopKeyCase::kUpper;
  options.names = test::LinuxCompilerNames();
  Write(options);
  EXPECT_TRUE(dir.Exists("nl/NODEX.dat") && dir.Exists("nl/NODEX.ndx") && dir.Exists("nl/SYSOP.ndx"));

  EXPECT_EQ(FindNodeAddress({1, 100, 1, 0}), nodes[0].record.datOffset);
  EXPECT_EQ(FindNodeAddress({1, 100, 2, 0}), nodes[3].record.datOffset);
  EXPECT_EQ(FindNodeAddress({1, 100, 3, 0}), FIND_NODE_NOT_LISTED);
  NetAddress a;
  EXPECT_TRUE(CheckOperatorAddress("1:100/1.5", &a));
  EXPECT_EQ(a, (NetAddress{1, 100, 1, 5}));

  EXPECT_EQ(WalkAddress(1, 100, 1), (std::vector<std::string>{Line(nodes[0].record),
                                                              Line(nodes[1].record),
                                                              Line(nodes[2].record)}));
  EXPECT_EQ(WalkNet(1, 100).size(), 4u);
  EXPECT_EQ(WalkSysop("john smith"), std::vector<std::string>{Line(nodes[0].record)});
  EXPECT_EQ(WalkSysop("Smith"), (std::vector<std::string>{Line(nodes[0].record),
                                                          Line(nodes[4].record)}));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LookupTest, RecordsCutOffByTheEndOfTheDataFile) {
  // The last record of NODEX.DAT is cut off: in its phone, it is read as far
  // as it goes and the walk goes on; in its fixed part, it is reported when
  // a walk reaches it, and not read at all when it lies behind the run.
  struct Case {
    uint16_t lastNet, lastNode;
    size_t keep;  // bytes of the last record left
  } cases[] = {{100, 2, DAT_FIXED_SIZE + 4}, {101, 1, 5}};
  for (const Case& c : cases) {
    ui.boxes.clear();
    nodes = {test::Node(1, 100, 1, "John Smith"), test::Node(1, 100, 3, "Ann Brown"),
             test::Node(1, c.lastNet == 100 ? 101 : 100, 2, "Pat Smith"),
             test::Node(1, c.lastNet, c.lastNode, "Mary Jones")};
    uint8_t bytes[DAT_RECORD_MAX_SIZE];
    uint16_t length = 0;
    BuildDatRecord(nodes[3].record, bytes, &length);
    nodes[3].datBytes.assign(reinterpret_cast<char*>(bytes), c.keep);
    Write();

    AddressKey key = MakeAddressKey(1, 100, 0);
    NodeRecord r;
    std::unique_ptr<NodelistCursor> cursor =
        OpenAddressCursor(key.data(), ADDRESS_KEY_NET_LENGTH, &r);
    ASSERT_TRUE(cursor != nullptr);
    EXPECT_EQ(r.node, 1);
    ASSERT_TRUE(NextNodeRecord(cursor.get(), &r));
    EXPECT_EQ(r.node, 2);
    if (c.lastNet == 100) {
      EXPECT_STREQ(r.phone, "1-55");
      EXPECT_STREQ(r.sysopName, "");
    } else {
      EXPECT_STREQ(r.sysopName, "Pat Smith");
    }
    ASSERT_TRUE(NextNodeRecord(cursor.get(), &r));
    EXPECT_EQ(r.node, 3);
    EXPECT_FALSE(NextNodeRecord(cursor.get(), &r));
    CloseNodeCursor(std::move(cursor));
    EXPECT_TRUE(ui.boxes.empty()) << c.lastNet;
  }
  // The walk of 1:101 begins on the cut-off record.
  EXPECT_TRUE(WalkNet(1, 101).empty());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error reading .DAT"});
  EXPECT_TRUE(EngineFree());
}

}  // namespace
}  // namespace vnk
