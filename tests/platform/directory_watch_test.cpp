/*
 * Exercises InotifyWatch on real temporary directories: a test changes something on disk, then
 * asks TakeChanges whether anything happened. TakeChanges drains what is pending, so an
 * expectation covers the changes made since the previous call, and the order of the calls matters.
 * The tests go through ordinary changes, a switch to another directory and the loss of the watched
 * one.
 */
#include "platform/directory_watch.h"

#include <poll.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vnk {
namespace {

// The zero timeout makes poll return at once, so this sees whether a report is waiting without
// consuming it. A poll error counts as not readable.
bool Readable(int fd) {
  struct pollfd p {};
  p.fd = fd;
  p.events = POLLIN;
  return poll(&p, 1, 0) > 0;
}

TEST(InotifyWatch, ReportsFilesCreatedWrittenRenamedAndRemoved) {
  test::TempDir dir;
  dir.MakeDir("out");
  InotifyWatch watch;
  ASSERT_GE(watch.Descriptor(), 0);
  ASSERT_TRUE(watch.Watch(dir.Path("out")));
  EXPECT_EQ(watch.watched(), dir.Path("out"));
  EXPECT_FALSE(Readable(watch.Descriptor()));
  EXPECT_FALSE(watch.TakeChanges());

  dir.Write("out/00FA0007.out", "packet");
  EXPECT_TRUE(Readable(watch.Descriptor()));
  EXPECT_TRUE(watch.TakeChanges());
  EXPECT_FALSE(Readable(watch.Descriptor()));  // the report is taken whole
  EXPECT_FALSE(watch.TakeChanges());

  std::filesystem::rename(dir.Path("out/00FA0007.out"), dir.Path("out/00FA0007.cut"));
  EXPECT_TRUE(watch.TakeChanges());
  std::filesystem::remove(dir.Path("out/00FA0007.cut"));
  EXPECT_TRUE(watch.TakeChanges());
  // Below the directory is not watched.
  dir.MakeDir("out/sub");
  EXPECT_TRUE(watch.TakeChanges());
  dir.Write("out/sub/x", "x");
  EXPECT_FALSE(watch.TakeChanges());
}

TEST(InotifyWatch, WatchesOneDirectoryAtATime) {
  test::TempDir dir;
  dir.MakeDir("out");
  dir.MakeDir("out.001");
  InotifyWatch watch;
  ASSERT_TRUE(watch.Watch(dir.Path("out")));
  ASSERT_TRUE(watch.Watch(dir.Path("out")));  // the same: kept
  // No TakeChanges follows, so this report is still queued when the watch moves on.
  dir.Write("out/a", "");
  ASSERT_TRUE(watch.Watch(dir.Path("out.001")));
  // What the old directory reported, and its watch ending, are not changes here.
  EXPECT_FALSE(watch.TakeChanges());
  dir.Write("out/b", "");
  EXPECT_FALSE(watch.TakeChanges());
  dir.Write("out.001/c", "");
  EXPECT_TRUE(watch.TakeChanges());

  // A failed Watch does not fall back to the former directory: the watched name is emptied and the
  // next write in out.001 goes unreported.
  EXPECT_FALSE(watch.Watch(dir.Path("missing")));
  EXPECT_EQ(watch.watched(), "");
  dir.Write("out.001/d", "");
  EXPECT_FALSE(watch.TakeChanges());
}

TEST(InotifyWatch, ADirectoryThatGoesIsAChangeAndEndsTheWatch) {
  test::TempDir dir;
  dir.MakeDir("out");
  InotifyWatch watch;
  ASSERT_TRUE(watch.Watch(dir.Path("out")));
  std::filesystem::remove(dir.Path("out"));
  EXPECT_TRUE(watch.TakeChanges());
  // An inotify watch belongs to the directory's inode, not its path, so a new directory of the
  // same name needs a new Watch call.
  EXPECT_EQ(watch.watched(), "");
  // Made again, it is watched again when asked.
  dir.MakeDir("out");
  ASSERT_TRUE(watch.Watch(dir.Path("out")));
  dir.Write("out/a", "");
  EXPECT_TRUE(watch.TakeChanges());
}

}  // namespace
}  // namespace vnk
