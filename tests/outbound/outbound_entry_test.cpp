/*
 * Checks how a file name in the outbound becomes a sorted entry: the name gives a type word, the
 * type word and the own address give the node, and both together give the place in the list. The
 * table tests cover the step from name to word and back to an extension. The others put names
 * through the whole path with Found() and then look at the order or search by address and word. An
 * entry needs its word and address before it goes in, because the list sorts by them.
 */
#include "outbound/outbound_entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/address.h"
#include "outbound/outbound_list.h"

namespace vnk {
namespace {

class OutboundEntryTest : public ::testing::Test {
 protected:
  // An entry for a file found in the outbound, classified and put in by key
  // as the scan does.
  OutboundEntry* Found(const char* name) {
    // The steps build on each other: the address is read according to the type, and the insertion
    // compares both. Setting either one after the insertion would leave the entry in the wrong
    // place.
    OutboundEntry* e = list.NewEntry(name);
    e->typeWord = ClassifyName(e->name);
    // Other files keep the address 0:0/0, even when their name begins with eight hex digits. That
    // is what sorts them to the front.
    if (TypeBits(e->typeWord) != TYPE_OTHER)
      e->address = AddressFromHexName(e->name, e->typeWord, own);
    return list.InsertSorted(e);
  }

  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    for (OutboundEntry* e = list.front(); e != nullptr; e = e->next)
      names.push_back(std::string(e->name));
    return names;
  }

