/*
 * Checks how a node record is laid out in NODEX.DAT, how it is read back, and which text a lookup
 * result is shown with. Records come from BuildDatRecord, or from RawRecord where the bytes should
 * break the rules that BuildDatRecord keeps. The fixture writes them to a temporary NODEX.DAT,
 * opens it through the test's file system and gives it to ReadNodeRecord; the fields are then
 * compared, mostly as one line of text. Read errors are armed in the file system before the file
 * is read, or come from a File wrapper that fails at its second read.
 */
#include "nodelist/node_record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "nodelist/nodelist_problem.h"
#include "nodelist/nodelist_writer.h"
#include "nodelist/packed_text.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

using test::FsOp;

// The size is taken from the array itself, so a text that is too long is cut to N - 1 characters
// and still ends in a zero.
template <size_t N>
void Set(char (&field)[N], const char* text) {
  snprintf(field, N, "%s", text);
}

// Values picked to show what the format keeps and loses: lower-case names and a dot, which do not
// come back as given, a password in mixed case, which does, and numbers that need both of their
// bytes.
NodeRecord FullRecord() {
  NodeRecord r;
  r.zone = 2;
  r.net = 250;
  r.node = 7;
  r.hub = 100;
  r.callCost = -5;
  // The cost field is signed; 40000 - 65536 = -25536 has the same two bytes as 40000, 0x9C40.
  r.userCost = 40000 - 65536;
  r.flags = NODE_HUB | NODE_CM | 0x8000;  // an unnamed bit travels too
  r.modemType = 255;
  r.baudRate = 9600;
  Set(r.sysopName, "john q public");
  Set(r.systemName, "The Q.Board");
  Set(r.phone, "49-30-5550100");
  Set(r.location, "berlin-mitte");
  Set(r.password, "SeCrEt12");
  return r;
}

// The packed bytes of a text of any length, in chunks PackText can take.
std::string Packed(const std::string& text) {
  std::string out;
  // Three characters go into one two-byte word. As 150 is a multiple of 3, no word is padded at a
  // seam, and the joined chunks equal the text packed in one go.
  for (size_t i = 0; i < text.size(); i += 150) {
    uint8_t words[PACK_MAX_BYTES];
    uint8_t n = PackText(text.substr(i, 150), words);
    out.append(reinterpret_cast<const char*>(words), n);
  }
  return out;
}

// A record as other software may write it: zone 1, net 2, node 3, and the
// given variable part and length bytes (K = the packed bytes' length).
std::string RawRecord(const std::string& phone, const std::string& password,
                      const std::string& packed, uint8_t b, uint8_t s, uint8_t c,
                      uint8_t baud = 8) {
  // Zone, net and node are two-byte numbers with the low byte first; the bytes not named here stay
  // zero.
  uint8_t fixed[DAT_FIXED_SIZE] = {1, 0, 2, 0, 3, 0};
  fixed[DAT_PHONE_LENGTH] = uint8_t(phone.size());
  fixed[DAT_PASSWORD_LENGTH] = uint8_t(password.size());
  // The three name lengths are taken as given and need not fit the packed text, so that a test can
  // make them disagree. The lengths of phone, password and packed bytes follow from the strings.
  fixed[DAT_SYSTEM_LENGTH] = b;
  fixed[DAT_SYSOP_LENGTH] = s;
  fixed[DAT_LOCATION_LENGTH] = c;
  fixed[DAT_PACKED_LENGTH] = uint8_t(packed.size());
  // The speed is stored in steps of 300: the default 8 reads as 2400.
  fixed[DAT_BAUD] = baud;
  return std::string(reinterpret_cast<char*>(fixed), sizeof fixed) + phone + password + packed;
}

// An open file whose second read fails.
class SecondReadFails : public File {
 public:
  explicit SecondReadFails(std::unique_ptr<File> real) : real_(std::move(real)) {}
  FsStatus Read(void* buf, size_t n, size_t* got) override {
    // The first read, that of the fixed part, goes through to the real file. The second reports an
    // I/O error with no bytes delivered, as the reader asks for the variable part.
    if (++reads_ == 2) {
      *got = 0;
      return FsStatus(FsCode::kIoError, EIO);
    }
    return real_->Read(buf, n, got);
  }
  FsStatus Write(const void* buf, size_t n) override { return real_->Write(buf, n); }
  FsStatus Seek(int64_t offset) override { return real_->Seek(offset); }
  FsStatus SeekFromEnd(int64_t offset) override { return real_->SeekFromEnd(offset); }
  FsStatus Tell(int64_t* pos) override { return real_->Tell(pos); }
  FsStatus Size(int64_t* size) override { return real_->Size(size); }
  FsStatus Flush() override { return real_->Flush(); }
  FsStatus Close() override { return real_->Close(); }

