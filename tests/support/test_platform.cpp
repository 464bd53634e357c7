/*
 * Resets the global program state around each test and installs the test's platform services,
 * putting the previously installed ones back after the final reset.
 */
#include "support/test_platform.h"

#include "core/address.h"
#include "outbound/list_display.h"
#include "core/config_record.h"

namespace vnk::test {

void ResetProgramState() {
  config = ConfigRecord{};
  firstRun = false;
  windowPositionChanged = false;
  currentZone = 0;
  ResetListViewCreated();
}

PlatformTest::PlatformTest() {
  saved_ = InstallPlatform({&fs, &ui, &profile});
  ResetProgramState();
}

PlatformTest::~PlatformTest() {
  ResetProgramState();
  InstallPlatform(saved_);
}

}  // namespace vnk::test
