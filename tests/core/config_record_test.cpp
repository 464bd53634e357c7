/*
 * Checks the byte layout of the configuration record, including its window position, and the rules
 * for loading and saving it. The tests fill a ConfigRecord or store raw bytes, go through the load
 * and save functions, then look at the raw profile value, the reloaded record or VNK.INI in the
 * test directory. Looking at raw bytes catches a mistake that reader and writer share, which a
 * plain round trip would hide. The stale-flag limit has a key of its own, so the record's size
 * stays fixed.
 */
#include "core/config_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/byte_order.h"
#include "program/program.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

class ConfigRecordTest : public test::PlatformTest {
 protected:
  // Reads the value without LoadConfig. It uses EXPECT because a gtest ASSERT cannot stand in a
  // function that returns a value.
  std::string StoredBytes() {
    std::string value;
    EXPECT_TRUE(profile.Query("VNK", "VNK_CONFIG", &value));
    return value;
  }
  // A failed ASSERT in this helper or in Save leaves only the helper; the calling test runs on.
  void Store(const std::string& bytes) { ASSERT_TRUE(profile.Write("VNK", "VNK_CONFIG", bytes)); }
  bool Load(ConfigRecord* record) { return LoadConfig(profile, record); }
  void Save() { ASSERT_TRUE(SaveConfig(profile, config)); }
  // Updates the fixture's config and changed as well as the profile, so later checks in a test see
  // the effect of earlier calls.
  void SavePosition(const WindowPos& pos, bool firstRun = false) {
    EXPECT_TRUE(SaveWindowPosition(profile, &config, pos, firstRun, &changed));
  }

  ConfigRecord config;
  bool changed = false;
};

TEST_F(ConfigRecordTest, FieldsLieAtTheirOffsets) {
  // The members run fl, cy, cx, y, x: 298 is the height and 614 the width. The negative y shows
  // that the coordinates are stored signed.
  config.windowPos = {0x8F, 298, 614, -12, 33, {}};
  config.ownAddress = {2, 250, 7, 3};
  config.fileFilter = 0x58D;
  SetConfigText(config.sysopName, "John Q Public");
  SetConfigText(config.bbsName, "The Board");
  SetConfigText(config.nodelistDir, "/var/lib/nodelist");
  SetConfigText(config.outboundDir, "/var/spool/ftn/out.002");
  config.options = 0x81;
  Save();

  std::string s = StoredBytes();
  // The texts start at 48, 77, 106 and 362, and the options byte is at 618: 48 + 29 + 29 + 256 +
  // 256 + 1 = 619.
  ASSERT_EQ(s.size(), 619u);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(s.data());
  EXPECT_EQ(GetU32(b + 0), 0x8Fu);
  EXPECT_EQ(GetI32(b + 4), 298);
  EXPECT_EQ(GetI32(b + 8), 614);
  EXPECT_EQ(GetI32(b + 12), -12);
  EXPECT_EQ(GetI32(b + 16), 33);
  for (int i = 20; i < 36; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(GetU16(b + 36), 2);
  EXPECT_EQ(GetU16(b + 38), 250);
  EXPECT_EQ(GetU16(b + 40), 7);
  EXPECT_EQ(GetU16(b + 42), 3);
  EXPECT_EQ(GetU32(b + 44), 0x58Du);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 48), "John Q Public");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 77), "The Board");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 106), "/var/lib/nodelist");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 362), "/var/spool/ftn/out.002");
  EXPECT_EQ(b[618], 0x81);

  ConfigRecord loaded;
  EXPECT_TRUE(Load(&loaded));
  EXPECT_EQ(loaded.ownAddress, (NetAddress{2, 250, 7, 3}));
  EXPECT_EQ(ConfigText(loaded.outboundDir), "/var/spool/ftn/out.002");
  EXPECT_EQ(loaded.options, 0x81);
}

TEST_F(ConfigRecordTest, TextsWithoutTheirNulEndAtTheFieldAndBytesBehindTheNulSurvive) {
  std::string bytes(619, '\0');
  for (int i = 48; i < 77; ++i) bytes[size_t(i)] = 'S';  // sysopName fills all 29 bytes
  // Eight bytes are the three letters, the NUL and "junk"; the literal's own terminator is not
  // copied.
  memcpy(&bytes[77], "BBS\0junk", 8);
  Store(bytes);

  EXPECT_TRUE(Load(&config));
  EXPECT_EQ(ConfigText(config.sysopName), std::string(29, 'S'));
  EXPECT_EQ(ConfigText(config.bbsName), "BBS");
  Save();
  // Comparing the whole value proves that loading keeps the raw field bytes. A record rebuilt from
  // its texts would lose "junk".
  EXPECT_EQ(StoredBytes(), bytes);
}

