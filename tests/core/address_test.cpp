/*
 * Checks the conversions between a NetAddress and its written forms: the zone:net/node.point text,
 * the hexadecimal names of outbound files, and the directory extension that carries the zone.
 * ArcMail names hold the difference from the own address, so both directions need the same own
 * address to agree. The text and name cases work on plain values; the current zone case goes
 * through the program context and its message boxes, and the last case looks at real directories.
 */
#include "core/address.h"

#include <gtest/gtest.h>

#include "core/entry_types.h"
#include "core/config_record.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

class AddressTest : public test::PlatformTest {
 protected:
  // The member own is initialised before this body runs, although it is declared below it. Its
  // zone 1 is what an outbound directory without an extension stands for.
  AddressTest() { program.config.ownAddress = own; }
  const NetAddress own{1, 120, 45, 0};
};

TEST_F(AddressTest, FormatShowsNoPointAndNothingForTheNullAddress) {
  // Zone, net and node decide whether an address is null: point 5 alone gives no text, while zone
  // 2 alone is written out.
  EXPECT_EQ(FormatAddress({0, 0, 0, 5}), "");
  EXPECT_EQ(FormatAddress({2, 0, 0, 0}), "2:0/0");
  EXPECT_EQ(FormatAddress({1, 120, 45, 3}), "1:120/45");
  EXPECT_EQ(FormatNetNode({1, 65535, 65535, 0}), "65535/65535");
  // As typed: the point when there is one.
  EXPECT_EQ(FormatAddressWithPoint({1, 120, 45, 3}), "1:120/45.3");
  EXPECT_EQ(FormatAddressWithPoint({1, 120, 45, 0}), "1:120/45");
  EXPECT_EQ(FormatAddressWithPoint({0, 0, 0, 0}), "");
}

