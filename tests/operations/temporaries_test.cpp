// The clean-up of Other files takes the temporaries a killed rewrite left
// in the outbound, its point directories and the nodelist directory, and
// nothing through a point directory that is a link.
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/cleanup.h"
#include "operations/operation_test.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

class TemporariesTest : public test::OperationTest {
 protected:
  void Left(const std::string& name, time_t age) {
    dir.Write(name, "half written");
    const time_t when = clock.Now() - age;
    struct timeval t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(dir.Path(name).c_str(), t), 0);
  }
};

TEST_F(TemporariesTest, TheOtherCleanUpTakesThoseOfTheOutboundItsPointsAndTheNodelist) {
  Left("out/.vnk-00FA0008.clo-Ab12Cd", 3600);
  Left("out/00fa0008.pnt/.vnk-00000001.flo-Ef34Gh", 3600);
  Left("nl/.vnk-NODEX.NDX-Ij56Kl", 3600);
  Left("out/.vnk-00FA0007.out-Mn78Op", 10);  // a rewrite at work
  Left("elsewhere/.vnk-00000002.flo-Qr90St", 3600);
  ASSERT_EQ(symlink(dir.Path("elsewhere").c_str(), dir.Path("out/00fa0009.pnt").c_str()), 0);
  Put("00FA0008.$$1", std::string("\x01\x00", 2));
  Scan();
  CleanupRequest request = MakeCleanupRequest(list, CLEAN_NO_CONNECT);
  request.temporaryDirs = {dir.Path("nl")};
  EXPECT_EQ(Notices(Cleanup(Context(), request)), std::vector<int>{MSG_CLEANUP_DONE});
  EXPECT_TRUE(dir.Exists("out/.vnk-00FA0008.clo-Ab12Cd"));  // not asked for

  // No Other file is listed (the linked point directory is no candidate),
  // and the temporaries go all the same.
  request = MakeCleanupRequest(list, CLEAN_OTHER);
  request.temporaryDirs = {dir.Path("nl")};
  EXPECT_EQ(Notices(Cleanup(Context(), request)), std::vector<int>{MSG_CLEANUP_NOTHING});
  EXPECT_FALSE(dir.Exists("out/.vnk-00FA0008.clo-Ab12Cd"));
  EXPECT_FALSE(dir.Exists("out/00fa0008.pnt/.vnk-00000001.flo-Ef34Gh"));
  EXPECT_FALSE(dir.Exists("nl/.vnk-NODEX.NDX-Ij56Kl"));
  EXPECT_TRUE(dir.Exists("out/.vnk-00FA0007.out-Mn78Op"));
  EXPECT_TRUE(dir.Exists("elsewhere/.vnk-00000002.flo-Qr90St"));
}

}  // namespace
}  // namespace vnk