TEST_F(ConfigRecordTest, AValueOfAnyOtherSizeIsAFirstRun) {
  for (size_t size : {size_t(618), size_t(620), size_t(0)}) {
    Store(std::string(size, 'x'));
    // A leftover value makes the reset visible: a failed load must clear the record, not leave the
    // caller's old settings in it.
    config.fileFilter = 7;
    EXPECT_FALSE(Load(&config)) << size;
    EXPECT_EQ(config.fileFilter, 0u) << size;
    EXPECT_EQ(ConfigText(config.outboundDir), "") << size;
  }
  // Here the key is missing altogether, unlike the zero-length value above.
  dir.Write("VNK.INI", "");
  EXPECT_FALSE(Load(&config));
}

TEST_F(ConfigRecordTest, FirstRunValuesCentreTheWindow) {
  ResetConfig(&config);
  // With all bits set beforehand, the expected 0xFE shows that the defaults clear the lowest
  // option bit and keep the other seven.
  config.options = 0xFF;
  SetFirstRunDefaults(&config, 1024, 768);
  EXPECT_EQ(config.windowPos.fl, 0x8Fu);
  EXPECT_EQ(config.windowPos.cx, 614);
  EXPECT_EQ(config.windowPos.cy, 298);
  EXPECT_EQ(config.windowPos.x, (1024 - 614) / 2);
  EXPECT_EQ(config.windowPos.y, (768 - 298) / 2);
  EXPECT_EQ(config.fileFilter, FILTERABLE_TYPES);
  EXPECT_EQ(config.options, 0xFE);
  // The window keeps its size on a small screen, so the place goes negative: (80 - 614) / 2 = -267
  // and (24 - 298) / 2 = -137. Nothing clamps it to zero.
  SetFirstRunDefaults(&config, 80, 24);  // a terminal: the division truncates toward zero
  EXPECT_EQ(config.windowPos.x, -267);
  EXPECT_EQ(config.windowPos.y, -137);
}

TEST_F(ConfigRecordTest, WindowPositionIsSavedOnlyWhenItChanged) {
  config.windowPos = {0x8F, 24, 80, 0, 0, {}};
  SavePosition(WindowPos{0x8F, 24, 80, 0, 0});
  EXPECT_FALSE(changed);
  // No profile existed before, so a missing file proves that nothing was written, not merely that
  // the same bytes were.
  EXPECT_FALSE(dir.Exists("VNK.INI"));

  SavePosition(WindowPos{0x8F, 40, 120, 0, 0});
  EXPECT_TRUE(changed);
  EXPECT_EQ(config.windowPos.cx, 120);
  ConfigRecord loaded;
  EXPECT_TRUE(Load(&loaded));
  EXPECT_EQ(loaded.windowPos.cx, 120);
  EXPECT_EQ(loaded.windowPos.cy, 40);
}

TEST_F(ConfigRecordTest, AMinimisedWindowKeepsTheLastNormalPlace) {
  config.windowPos = {0x8F, 298, 614, 10, 20, {}};
  // The changed flags cause a save, but 30, 40, 1 and 2 must be dropped: they describe the
  // minimised window, and storing them would lose the size and place to restore.
  SavePosition(WindowPos{0x8F | SWP_MINIMIZE, 30, 40, 1, 2});
  ConfigRecord loaded;
  EXPECT_TRUE(Load(&loaded));
  EXPECT_EQ(loaded.windowPos.fl, 0x8Fu | SWP_MINIMIZE);
  EXPECT_EQ(loaded.windowPos.cx, 614);
  EXPECT_EQ(loaded.windowPos.cy, 298);
  EXPECT_EQ(loaded.windowPos.x, 20);
  EXPECT_EQ(loaded.windowPos.y, 10);
}

TEST_F(ConfigRecordTest, AFirstRunSavesNoWindowPosition) {
  ResetConfig(&config);
  SavePosition(WindowPos{0x8F, 24, 80, 0, 0}, /*firstRun=*/true);
  // changed becomes true although no file appears, so it is no proof of a write.
  EXPECT_TRUE(changed);
  EXPECT_FALSE(dir.Exists("VNK.INI"));
}

