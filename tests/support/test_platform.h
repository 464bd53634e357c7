// The whole program for one test: a fresh temporary directory that is also
// the working directory (so VNK.INI lands there), a file system that fails
// on demand, the scripted user interface, the INI profile store, a clock
// that stands still, and a program context over them that starts from
// nothing.
//
//   class ScanTest : public vnk::test::PlatformTest {};
//   TEST_F(ScanTest, Something) {
//     dir.Write("out/00FA0007.out", "");
//     SetConfigText(program.config.outboundDir, dir.Path("out"));
//     RescanOutbound(program);
//     ... ui.list.Rows() ...
//   }
#ifndef VNK_TESTS_SUPPORT_TEST_PLATFORM_H_
#define VNK_TESTS_SUPPORT_TEST_PLATFORM_H_

#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/profile.h"
#include "program/program.h"
#include "support/faulty_file_system.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace vnk::test {

// A clock that says what the test sets.
class FixedClock : public Clock {
 public:
  time_t Now() override { return now; }
  time_t now = 1766400000;  // 2025-12-22 10:40:00 UTC
};

class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest() = default;

  TempDir dir;
  ScopedChdir cwd{dir.path()};
  FaultyFileSystem fs;
  ScriptedUi ui;
  IniProfileStore profile{fs, "VNK.INI"};
  FixedClock clock;
  Program program{PlatformServices{&fs, &ui, &profile, &clock}};
};

}  // namespace vnk::test

#endif  // VNK_TESTS_SUPPORT_TEST_PLATFORM_H_
