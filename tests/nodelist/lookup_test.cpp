// What the lookups find: addresses, zone:net and sysop walks, the
// operator's address check, nodelists as other compilers write them.
#include "nodelist/lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "btree/bulk_build.h"
#include "core/address.h"
#include "nodelist/lookup_fixture.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/nodelist_problem.h"

namespace vnk {
namespace {

using test::LookupTest;
using test::NodelistEntry;
using S = NodelistStatus;

// Guards the fixture itself: with indexes of one level, the lookups of the other tests would find
// their keys without going down from one level to the next, and would pass without having tried
// it. A change to the fixture that makes an index shallower shows up here first.
TEST_F(LookupTest, TheFixtureIndexesHaveMoreThanOneLevel) {
  Write();
  EXPECT_GE(nodes.size(), 300u);
  EXPECT_GE(test::IndexLevels(dir.Path("nl/NODEX.NDX")), 2);
  EXPECT_GE(test::IndexLevels(dir.Path("nl/SYSOP.NDX")), 2);
}

// Looks up single addresses and compares them with the fixture's own list. The point takes no part
// in the search: 2:250/7.99 gives the same reference as 2:250/7. The misses lie right behind a
// listed node (2:250/121, 3:5/51), right before one (1:100/0), in a missing net (2:249) and at
// both ends of the number range.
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
    const NodelistResult r = Session().FindNodeAddress(Nl(), c.address);
    EXPECT_EQ(r.status, c.listed ? S::kListed : S::kNotListed) << FormatAddress(c.address);
    // The reference of a miss is not compared. Hit and miss are told apart by the status, since 0
    // is the reference of a real record.
    if (c.listed) {
      EXPECT_EQ(r.reference, FirstOffset(c.address.zone, c.address.net, c.address.node))
          << FormatAddress(c.address);
    }
  }
  // The first record of NODEX.DAT lies at offset 0: listed, not a failure.
  const NodeRecord& first = nodes.front().record;
  EXPECT_EQ(Find(first.zone, first.net, first.node).status, S::kListed);
  EXPECT_EQ(Find(first.zone, first.net, first.node).reference,
            FirstOffset(first.zone, first.net, first.node));
  EXPECT_TRUE(ui.boxes.empty());
}

// A net walk searches by zone and net alone and is over at the first key of another net. For 3:5
// no such key follows, so there the walk has to end with the index running out. Both endings give
// kNotListed, which here means "no more" and not an error.
TEST_F(LookupTest, AZoneNetWalkRunsFromItsLowestNodeToTheEndOfTheNet) {
  Write();
  struct Net {
    uint16_t zone, net;
  } nets[] = {{1, 100}, {1, 101}, {2, 250}, {2, 251}, {3, 5}};  // 3:5 ends the index
  for (const Net& n : nets) {
    const test::WalkResult walk = WalkNetResult(n.zone, n.net);
    EXPECT_EQ(walk.lines, ExpectedNet(n.zone, n.net)) << n.zone << ":" << n.net;
    EXPECT_EQ(walk.end.status, S::kNotListed);
  }
  // Eight characters take in the blank behind the node number, so the first line has to be node 0
  // exactly.
  EXPECT_EQ(WalkNet(2, 250).front().substr(0, 8), "2:250/0 ");
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LookupTest, AnAddressWalkGivesEqualKeysInDataReferenceOrder) {
  Write();
  std::vector<std::string> walk = WalkAddress(2, 250, 7);
  // An ASSERT, because the loop below uses the walk's positions to index the offsets; a longer
  // walk would read past their end.
  ASSERT_EQ(walk.size(), 3u);
  std::vector<int32_t> offsets;
  for (const NodelistEntry& e : nodes)
    if (e.record.zone == 2 && e.record.net == 250 && e.record.node == 7)
      offsets.push_back(e.record.datOffset);
  // Write has filled in the offsets. Sorting them keeps the expectation independent of the order
  // in which nodes holds the three records.
  std::sort(offsets.begin(), offsets.end());
  for (size_t i = 0; i < walk.size(); ++i)
    EXPECT_NE(walk[i].find(" @" + std::to_string(offsets[i])), std::string::npos) << walk[i];
  // ExpectedNet runs from the lowest node, so its front is 1:101/0. The walk by the full address
  // has to stop after that one line.
  EXPECT_EQ(WalkAddress(1, 101, 0), std::vector<std::string>{ExpectedNet(1, 101).front()});
}

