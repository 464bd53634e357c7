// The nodelist against a hostile disk: an index whose control block is
// intact and whose other blocks are damaged in whole is a nodelist problem,
// never "Node not found"; index and data files that are FIFOs are never
// waited for.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodelist/lookup.h"
#include "ui/address_check.h"
#include "nodelist/lookup_fixture.h"
#include "platform/byte_order.h"

namespace vnk {
namespace {

using S = NodelistStatus;

class HostileNodelistTest : public test::LookupTest {};

constexpr size_t kBlock = 512;

TEST_F(HostileNodelistTest, DataBlocksDamagedInWholeAreANodelistProblem) {
  struct Case {
    const char* what;
    uint8_t (*byte)(size_t at);
  } cases[] = {
      {"zeros", [](size_t) { return uint8_t(0); }},
      {"0xFF", [](size_t) { return uint8_t(0xFF); }},
      {"noise", [](size_t at) { return uint8_t((at * 2654435761u) >> 13); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write();
    std::string bytes = dir.Read("nl/NODEX.NDX");
    ASSERT_GT(bytes.size(), 2 * kBlock);
    for (size_t at = kBlock; at < bytes.size(); ++at) bytes[at] = char(c.byte(at));
    dir.Write("nl/NODEX.NDX", bytes);
    EndSession();

    // The own address, listed before the damage: whatever the engine makes
    // of the blocks, it is not "not listed".
    const NodelistResult r = Find(2, 250, 7);
    EXPECT_TRUE(r.problem()) << int(r.status);
    ui.boxes.clear();
    ui.QueueAnswer(MBID_OK);
    ui.QueueAnswer(MBID_YES);
    NetAddress a;
    EXPECT_TRUE(AcceptOperatorAddress(Session(), ui, cfg, "2:250/7", &a));
    EXPECT_EQ(ui.BoxIds(), (std::vector<int>{0, 4035}));
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().front().rfind("The nodelist index NODEX.NDX is damaged", 0), 0u)
        << BoxTexts().front();
  }
}

TEST_F(HostileNodelistTest, IndexAndDataFilesThatAreFifosAreNeverWaitedFor) {
  for (const char* file : {"NODEX.NDX", "NODEX.DAT", "SYSOP.NDX"}) {
    SCOPED_TRACE(file);
    Write();
    EndSession();
    const std::string path = Nl() + "/" + file;
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    const bool sysop = std::string(file) == "SYSOP.NDX";
    NodeRecord first;
    std::unique_ptr<NodelistCursor> cursor;
    const NodelistResult r = sysop ? Session().OpenSysopCursor(Nl(), "John Smith", &first, &cursor)
                                   : Session().OpenAddressCursor(
                                         Nl(), MakeAddressKey(2, 250, 7).data(),
                                         ADDRESS_KEY_LENGTH, &first, &cursor);
    EXPECT_EQ(r.status, std::string(file) == "NODEX.DAT" ? S::kNoDataFile : S::kNoIndex);
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
}

}  // namespace
}  // namespace vnk