TEST_F(AddressTest, ParseAddressTable) {
  struct Case {
    const char* text;
    bool ok;
    NetAddress address;
  } cases[] = {
      {"1:120/45.3", true, {1, 120, 45, 3}},
      {"120/45", true, {0, 120, 45, 0}},
      {"/", true, {0, 0, 0, 0}},
      {":/.", true, {0, 0, 0, 0}},
      {"65535:65535/65535.65535", true, {65535, 65535, 65535, 65535}},
      {"0065535/1", true, {0, 65535, 1, 0}},
      // A number out of range is no address: it would be stored as another.
      {"70000/1", false, {}},
      {"2:250/70000", false, {}},
      {"2:99999/1", false, {}},
      {"2:250/7.99999", false, {}},
      {"65536:1/1", false, {}},
      {"2:250/99999999999999999999", false, {}},
      {"2:250/7.", true, {2, 250, 7, 0}},
      {"120.45", false, {}},
      {"120/ 45", false, {}},
      {"1:120/45.3.4", false, {}},
      {"1:2:120/45", false, {}},
      {"120/45/1", false, {}},
      {"-1/45", false, {}},
      {"x:120/45", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // The nines show that a part left out is stored as 0 and not skipped: "120/45" must give zone
    // 0 and point 0. After a refused text the address is not examined.
    NetAddress a{9, 9, 9, 9};
    EXPECT_EQ(ParseAddress(c.text, &a), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(a, c.address) << c.text;
    }
  }
}

TEST_F(AddressTest, HexNamesAndBundleNames) {
  // Four hex digits give the net and four the node, 0x0078 = 120 and 0x002D = 45; the zone comes
  // from the own address. ArcMail names are subtracted from the own address instead: 00000005
  // gives node 45 - 5 = 40, and FFFF gives net 120 - 65535, which wraps in 16 bits to 121.
  EXPECT_EQ(AddressFromHexName("0078002D.OUT", TYPE_PACKET, own), (NetAddress{1, 120, 45, 0}));
  EXPECT_EQ(AddressFromHexName("00000005.su0", TYPE_ARCMAIL, own), (NetAddress{1, 120, 40, 0}));
  EXPECT_EQ(AddressFromHexName("FFFF0000.mo1", TYPE_ARCMAIL, own), (NetAddress{1, 121, 45, 0}));
  EXPECT_EQ(AddressFromHexName("00fa0007.flo", TYPE_ATTACH_LIST, own), (NetAddress{1, 250, 7, 0}));
  // Short and odd names: the groups end at the first non-hex character.
  EXPECT_EQ(AddressFromHexName("AB.flo", TYPE_ATTACH_LIST, own), (NetAddress{1, 0xAB, 0, 0}));
  // The first group takes at most four digits, so the fifth starts the node.
  EXPECT_EQ(AddressFromHexName("12345", TYPE_PACKET, own), (NetAddress{1, 0x1234, 5, 0}));
  EXPECT_EQ(AddressFromHexName("XYZ", TYPE_PACKET, own), (NetAddress{1, 0, 0, 0}));

  EXPECT_EQ(OutboundFileName(250, 7, ".cut"), "00FA0007.cut");
  EXPECT_EQ(ArcMailName({1, 120, 45, 0}, ".su0", own), "00000000.su0");
  EXPECT_EQ(ArcMailName({1, 121, 45, 0}, ".mo1", own), "FFFF0000.mo1");
  EXPECT_EQ(ArcMailName({1, 120, 40, 0}, ".su0", own), "00000005.su0");
  // Both directions agree, wrap-around included.
  for (NetAddress a : {NetAddress{1, 1, 65535, 0}, NetAddress{1, 65535, 1, 0}}) {
    // For 1:1/65535 the differences are 120 - 1 = 0x0077 and 45 - 65535, which wraps to 0x002E.
    // Reading the name back wraps the other way and restores 65535.
    std::string name = ArcMailName(a, ".we3", own);
    EXPECT_EQ(AddressFromHexName(name, TYPE_ARCMAIL, own), a) << name;
  }
}

TEST_F(AddressTest, SetCurrentZoneFromTheOutboundDirectory) {
  struct Case {
    const char* dir;
    bool ok;
    uint16_t zone;
  } cases[] = {
      {"/var/spool/out", true, 1},
      {"/var/spool/out.002", true, 2},
      {"/var/spool/out.01A", true, 26},
      {"/var/spool/out.XYZ", false, 77},
      {"/var/spool/out.", true, 77},
      // Dots above the outbound belong to other directories.
      {"/home/sysop/.ftn/outbound", true, 1},
      {"/srv/bt.os2/outbound.003", true, 3},
  };
  for (const Case& c : cases) {
    // No directory in the table names zone 77, so finding it afterwards means that the zone was
    // not touched. That holds for the invalid extension and also for the lone dot, which is
    // accepted. Extensions are hexadecimal: 01A is 26.
    program.currentZone = 77;
    ui.boxes.clear();
    if (!c.ok) ui.ExpectBox(4023);
    EXPECT_EQ(SetCurrentZone(program, c.dir), c.ok) << c.dir;
    EXPECT_EQ(program.currentZone, c.zone) << c.dir;
    if (c.ok) {
      EXPECT_TRUE(ui.boxes.empty()) << c.dir;
    } else {
      ASSERT_EQ(ui.boxes.size(), 1u) << c.dir;
      EXPECT_EQ(ui.boxes[0].messageId, 4023);
      EXPECT_EQ(ui.boxes[0].text, "Outbound dir has invalid extension");
      EXPECT_EQ(ui.boxes[0].title, "YO! Vornak sez...");
      EXPECT_EQ(ui.boxes[0].style, 0x40u);
      EXPECT_EQ(ui.boxes[0].owner, HWND_DESKTOP);
    }
  }
}

TEST_F(AddressTest, ZoneOutboundDirNeedsAnExistingDirectory) {
  dir.MakeDir("out");
  dir.MakeDir("out.002");
  dir.MakeDir("out.1000");
  // The path is input and output: each call replaces the extension left by the one before. The own
  // zone 1 has the bare name, zone 2 gets 002, and 4096 needs a fourth digit as 1000. When no such
  // directory exists the path keeps its last good value.
  std::string d = dir.Path("out.002");
  EXPECT_TRUE(ZoneOutboundDir(fs, &d, 1, 1));
  EXPECT_EQ(d, dir.Path("out"));
  EXPECT_TRUE(ZoneOutboundDir(fs, &d, 2, 1));
  EXPECT_EQ(d, dir.Path("out.002"));
  EXPECT_TRUE(ZoneOutboundDir(fs, &d, 4096, 1));
  EXPECT_EQ(d, dir.Path("out.1000"));
  EXPECT_FALSE(ZoneOutboundDir(fs, &d, 3, 1));
  EXPECT_EQ(d, dir.Path("out.1000"));
  // The name would fit zone 4, but a plain file does not count as a directory.
  dir.Write("out.004", "a plain file");
  EXPECT_FALSE(ZoneOutboundDir(fs, &d, 4, 1));
}

}  // namespace
}  // namespace vnk