 private:
  std::unique_ptr<File> real_;
  int reads_ = 0;
};

class NodeRecordTest : public test::PlatformTest {
 protected:
  // Reads the record at `offset` of a NODEX.DAT holding `bytes`.
  NodelistStatus Read(const std::string& bytes, int32_t offset, NodeRecord* out) {
    dir.Write("NODEX.DAT", bytes);
    // Opened through fs and not directly, so that a failure armed with FailOnce before the call
    // takes effect here.
    std::unique_ptr<File> f = fs.Open(dir.Path("NODEX.DAT"), OpenMode::kRead);
    EXPECT_TRUE(f != nullptr);
    return f != nullptr ? ReadNodeRecord(f.get(), offset, out) : NodelistStatus::kNoDataFile;
  }
  // For records that must be readable however odd they are: anything but kListed, or a message
  // box, fails the test, and the caller compares just the fields.
  NodeRecord ReadRaw(const std::string& bytes) {
    NodeRecord r;
    EXPECT_EQ(Read(bytes, 0, &r), NodelistStatus::kListed);
    EXPECT_TRUE(ui.boxes.empty());
    return r;
  }
};

TEST_F(NodeRecordTest, BuildDatRecordLaysTheRecordOutByteByByte) {
  uint8_t buffer[DAT_RECORD_MAX_SIZE];
  // The filler makes a write behind the end of the record visible; the last check looks at the
  // byte that follows it.
  memset(buffer, 0xEE, sizeof buffer);
  uint16_t length = 0;
  BuildDatRecord(FullRecord(), buffer, &length);

  const std::string names = "The Q.Boardjohn q publicberlin-mitte";  // 11 + 13 + 12
  const std::string packed = Packed(names);
  // 36 characters make 12 words of two bytes, 24 in all.
  ASSERT_EQ(packed.size(), 24u);
  // Two-byte fields have the low byte first: -5 is 0xFFFB and is stored as FB FF, the flags 0x8011
  // as 11 80. The name lengths count characters before packing and stand in the order in which the
  // names are packed: system, sysop, location.
  const uint8_t fixed[DAT_FIXED_SIZE] = {
      2,    0,    250, 0, 7, 0,                  // zone, net, node
      100,  0,                                    // hub
      0xFB, 0xFF,                                 // call cost -5
      0x40, 0x9C,                                 // user cost 40000
      0x11, 0x80,                                 // flags
      255,                                        // modem type
      13,   8,    11,  13, 12, uint8_t(packed.size()),  // P W B S C K
      32,                                         // 9600 / 300
  };
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), DAT_FIXED_SIZE),
            std::string(reinterpret_cast<const char*>(fixed), DAT_FIXED_SIZE));
  // Phone and password stand unpacked, with no zero or gap between them; the stored lengths alone
  // separate them.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer) + DAT_FIXED_SIZE, length - DAT_FIXED_SIZE),
            "49-30-5550100SeCrEt12" + packed);
  EXPECT_EQ(length, DAT_FIXED_SIZE + 13 + 8 + packed.size());
  EXPECT_EQ(buffer[length], 0xEE);
}

