#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/profile.h"
#include "support/temp_dir.h"

namespace vnk {
namespace {

using test::TempDir;

std::vector<std::string> SearchNames(FileSystem& fs, const std::string& dir,
                                     std::string_view pattern, SearchKind kind) {
  std::vector<std::string> names;
  auto s = fs.Search(dir, pattern, kind);
  if (!s) return names;
  FileInfo info;
  while (s->Next(&info)) names.push_back(info.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileSystemTest, RenameNeverReplacesAnExistingFile) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("00FA0007.out", "packet one");
  dir.Write("00FA0007.cut", "packet two");
  EXPECT_FALSE(fs.Rename(dir.Path("00FA0007.out"), dir.Path("00FA0007.cut")));
  EXPECT_EQ(dir.Read("00FA0007.out"), "packet one");
  EXPECT_EQ(dir.Read("00FA0007.cut"), "packet two");

  EXPECT_TRUE(fs.Rename(dir.Path("00FA0007.out"), dir.Path("00FA0007.hut")));
  EXPECT_FALSE(dir.Exists("00FA0007.out"));
  EXPECT_EQ(dir.Read("00FA0007.hut"), "packet one");
}

TEST(FileSystemTest, SearchReportsOrdinaryFilesOrDirectoriesOnly) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("0078002D.OUT", "x");
  dir.Write("readme", "x");
  dir.Write(".hidden.flo", "x");
  dir.MakeDir("out.002");
  dir.MakeDir("out.old");

  EXPECT_EQ(SearchNames(fs, dir.path(), "*.*", SearchKind::kFiles),
            (std::vector<std::string>{"0078002D.OUT", "readme"}));
  EXPECT_EQ(SearchNames(fs, dir.path(), "*.out", SearchKind::kFiles),
            (std::vector<std::string>{"0078002D.OUT"}));
  EXPECT_EQ(SearchNames(fs, dir.path(), "out.*", SearchKind::kDirectories),
            (std::vector<std::string>{"out.002", "out.old"}));
  EXPECT_EQ(fs.Search(dir.Path("missing"), "*.*", SearchKind::kFiles), nullptr);
}

TEST(FileSystemTest, WildcardsIgnoreCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},        {"*.flo", "00FA0007.FLO", true},
      {"*.flo", "00FA0007.flow", false}, {"00fa????.*", "00FA0007.out", true},
      {"out.*", "OUT", false},        {"out*", "OUT", true},
      {"?", "", false},               {"a*b*c", "axxbyyc", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FileSystemTest, DirectoryExistsOnlyForDirectories) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("plain", "x");
  dir.MakeDir("sub");
  EXPECT_TRUE(fs.DirectoryExists(dir.Path("sub")));
  EXPECT_FALSE(fs.DirectoryExists(dir.Path("plain")));
  EXPECT_FALSE(fs.DirectoryExists(dir.Path("none")));
  EXPECT_FALSE(fs.DirectoryExists(""));
}

TEST(FileSystemTest, ReplaceContentsIsWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("list.flo", "old line\r\n");
  ASSERT_TRUE(fs.ReplaceContents(dir.Path("list.flo"), "new\r\n"));
  EXPECT_EQ(dir.Read("list.flo"), "new\r\n");
  ASSERT_TRUE(fs.ReplaceContents(dir.Path("fresh.flo"), ""));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"fresh.flo", "list.flo"}));
  EXPECT_FALSE(fs.ReplaceContents(dir.Path("missing/x.flo"), "y"));
}

TEST(FileSystemTest, FindNameNoCasePrefersTheExactName) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("00fa0007.flo", "lower");
  dir.Write("NODEX.dat", "x");
  std::string found;
  ASSERT_TRUE(fs.FindNameNoCase(dir.path(), "00FA0007.FLO", &found));
  EXPECT_EQ(found, "00fa0007.flo");
  ASSERT_TRUE(fs.FindNameNoCase(dir.path(), "NODEX.DAT", &found));
  EXPECT_EQ(found, "NODEX.dat");
  EXPECT_FALSE(fs.FindNameNoCase(dir.path(), "SYSOP.NDX", &found));
}

TEST(FileSystemTest, FileInfoCarriesSizeAndLocalTime) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("f", "12345");
  dir.SetTime("f", 2001, 3, 5, 9, 7, 30);
  FileInfo info;
  ASSERT_TRUE(fs.GetInfo(dir.Path("f"), &info));
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.lastWrite.year, 2001);
  EXPECT_EQ(info.lastWrite.month, 3);
  EXPECT_EQ(info.lastWrite.day, 5);
  EXPECT_EQ(info.lastWrite.hour, 9);
  EXPECT_EQ(info.lastWrite.minute, 7);
  EXPECT_EQ(info.name, "f");
}

TEST(FileSystemTest, OpenModes) {
  TempDir dir;
  PosixFileSystem fs;
  EXPECT_EQ(fs.Open(dir.Path("none"), OpenMode::kRead), nullptr);
  {
    auto f = fs.Open(dir.Path("a.flo"), OpenMode::kAppend);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Write("one\r\n", 5));
  }
  {
    auto f = fs.Open(dir.Path("a.flo"), OpenMode::kAppend);
    ASSERT_TRUE(f->Write("two\r\n", 5));
  }
  EXPECT_EQ(dir.Read("a.flo"), "one\r\ntwo\r\n");
  EXPECT_EQ(fs.Open(dir.Path("a.flo"), OpenMode::kCreateNew), nullptr);
  auto locked = fs.Open(dir.Path("a.flo"), OpenMode::kReadWrite, Sharing::kDenyWrite);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(fs.Open(dir.Path("a.flo"), OpenMode::kReadWrite, Sharing::kDenyWrite), nullptr);
}

TEST(ProfileTest, ValuesRoundTripEveryByteAndKeepOtherValues) {
  TempDir dir;
  PosixFileSystem fs;
  IniProfileStore store(fs, dir.Path("VNK.INI"));
  std::string value;
  EXPECT_FALSE(store.Query("VNK", "VNK_CONFIG", &value));

  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(char(i));
  ASSERT_TRUE(store.Write("VNK", "VNK_CONFIG", bytes));
  ASSERT_TRUE(store.Write("OTHER", "KEY", "x"));
  ASSERT_TRUE(store.Write("VNK", "SECOND", "y"));
  ASSERT_TRUE(store.Query("VNK", "VNK_CONFIG", &value));
  EXPECT_EQ(value, bytes);

  ASSERT_TRUE(store.Write("VNK", "VNK_CONFIG", "short"));
  ASSERT_TRUE(store.Query("VNK", "VNK_CONFIG", &value));
  EXPECT_EQ(value, "short");
  ASSERT_TRUE(store.Query("OTHER", "KEY", &value));
  EXPECT_EQ(value, "x");
  ASSERT_TRUE(store.Query("VNK", "SECOND", &value));
  EXPECT_EQ(value, "y");
  // One line per value: the file stays readable.
  EXPECT_NE(dir.Read("VNK.INI").find("[VNK]\nVNK_CONFIG=73686f7274\n"), std::string::npos);
}

TEST(ProfileTest, ALineThatIsNotHexIsNoValue) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("VNK.INI", "[VNK]\nVNK_CONFIG=zz\n");
  IniProfileStore store(fs, dir.Path("VNK.INI"));
  std::string value;
  EXPECT_FALSE(store.Query("VNK", "VNK_CONFIG", &value));
}

}  // namespace
}  // namespace vnk