TEST_F(ConfigRecordTest, AFailedSaveSaysWhyAndLeavesTheProfile) {
  config.ownAddress = {2, 250, 7, 0};
  Save();
  const std::string before = dir.Read("VNK.INI");
  config.ownAddress = {2, 250, 8, 0};
  // The failure is set at the rename that replaces the profile, so the old contents must survive
  // it. It stays in force for SaveSettings below.
  fs.Fail(test::FsOp::kReplaceRename, "VNK.INI", FsStatus(FsCode::kIoError, EACCES));
  FsStatus status = SaveConfig(profile, config);
  EXPECT_FALSE(status);
  EXPECT_EQ(status.osError(), EACCES);
  EXPECT_EQ(status.Describe(), "Permission denied");
  EXPECT_EQ(dir.Read("VNK.INI"), before);
  EXPECT_EQ(profile.Location(), dir.Path("VNK.INI"));
  // Through the context: said in a box of its own.
  program.config = config;
  ui.ExpectBox(4070);
  EXPECT_FALSE(SaveSettings(program));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Unable to save the settings in " + dir.Path("VNK.INI") + ": Permission denied");
  EXPECT_EQ(dir.Read("VNK.INI"), before);
}

// The stale-flag limit lives beside the record: a profile of an older run,
// without it, loads with the default and saves back byte for byte; once
// set, it is four bytes of its own and the record keeps its 619.
TEST_F(ConfigRecordTest, TheStaleFlagLimitKeepsTheRecordAndOldProfilesAsTheyWere) {
  config.ownAddress = {2, 250, 7, 0};
  SetConfigText(config.outboundDir, "/var/spool/ftn/out");
  Save();
  const std::string old = dir.Read("VNK.INI");

  program.firstRun = !LoadConfig(program.profile, &program.config);
  // This flag records whether the profile held a limit. While it is false, SaveSettings must not
  // write the default 60, or the old file would gain a line.
  program.staleFlagMinutesStored =
      LoadStaleFlagMinutes(program.profile, &program.staleFlagMinutes);
  EXPECT_FALSE(program.staleFlagMinutesStored);
  EXPECT_EQ(program.staleFlagMinutes, 60u);
  EXPECT_EQ(program.FlagRules().limitSeconds, 3600);
  ASSERT_TRUE(SaveSettings(program));
  EXPECT_EQ(dir.Read("VNK.INI"), old);

  program.staleFlagMinutes = 0;  // never by age, as the dialog sets it
  program.staleFlagMinutesStored = true;
  ASSERT_TRUE(SaveSettings(program));
  std::string value;
  ASSERT_TRUE(profile.Query("VNK", "VNK_STALE_FLAG_MINUTES", &value));
  // Zero is a real setting and is stored as four bytes; treating it as absent would bring back 60
  // on the next load.
  EXPECT_EQ(value, std::string(4, '\0'));
  EXPECT_EQ(StoredBytes().size(), 619u);
  ASSERT_TRUE(SaveStaleFlagMinutes(profile, 1440));
  ASSERT_TRUE(profile.Query("VNK", "VNK_STALE_FLAG_MINUTES", &value));
  // 1440 is 0x05A0, stored low byte first as A0 05 00 00. The explicit length keeps the two NULs.
  EXPECT_EQ(value, std::string("\xA0\x05\0\0", 4));
  uint32_t minutes = 0;
  EXPECT_TRUE(LoadStaleFlagMinutes(profile, &minutes));
  EXPECT_EQ(minutes, 1440u);
  ConfigRecord loaded;
  ASSERT_TRUE(LoadConfig(profile, &loaded));
  EXPECT_EQ(loaded.ownAddress, config.ownAddress);
  // A value of another size is none.
  ASSERT_TRUE(profile.Write("VNK", "VNK_STALE_FLAG_MINUTES", "abc"));
  EXPECT_FALSE(LoadStaleFlagMinutes(profile, &minutes));
  // The failed load overwrites the earlier 1440 with the default.
  EXPECT_EQ(minutes, 60u);
}

TEST_F(ConfigRecordTest, AProfileThatIsALinkIsWrittenThroughIt) {
  dir.MakeDir("etc");
  dir.Write("etc/vnk.ini", "");
  ASSERT_EQ(symlink("etc/vnk.ini", dir.Path("VNK.INI").c_str()), 0);
  config.ownAddress = {2, 250, 7, 0};
  Save();
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it. A save that renamed a new file
  // over VNK.INI would leave a regular file here and etc/vnk.ini empty.
  ASSERT_EQ(lstat(dir.Path("VNK.INI").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ConfigRecord loaded;
  ASSERT_TRUE(LoadConfig(profile, &loaded));
  EXPECT_EQ(loaded.ownAddress, config.ownAddress);
  EXPECT_NE(dir.Read("etc/vnk.ini").find("VNK_CONFIG="), std::string::npos);
}

}  // namespace
}  // namespace vnk