TEST_F(NodeRecordTest, ARecordReadsBackFieldByField) {
  NodeRecord empty;
  empty.zone = 3;
  empty.net = 4;
  empty.node = 5;
  // 2399 / 300 is 7 with the rest dropped, and 7 * 300 = 2100.
  empty.baudRate = 2399;  // no remainder is stored: reads as 2100
  NodeRecord odd = FullRecord();
  // The packed text has no dot and gives a blank for it, so "A.B. Smith" comes back as "A B
  // Smith", with two blanks before the last name.
  Set(odd.sysopName, "A.B. Smith");
  Set(odd.location, "");

  std::string bytes = "HEAD";  // the first record is not at offset 0
  std::vector<int32_t> offsets;
  for (const NodeRecord& r : {FullRecord(), empty, odd}) {
    uint8_t buffer[DAT_RECORD_MAX_SIZE];
    uint16_t length = 0;
    BuildDatRecord(r, buffer, &length);
    offsets.push_back(int32_t(bytes.size()));
    bytes.append(reinterpret_cast<char*>(buffer), length);
  }
  EXPECT_EQ(uint8_t(bytes[offsets[1] + DAT_PACKED_LENGTH]), 0) << "K of three empty names";

  const char* expected[] = {
      "2:250/7 hub 100 cost -5/-25536 flags 8011 modem 255 baud 9600 "
      "|John Q Public|The Q Board|49-30-5550100|Berlin-Mitte|SeCrEt12| at 4",
      "3:4/5 hub 0 cost 0/0 flags 0000 modem 0 baud 2100 ||||||",
      "2:250/7 hub 100 cost -5/-25536 flags 8011 modem 255 baud 9600 "
      "|A B  Smith|The Q Board|49-30-5550100||SeCrEt12|",
  };
  for (size_t i = 0; i < offsets.size(); ++i) {
    NodeRecord r;
    ASSERT_EQ(Read(bytes, offsets[i], &r), NodelistStatus::kListed) << i;
    EXPECT_EQ(r.datOffset, offsets[i]);
    std::string want = expected[i];
    // The first text names its offset, 4, the length of "HEAD". The later offsets depend on the
    // lengths of the records before them and are added here.
    if (i > 0) want += " at " + std::to_string(offsets[i]);
    EXPECT_EQ(test::DescribeNode(r), want);
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(NodeRecordTest, FieldsLongerThanTheRecordHoldsAreCutAtTheirStoredPlaces) {
  // Phone 45 bytes, system name 40 characters, sysop 30, location 35: each
  // cut to its field, each read from where the stored lengths put it.
  const std::string system(40, 'S'), sysop = "JOHN " + std::string(25, 'J'),
                    location = std::string(35, 'L');
  // The sysop name starts at character 40 and the location at 70, by the stored lengths. Going by
  // the cut lengths would start the sysop name at 33, still within the system name. In the same
  // way the password lies behind all 45 bytes of the phone.
  NodeRecord r = ReadRaw(RawRecord(std::string(45, '5'), "pw", Packed(system + sysop + location),
                                   40, 30, 35));
  // One byte of each field is left for the closing zero, so the phone keeps 39 characters.
  EXPECT_EQ(r.phone, std::string(39, '5'));
  EXPECT_EQ(r.password, std::string("pw"));
  EXPECT_EQ(r.systemName, "S" + std::string(32, 's'));
  EXPECT_EQ(r.sysopName, "John J" + std::string(19, 'j'));
  EXPECT_EQ(r.location, "L" + std::string(28, 'l'));
}

TEST_F(NodeRecordTest, RecordsFromOtherSoftwareOutsideTheRules) {
  // These 19 characters are padded to 21 and packed into 7 words, 14 bytes. Cut after 7 of them,
  // three whole words remain, which hold "BOARDJOHN": the system name is complete, the sysop name
  // ends at "John" and the location is empty. "AB" packs to one word with a blank behind it, and
  // that blank is what a sysop name of stated length 20 gets.
  const std::string names = "BOARDJOHN SMITHTOWN";  // 5 + 10 + 4
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"odd K: the last byte is no word",
       RawRecord("555", "", Packed(names) + "\x7F", 5, 10, 4),
       "|John Smith|Board|555|Town|| baud 2400"},
      {"K longer than the editor writes: all of it is unpacked",
       RawRecord("555", "",
                 Packed(std::string(100, 'B') + "MARY JONES" + "CITY" + std::string(90, 'X')),
                 100, 10, 4),
       "|Mary Jones|B" "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|555|City|| baud 2400"},
      {"a password longer than 8 bytes is cut; the names follow it",
       RawRecord("555", "ABCDEFGHIJKL", Packed(names), 5, 10, 4),
       "|John Smith|Board|555|Town|ABCDEFGH| baud 2400"},
      {"baud byte 218, the largest that fits",
       RawRecord("555", "", Packed(names), 5, 10, 4, 218),
       "|John Smith|Board|555|Town|| baud 65400"},
      {"baud byte 219", RawRecord("555", "", Packed(names), 5, 10, 4, 219),
       "|John Smith|Board|555|Town|| baud 65400"},
      {"baud byte 255", RawRecord("555", "", Packed(names), 5, 10, 4, 255),
       "|John Smith|Board|555|Town|| baud 65400"},
      {"name lengths beyond the packed text",
       RawRecord("555", "", Packed("AB"), 2, 20, 20),
       "| |Ab|555||| baud 2400"},
      {"cut off in the packed text: the whole words present count",
       RawRecord("555", "", Packed(names), 5, 10, 4).substr(0, DAT_FIXED_SIZE + 3 + 7),
       "|John|Board|555||| baud 2400"},
      {"cut off in the phone", RawRecord("5550100", "pw", Packed(names), 5, 10, 4)
                                   .substr(0, DAT_FIXED_SIZE + 3),
       "|||555||| baud 2400"},
  };
  for (const Case& c : cases) {
    NodeRecord r = ReadRaw(c.bytes);
    char got[256];
    // Speeds are held in 16 bits. 218 * 300 = 65400 still fits, 219 * 300 = 65700 does not, so
    // larger bytes read as 65400.
    snprintf(got, sizeof got, "|%s|%s|%s|%s|%s| baud %u", r.sysopName, r.systemName, r.phone,
             r.location, r.password, r.baudRate);
    EXPECT_EQ(got, std::string(c.expected)) << c.what;
    // Zone 1, net 2 and node 3 folded into one number; the address has to survive in the cut-off
    // records too.
    EXPECT_EQ(r.zone * 10000 + r.net * 100 + r.node, 10203) << c.what;
  }
}