// Opening a cursor already reads the record it stands on: the fields are compared before any
// NextNodeRecord.
TEST_F(LookupTest, TheFirstRecordOfACursorIsReadWhole) {
  auto it = std::find_if(nodes.begin(), nodes.end(), [](const NodelistEntry& e) {
    return e.record.zone == 3 && e.record.net == 5 && e.record.node == 20;
  });
  ASSERT_TRUE(it != nodes.end());
  // A reference into nodes, not a copy: Write writes what nodes holds and leaves the record's
  // place in datOffset, which is read through r further down.
  NodeRecord& r = it->record;
  r = test::Node(3, 5, 20, "mary o'brien-smith");
  // The numbers differ from field to field, so that two fields mixed up would show in the
  // description. The cost of -1 checks that the sign survives.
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
  std::unique_ptr<NodelistCursor> cursor;
  const NodelistResult opened =
      Session().OpenAddressCursor(Nl(), key.data(), ADDRESS_KEY_LENGTH, &got, &cursor);
  ASSERT_EQ(opened.status, S::kListed);
  ASSERT_TRUE(cursor != nullptr);
  // The names come back with capitals set anew: "mary" becomes "Mary", and a letter behind an
  // apostrophe or hyphen is raised too, which gives "O'Brien-Smith" and also the odd "'S Bbs".
  EXPECT_EQ(test::DescribeNode(got),
            "3:5/20 hub 77 cost -1/12 flags 0402 modem 9 baud 14400 |Mary O'Brien-Smith|"
            "Mary O'Brien-Smith'S Bbs|1-555-0100|Testville|pw| at " +
                std::to_string(r.datOffset));
  EXPECT_EQ(cursor->reference(), r.datOffset);
  EXPECT_EQ(opened.reference, r.datOffset);
  // The search key was the whole address, so the run is over after its one record although the net
  // goes on.
  EXPECT_EQ(Session().NextNodeRecord(*cursor, &got).status, S::kNotListed);  // 3:5/21 follows
  // The cursor is handed over by move and is not to be used after this.
  Session().CloseNodeCursor(std::move(cursor));
}

// A full name is turned round to "Smith, John" and matched as the beginning of a key, which is why
// Johnny Smith is found too. One word is matched against the beginning of the last name, so
// "smith" also finds Smithers. Case makes no difference, and neither apostrophe nor hyphen splits
// a word.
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
}

TEST_F(LookupTest, WhatIsNotThereIsNotListedAndShowsNothing) {
  Write();
  // The walks run while this array is being filled, one after the other in the same session; the
  // loop below only looks at what they gave.
  struct Case {
    test::WalkResult walk;
    NodelistIndex index;
    const char* text;
  } cases[] = {
      {WalkNetResult(2, 249), NodelistIndex::kAddress, "Desired Zone:Net not found"},  // 2:250/0 next
      {WalkNetResult(2, 252), NodelistIndex::kAddress, "Desired Zone:Net not found"},  // 3:5/1 next
      {WalkNetResult(9, 1), NodelistIndex::kAddress, "Desired Zone:Net not found"},    // none follows
      {WalkSysopResult("Nobody Here"), NodelistIndex::kSysop, "SysOp not found"},
      {WalkSysopResult("Zzz"), NodelistIndex::kSysop, "SysOp not found"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.walk.lines.empty()) << c.text;
    EXPECT_EQ(c.walk.end.status, S::kNotListed) << c.text;
    EXPECT_EQ(c.walk.end.index, c.index) << c.text;
    EXPECT_EQ(NodelistProblemText(c.walk.end), c.text);
  }
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ui.alarms, 0);
}