  // Most names give net and node directly, 0078 being 120 and 002D 45, with the zone taken from
  // here. A bundle's name holds the own address minus the destination in 16 bits: FFFF0000 is 120
  // - 121 and 45 - 45, so it goes to 121/45.
  const NetAddress own{1, 120, 45, 0};
  OutboundList list;
};

// A type word joins a low bit for the kind with a high one for the flavour: .CLO is 0x40002, the
// attach list 0x2 plus Crash 0x40000, and a Normal file has no high bit. Letter case makes no
// difference.
TEST_F(OutboundEntryTest, ClassifyFileTable) {
  struct Case {
    const char* name;
    uint32_t typeWord;
    const char* typeName;
  } cases[] = {
      {"0078002D.FLO", 0x00002, "FiAt Norm"},
      {"0078002D.CLO", 0x40002, "FiAt Crsh"},
      {"0078002d.dlo", 0x10002, "FiAt Drec"},
      {"0078002D.Hlo", 0x20002, "FiAt Hold"},
      {"0078002D.nfo", 0x80002, "FiAt Leav"},
      {"00000005.SU0", 0x008, "ArcMail"},
      {"00000005.MO9", 0x008, "ArcMail"},
      {"00000005.sun", 0x008, "ArcMail"},
      {"00000005.TU1", 0x008, "ArcMail"},
      {"00000005.we2", 0x008, "ArcMail"},
      {"00000005.th3", 0x008, "ArcMail"},
      {"00000005.fr4", 0x008, "ArcMail"},
      {"00000005.SA5", 0x008, "ArcMail"},
      {"3a9f1c2b.weZ", 0x008, "ArcMail"},
      {"0078002D.OUT", 0x00020, "Poll Norm"},
      {"0078002D.cut", 0x40020, "Poll Crsh"},
      {"0078002D.dut", 0x10020, "Poll Drec"},
      {"0078002D.HUT", 0x20020, "Poll Hold"},
      {"0078002D.not", 0x80020, "Poll Leav"},
      {"0078002D.REQ", 0x040, "FileReq"},
      {"TK000001.TIC", 0x010, "Tick"},
      {"0078002D.$$3", 0x100, "NoConnect"},
      {"0078002D.$$A", 0x100, "NoConnect"},
      {"0078002D.BSY", 0x001, "NodeBusy"},
      {"0078002D.Z", 0x200, "BadWaZoo"},
      {"0078002D.z", 0x200, "BadWaZoo"},
      {"0078002D.CSY", 0x800, "CallBusy"},
      {"0078002D.try", 0x2000, "Tries"},
      {"0078002D.HLD", 0x1000, "Held"},
      {"0078002D.ilo", 0x100002, "FiAt Immd"},
      {"0078002D.IUT", 0x100020, "Poll Immd"},
      // Only exactly the extension: backups, temporaries and longer words
      // are Other, and so is a bundle or counter without its last character.
      {"00FA0068.outbak", 0x400, "Other"},
      {"00FA0069.flo~", 0x400, "Other"},
      {"00FA006B.hut.old", 0x400, "Other"},
      {"0078002D.outx", 0x400, "Other"},
      {"0078002D.flow", 0x400, "Other"},
      {"0078002D.REQ.bak", 0x400, "Other"},
      {"0078002D.bsy-", 0x400, "Other"},
      {"0078002D.try1", 0x400, "Other"},
      {"00000005.su", 0x400, "Other"},
      {"00000005.su00", 0x400, "Other"},
      {"00000005.su0.bak", 0x400, "Other"},
      {"00000005.su_", 0x400, "Other"},
      {"0078002D.$$", 0x400, "Other"},
      {"0078002D.$$12", 0x400, "Other"},
      {"TK000001.TIC.tmp", 0x400, "Other"},
      {"0078002D.ZIP", 0x400, "Other"},
      {"0078002D.z01", 0x400, "Other"},
      {"README", 0x400, "Other"},
      {"a.b.flo", 0x400, "Other"},
      {"0078002D.", 0x400, "Other"},
      // Only eight hex digits before the extension name a node.
      {"bad name.out", 0x400, "Other"},
      {"1234.flo", 0x400, "Other"},
      {"abcdefgh.flo", 0x400, "Other"},
      {"0078002D0.out", 0x400, "Other"},
  };
  for (const Case& c : cases) {
    const uint32_t type = ClassifyName(c.name);
    EXPECT_EQ(type, c.typeWord) << c.name;
    // The name may be null, as for the attached file below, and EXPECT_STREQ would report that
    // less clearly, so the test stops here.
    ASSERT_NE(TypeName(type), nullptr) << c.name;
    EXPECT_STREQ(TypeName(type), c.typeName) << c.name;
  }
  // An attached file is a line in a list and not a name found in the outbound, so it has no type
  // name.
  EXPECT_EQ(TypeName(TYPE_ATTACHED_FILE), nullptr);
  EXPECT_EQ(OUTBOUND_TYPE_COUNT, 28u);
}

TEST_F(OutboundEntryTest, ExtensionForTypeNeedsTheExactWord) {
  struct Case {
    uint32_t typeWord;
    const char* extension;  // null: none
  } cases[] = {
      {0x00002, ".flo"}, {0x40020, ".cut"}, {0x20002, ".hlo"}, {0x80002, ".nfo"},
      {0x10020, ".dut"}, {0x00040, ".req"}, {0x00010, ".tic"}, {0x00008, ".su"},
      {0x00400, ""},     {0x00004, nullptr}, {0x00080, nullptr}, {0x40008, nullptr},
      {0x30002, nullptr}, {0x40000, nullptr},
  };
  // No answer is made up for a word that isn't a type: a bundle with a Crash bit (0x40008), two
  // flavours at once (0x30002) and a flavour without a kind (0x40000) give null. An Other file is
  // a type without a fixed extension and gives an empty string. A bundle gives .su without its
  // last character.
  for (const Case& c : cases) {
    const char* got = ExtensionForType(c.typeWord);
    if (c.extension == nullptr) {
      EXPECT_EQ(got, nullptr) << std::hex << c.typeWord;
    } else {
      ASSERT_NE(got, nullptr) << std::hex << c.typeWord;
      EXPECT_STREQ(got, c.extension) << std::hex << c.typeWord;
    }
  }
}

// The flavour is not part of the sort key. The .CLO stays ahead of the .FLO because it was found
// first, although its word 0x40002 is the larger; the .BSY and .OUT move because their kinds
// differ.
TEST_F(OutboundEntryTest, EqualKeysKeepTheOrderFound) {
  for (const char* name : {"0078002D.OUT", "0078002D.CLO", "0078002D.FLO", "0078002D.BSY"})
    Found(name);
  EXPECT_EQ(Order(), (std::vector<std::string>{"0078002D.BSY", "0078002D.CLO", "0078002D.FLO",
                                               "0078002D.OUT"}));
}

// Within a node the order follows the kind's bit upwards, from 0x1 for the .BSY to 0x200 for the
// .Z. README and the .ZIP have equal keys and so keep the order found.
TEST_F(OutboundEntryTest, OneNodesFilesStandTogetherInTypeOrder) {
  // Found in an order that is none of the one wanted.
  for (const char* name : {"0078002D.Z", "0078002D.$$1", "007A0001.OUT", "0078002D.REQ",
                           "0078002D.OUT", "FFFF0000.MO1", "README", "0078002D.TIC",
                           "00000000.SU0", "0078002D.FLO", "0078002D.BSY", "0078002D.ZIP",
                           "0078002C.OUT"})
    Found(name);
  // Other files (0:0/0) first; then by net and node: 120/44, 120/45 (the
  // bundle 00000000 is the own node's), 121/45 (the bundle FFFF0000 by its
  // destination, not by its name), 122/1.
  EXPECT_EQ(Order(), (std::vector<std::string>{
                         "README", "0078002D.ZIP", "0078002C.OUT", "0078002D.BSY",
                         "0078002D.FLO", "00000000.SU0", "0078002D.TIC", "0078002D.OUT",
                         "0078002D.REQ", "0078002D.$$1", "0078002D.Z", "FFFF0000.MO1",
                         "007A0001.OUT"}));
  // The .ZIP looks like a file of 120/45 but has no known extension, so it must not take that
  // address. The .Z has one and does.
  OutboundEntry* z = list.front()->next;
  EXPECT_EQ(z->name, "0078002D.ZIP");
  EXPECT_EQ(z->address, (NetAddress{0, 0, 0, 0}));
  EXPECT_EQ(FindEntry(list, 1, 120, 45, TYPE_BAD_ZONE)->address, (NetAddress{1, 120, 45, 0}));
}

TEST_F(OutboundEntryTest, FindEntryMatchesEveryBitOfTheWord) {
  OutboundEntry* crash = Found("0078002D.CUT");
  // FindEntry asks that every bit of the wanted word be set in the entry, so plain 0x20 also finds
  // the Crash packet 0x40020. Hold, 0x20020, has a bit that packet lacks.
  EXPECT_EQ(FindEntry(list, 1, 120, 45, 0x20), crash);
  EXPECT_EQ(FindEntry(list, 1, 120, 45, 0x40020), crash);
  EXPECT_EQ(FindEntry(list, 1, 120, 45, 0x20020), nullptr);
  EXPECT_EQ(FindEntry(list, 2, 120, 45, 0x20), nullptr);
  EXPECT_EQ(FindEntry(list, 1, 120, 46, 0x20), nullptr);
  // The Normal packet has the same sort key and is found later, so it stands behind the Crash one
  // and FindEntry still meets that first. A caller that wants the Normal packet itself needs
  // FindEntryExact, which compares the whole word.
  OutboundEntry* normal = Found("0078002D.OUT");
  EXPECT_EQ(FindEntry(list, 1, 120, 45, 0x20), crash);  // the first in list order
  EXPECT_EQ(FindEntry(list, 1, 120, 45, 0x40020), crash);
  EXPECT_EQ(FindEntryExact(list, 1, 120, 45, 0x20), normal);  // exactly Normal
  EXPECT_EQ(FindEntryExact(list, 1, 120, 45, 0x40020), crash);
  EXPECT_EQ(FindEntryExact(list, 1, 120, 45, 0x20020), nullptr);
  // With the Crash packet out of the list the loose search falls through to the Normal one, which
  // can't answer for Crash because it lacks that bit.
  list.Unlink(crash);
  EXPECT_EQ(FindEntry(list, 1, 120, 45, 0x20), normal);
  EXPECT_EQ(FindEntry(list, 1, 120, 45, 0x40020), nullptr);
  EXPECT_EQ(FindEntryExact(list, 1, 120, 45, 0x40020), nullptr);
}

}  // namespace
}  // namespace vnk