TEST_F(NodeRecordTest, FailuresGiveTheirStatusAndShowNothing) {
  const std::string record = RawRecord("555", "", Packed("BOARD"), 5, 0, 0);
  struct Case {
    const char* what;
    // Empty where the bytes or the offset alone bring about the failure. A negative offset counts
    // as a failed seek, while one behind the end fails at the read.
    std::optional<FsOp> fail;
    std::string bytes;
    int32_t offset;
    NodelistStatus status;
    const char* text;
  } cases[] = {
      {"seek fails", FsOp::kSeek, record, 0, NodelistStatus::kDataSeekFailed, ".DAT seek failed"},
      {"negative offset", std::nullopt, record, -1, NodelistStatus::kDataSeekFailed,
       ".DAT seek failed"},
      {"read error in the fixed part", FsOp::kRead, record, 0, NodelistStatus::kDataReadFailed,
       "Error reading .DAT"},
      {"fixed part cut off", std::nullopt, record.substr(0, DAT_FIXED_SIZE - 1), 0,
       NodelistStatus::kDataReadFailed, "Error reading .DAT"},
      {"offset behind the end", std::nullopt, record, 1000, NodelistStatus::kDataReadFailed,
       "Error reading .DAT"},
  };
  for (const Case& c : cases) {
    // Armed before Read, which opens the file and makes the call that is to fail.
    if (c.fail) fs.FailOnce(*c.fail, "NODEX.DAT");
    NodeRecord r;
    EXPECT_EQ(Read(c.bytes, c.offset, &r), c.status) << c.what;
    EXPECT_EQ(NodelistProblemText({c.status}), c.text) << c.what;
  }
  // A read error in the variable part is a failure too.
  dir.Write("NODEX.DAT", record);
  // The wrapper is needed because the armed read failure above hits the first read, that of the
  // fixed part. Here the fixed part arrives whole and the error comes after it.
  SecondReadFails f(fs.Open(dir.Path("NODEX.DAT"), OpenMode::kRead));
  NodeRecord r;
  EXPECT_EQ(ReadNodeRecord(&f, 0, &r), NodelistStatus::kDataReadFailed);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ui.alarms, 0);
}

TEST_F(NodeRecordTest, EveryStatusHasItsText) {
  using S = NodelistStatus;
  // The index decides the wording for kNotListed, kNoIndex, kDamaged and kIndexBusy. In the longer
  // results a reference of -1 is followed by the engine's error and its site: 20 and 16 give
  // "error 20 at site 16".
  const NodelistIndex A = NodelistIndex::kAddress, Y = NodelistIndex::kSysop;
  struct Case {
    NodelistResult result;
    const char* text;
  } cases[] = {
      {{S::kListed, A, 0}, ""},
      {{S::kNotListed, A}, "Desired Zone:Net not found"},
      {{S::kNotListed, Y}, "SysOp not found"},
      {{S::kNoIndex, A}, "Open of the nodelist index failed"},
      {{S::kNoIndex, Y}, "Open of the SysOp index failed"},
      {{S::kNoDataFile, Y}, "Open of the Nodelist .DAT failed"},
      {{S::kDataSeekFailed, A}, ".DAT seek failed"},
      {{S::kDataReadFailed, Y}, "Error reading .DAT"},
      {{S::kDamaged, A, -1, 20, 16}, "The nodelist index NODEX.NDX is damaged (index engine error 20 at site 16)"},
      {{S::kDamaged, Y, -1, 6, 20}, "The nodelist index SYSOP.NDX is damaged (index engine error 6 at site 20)"},
      {{S::kIndexBusy, A},
       "The nodelist index NODEX.NDX is being changed by another program; try again when it is done"},
      {{S::kIndexBusy, Y},
       "The nodelist index SYSOP.NDX is being changed by another program; try again when it is done"},
      {{S::kNoEngine, A, -1, 4, 4}, "The nodelist index engine could not start (error 4 at site 4)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NodelistProblemText(c.result), c.text) << int(c.result.status);
    // Holds the texts to 255 characters, the long ones about a busy index included.
    EXPECT_LE(NodelistProblemText(c.result).size(), 255u);
  }
}

}  // namespace
}  // namespace vnk