TEST_F(LookupTest, AFailedOpenGivesItsStatusAndLeavesNothingOpen) {
  struct Case {
    const char* what;
    const char* remove;  // a file of the nodelist taken away
    bool failFirstRead;
    bool sysop;
    NodelistStatus status;
  } cases[] = {
      {"no address index", "NODEX.NDX", false, false, S::kNoIndex},
      {"no sysop index", "SYSOP.NDX", false, true, S::kNoIndex},
      {"no data file, by address", "NODEX.DAT", false, false, S::kNoDataFile},
      {"no data file, by sysop", "NODEX.DAT", false, true, S::kNoDataFile},
      {"first record unreadable", nullptr, true, false, S::kDataReadFailed},
  };
  for (const Case& c : cases) {
    fs.Clear();
    // Puts back the file that the case before took away and ends the session, so that no case can
    // live on what an earlier one had read.
    Write();
    if (c.remove != nullptr) {
      ASSERT_TRUE(fs.Remove(dir.Path("nl/") + c.remove));
    }
    // With both files in place, the index search succeeds and the failure comes at the first
    // record.
    if (c.failFirstRead) fs.FailOnce(test::FsOp::kRead, "NODEX.DAT");
    const test::WalkResult walk = c.sysop ? WalkSysopResult("john smith") : WalkNetResult(2, 250);
    EXPECT_TRUE(walk.lines.empty()) << c.what;
    EXPECT_EQ(walk.end.status, c.status) << c.what;
    EXPECT_EQ(walk.end.index, c.sysop ? NodelistIndex::kSysop : NodelistIndex::kAddress) << c.what;
    // Checked while the session is still alive: whatever a failed open had opened by then must be
    // closed again without waiting for EndSession.
    EXPECT_EQ(test::OpenFilesIn(Nl()), std::vector<std::string>{}) << c.what;
  }
  EndSession();  // a session that has not read NODEX.NDX yet
  ASSERT_TRUE(fs.Remove(dir.Path("nl/NODEX.NDX")));
  EXPECT_EQ(Find(2, 250, 7).status, S::kNoIndex);
  EXPECT_TRUE(ui.boxes.empty());
}

