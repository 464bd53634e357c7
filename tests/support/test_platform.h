// The whole platform for one test: a fresh temporary directory that is also
// the working directory (so VNK.INI lands there), a file system that fails
// on demand, the scripted user interface and the INI profile store.  The
// program's state (configuration, current zone) starts from zero and is
// reset again when the test ends.
//
//   class ScanTest : public vnk::test::PlatformTest {};
//   TEST_F(ScanTest, Something) { dir.Write("out/00FA0007.out", ""); ... ui.boxes ... }
#ifndef VNK_TESTS_SUPPORT_TEST_PLATFORM_H_
#define VNK_TESTS_SUPPORT_TEST_PLATFORM_H_

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/profile.h"
#include "support/faulty_file_system.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace vnk::test {

// Puts the program state (configuration, first-run flag, current zone)
// back to what it is at program start.
void ResetProgramState();

class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest();
  ~PlatformTest() override;

  TempDir dir;
  ScopedChdir cwd{dir.path()};
  FaultyFileSystem fs;
  ScriptedUi ui;
  IniProfileStore profile{fs, "VNK.INI"};

 private:
  PlatformServices saved_;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_SUPPORT_TEST_PLATFORM_H_
