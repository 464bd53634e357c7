// Start-up against a hostile disk: a profile that is a FIFO, a link to
// /dev/zero or far too large is reported once and never loaded or replaced;
// an outbound that is a file gets one clear message.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "core/config_record.h"
#include "resources/vnk_rc.h"
#include "shell/startup.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

using test::Click;
using test::Command;

class HostileStartTest : public test::PlatformTest {
 protected:
  int Run() {
    run_ = std::make_unique<Program>(PlatformServices{&fs, &ui, &profile, &clock});
    return RunProgram(*run_);
  }

 private:
  std::unique_ptr<Program> run_;
};

TEST_F(HostileStartTest, AProfileThatCannotBeReadIsReportedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"a link to /dev/zero",
       [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
       "Not a regular file"},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "Not a regular file"},
      {"larger than 1 MiB",
       [this](const std::string&) {
         dir.Write("VNK.INI", "[VNK]\n" + std::string(PROFILE_MAX_SIZE, ';') + "\n");
       },
       "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Path("VNK.INI");
    unlink(path.c_str());
    c.make(path);
    struct stat before;
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    ui.boxes.clear();
    ui.ExpectBox(0);
    ui.QueueDialog(1200, {Click(2)});  // the first-run configuration, cancelled
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Initialization Error");
    EXPECT_EQ(ui.boxes[0].text, std::string("VNK.INI cannot be read (") + c.reason +
                                    "). Its settings are not used, and it is not written over: "
                                    "mend or remove it, then start Vornak again.");
    // Not replaced, by the exit routine or a save.
    EXPECT_FALSE(SaveConfig(profile, ConfigRecord{}));
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
  }
}

TEST_F(HostileStartTest, AnOutboundThatIsAFileGetsOneClearMessage) {
  dir.MakeDir("nodelist");
  dir.Write("out.xyz", "a file");
  ConfigRecord config;
  config.windowPos = {0x8F, 40, 120, 0, 0, {}};
  config.ownAddress = {2, 250, 7, 0};
  SetConfigText(config.nodelistDir, dir.Path("nodelist"));
  SetConfigText(config.outboundDir, dir.Path("out.xyz"));
  ASSERT_TRUE(SaveConfig(profile, config));
  ui.ExpectBox(4012);
  ui.QueueMain({Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ui.BoxIds(), (std::vector<int>{4012}));
}

}  // namespace
}  // namespace vnk