// The text is parsed, a missing zone or zone 0 is replaced by the own zone, here 2, and the node
// is looked up without its point. "0:250/500.1" thus becomes 2:250/500.1, and 2:250/500 is not
// listed. The completed address is given back for a miss as well.
TEST_F(LookupTest, CheckOperatorAddressSaysWhatItFound) {
  Write();
  using F = AddressFound;
  struct Case {
    const char* text;
    F found;
    NetAddress address;
  } cases[] = {
      {"2:250/7", F::kListed, {2, 250, 7, 0}},
      {"250/7", F::kListed, {2, 250, 7, 0}},         // the own zone filled in
      {"100/1", F::kNotListed, {2, 100, 1, 0}},      // ... also when only another zone lists it
      {"1:100/1", F::kListed, {1, 100, 1, 0}},
      {"2:250/7.5", F::kListed, {2, 250, 7, 5}},     // the node of a point is checked
      {"2:250/500", F::kNotListed, {2, 250, 500, 0}},
      {"0:250/500.1", F::kNotListed, {2, 250, 500, 1}},
  };
  for (const Case& c : cases) {
    const AddressCheck check = CheckOperatorAddress(Session(), Nl(), 2, c.text);
    EXPECT_EQ(check.found, c.found) << c.text;
    EXPECT_EQ(check.address, c.address) << c.text;
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LookupTest, CheckOperatorAddressRefusesBadTextWithoutReadingTheNodelist) {
  // No nodelist at all: a text the parser refuses never gets to it.
  for (const char* text : {"", "250-7", "2:250/7.1.2", "abc", "2:250 /7"})
    EXPECT_EQ(CheckOperatorAddress(Session(), Nl(), 2, text).found, AddressFound::kRefused) << text;
  // Session() was made in the loop above, so these counts also say that making a session neither
  // opens a file nor looks for one.
  EXPECT_EQ(fs.Calls(test::FsOp::kOpenRead), 0);
  EXPECT_EQ(fs.Calls(test::FsOp::kFileExists), 0);
}

// A missing index must not pass for an address that is not listed: kProblem keeps the two apart,
// and the lookup member carries the status that the message is made from. The address is still
// filled in, as parsing comes before the lookup.
TEST_F(LookupTest, CheckOperatorAddressWithoutAnIndexIsAProblem) {
  Write();
  ASSERT_TRUE(fs.Remove(dir.Path("nl/NODEX.NDX")));
  const AddressCheck check = CheckOperatorAddress(Session(), Nl(), 2, "2:250/7");
  EXPECT_EQ(check.found, AddressFound::kProblem);
  EXPECT_EQ(check.lookup.status, S::kNoIndex);
  EXPECT_EQ(NodelistProblemText(check.lookup), "Open of the nodelist index failed");
  EXPECT_EQ(check.address, (NetAddress{2, 250, 7, 0}));
}

TEST_F(LookupTest, NodelistsAsOtherCompilersWriteThem) {
  // 8-byte address keys with points, upper-case sysop keys, lower-case
  // extensions.  A node's points follow it in the data file, each with its
  // number in the hub field.
  nodes = {test::Node(1, 100, 1, "John Smith"), test::Node(1, 100, 1, "Point One"),
           test::Node(1, 100, 1, "Point Two"), test::Node(1, 100, 2, "Mary Jones"),
           test::Node(1, 101, 1, "Pat Smith")};
  nodes[1].point = nodes[1].record.hub = 1;
  nodes[2].point = nodes[2].record.hub = 2;
  test::NodelistWriterOptions writer;
  writer.addressKeysWithPoint = true;
  writer.sysopKeyCase = test::SysopKeyCase::kUpper;
  writer.names = test::LinuxCompilerNames();
  Write(writer);
  EXPECT_TRUE(dir.Exists("nl/NODEX.dat") && dir.Exists("nl/NODEX.ndx") && dir.Exists("nl/SYSOP.ndx"));

  // Three records share 1:100/1; the lookup has to give the node's own and not that of a point.
  EXPECT_EQ(Find(1, 100, 1).reference, nodes[0].record.datOffset);
  EXPECT_EQ(Find(1, 100, 2).reference, nodes[3].record.datOffset);
  EXPECT_EQ(Find(1, 100, 3).status, S::kNotListed);
  // No record has point 5. The answer is for node 1:100/1, and the point stays in the address.
  const AddressCheck point = CheckOperatorAddress(Session(), Nl(), 2, "1:100/1.5");
  EXPECT_TRUE(point.listed());
  EXPECT_EQ(point.address, (NetAddress{1, 100, 1, 5}));

  EXPECT_EQ(WalkAddress(1, 100, 1), (std::vector<std::string>{test::Line(nodes[0].record),
                                                              test::Line(nodes[1].record),
                                                              test::Line(nodes[2].record)}));
  // Node 1, its two points and node 2; 1:101/1 stays out.
  EXPECT_EQ(WalkNet(1, 100).size(), 4u);
  EXPECT_EQ(WalkSysop("john smith"), std::vector<std::string>{test::Line(nodes[0].record)});
  EXPECT_EQ(WalkSysop("Smith"), (std::vector<std::string>{test::Line(nodes[0].record),
                                                          test::Line(nodes[4].record)}));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LookupTest, ASysopKeyLongerThanACursorsKeyIsReadWholeAndChecked) {
  // A sysop index with keys far longer than any search key, the given name
  // behind the blanks: the whole key names the record, its first 64 bytes
  // would not.
  nodes = {test::Node(1, 100, 1, "John Smith"), test::Node(1, 100, 2, "Mary Jones"),
           test::Node(1, 101, 1, "Pat Smith")};
  // Comes first because it fills in the datOffset values used below. The SYSOP.NDX it makes is
  // replaced before a session has read it.
  Write();
  // "Smith," and 60 blanks make 66 bytes, so the keys of John and Pat are equal in their first 64.
  const std::string keys[] = {"Smith," + std::string(60, ' ') + "John", "Jones, Mary",
                              "Smith," + std::string(60, ' ') + "Pat"};
  // The entries point into the strings of keys, which therefore have to live until the index is
  // built.
  std::vector<IndexBulkEntry> entries;
  for (size_t i = 0; i < nodes.size(); ++i)
    entries.push_back({reinterpret_cast<const uint8_t*>(keys[i].data()),
                       int16_t(keys[i].size()), nodes[i].record.datOffset});
  // The entries are put into the order of the sysop keys before the build, which is given the
  // matching comparison.
  std::sort(entries.begin(), entries.end(), [](const IndexBulkEntry& a, const IndexBulkEntry& b) {
    return SysopKeyOrder(a.key, a.keyLength, b.key, b.keyLength) < 0;
  });
  std::vector<uint8_t> index;
  ASSERT_EQ(IndexBulkBuild(entries.data(), entries.size(), 512, SysopKeyCompare, &index),
            INDEX_BULK_OK);
  dir.Write("nl/SYSOP.NDX", std::string(index.begin(), index.end()));

  const test::WalkResult walk = WalkSysopResult("Smith");
  EXPECT_EQ(walk.lines, (std::vector<std::string>{test::Line(nodes[0].record),
                                                  test::Line(nodes[2].record)}));
  EXPECT_EQ(walk.end.status, S::kNotListed);
}

TEST_F(LookupTest, RecordsCutOffByTheEndOfTheDataFile) {
  // The last record of NODEX.DAT is cut off: in its phone, it is read as far
  // as it goes and the walk goes on; in its fixed part, it ends a walk that
  // reaches it with kDataReadFailed, and is not read at all when it lies
  // behind the run.
  struct Case {
    uint16_t lastNet, lastNode;
    size_t keep;  // bytes of the last record left
  } cases[] = {{100, 2, DAT_FIXED_SIZE + 4}, {101, 1, 5}};
  for (const Case& c : cases) {
    nodes = {test::Node(1, 100, 1, "John Smith"), test::Node(1, 100, 3, "Ann Brown"),
             test::Node(1, c.lastNet == 100 ? 101 : 100, 2, "Pat Smith"),
             test::Node(1, c.lastNet, c.lastNode, "Mary Jones")};
    uint8_t bytes[DAT_RECORD_MAX_SIZE];
    uint16_t length = 0;
    BuildDatRecord(nodes[3].record, bytes, &length);
    // These bytes replace the full record. DAT_FIXED_SIZE + 4 leaves four bytes of the phone,
    // "1-55"; 5 ends inside the fixed part.
    nodes[3].datBytes.assign(reinterpret_cast<char*>(bytes), c.keep);
    Write();

    // There is no node 0 in the net. Since the search below uses just the zone and net part of the
    // key, it begins at the net's first node.
    AddressKey key = MakeAddressKey(1, 100, 0);
    NodeRecord r;
    std::unique_ptr<NodelistCursor> cursor;
    ASSERT_EQ(Session().OpenAddressCursor(Nl(), key.data(), ADDRESS_KEY_NET_LENGTH, &r, &cursor).status,
              S::kListed);
    EXPECT_EQ(r.node, 1);
    ASSERT_EQ(Session().NextNodeRecord(*cursor, &r).status, S::kListed);
    EXPECT_EQ(r.node, 2);
    if (c.lastNet == 100) {
      EXPECT_STREQ(r.phone, "1-55");
      EXPECT_STREQ(r.sysopName, "");
    } else {
      EXPECT_STREQ(r.sysopName, "Pat Smith");
    }
    ASSERT_EQ(Session().NextNodeRecord(*cursor, &r).status, S::kListed);
    EXPECT_EQ(r.node, 3);
    // The next key is one of 1:101 and ends the run by itself. In the second case it belongs to
    // the five-byte record, whose data must not be touched for that.
    EXPECT_EQ(Session().NextNodeRecord(*cursor, &r).status, S::kNotListed);
    Session().CloseNodeCursor(std::move(cursor));
  }
  // The walk of 1:101 begins on the cut-off record.
  const test::WalkResult walk = WalkNetResult(1, 101);
  // The nodelist of the second case is still in place. The open fails on its first record, so the
  // walk has no lines.
  EXPECT_TRUE(walk.lines.empty());
  EXPECT_EQ(walk.end.status, S::kDataReadFailed);
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace vnk
