// The fixture of the lookup and session tests: a nodelist of a few hundred
// nodes in tests' temporary directory, a NodelistSession over the test's
// file system, and walks that turn a cursor into lines to compare.
//
//   Write();                                  // the nodelist in dir "nl"
//   EXPECT_EQ(WalkNet(2, 250), ExpectedNet(2, 250));
//   EXPECT_EQ(Session().FindNodeAddress(Nl(), {2, 250, 7, 0}).status, NodelistStatus::kListed);
//
// The session is made at its first use and ended by Write, so that the
// next lookup reads the files written.
#ifndef VNK_TESTS_NODELIST_LOOKUP_FIXTURE_H_
#define VNK_TESTS_NODELIST_LOOKUP_FIXTURE_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config_record.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/nodelist_writer.h"
#include "nodelist/session.h"
#include "support/test_platform.h"

namespace vnk::test {

// "2:250/7 John Smith @123": what a walk is compared by.
std::string Line(const NodeRecord& r);

// The files below `dir` this process holds open, by name, each with
// " read-only" or " for writing".
std::vector<std::string> OpenFilesIn(const std::string& dir);

// What a walk gave: its lines and the status that ended it (kNotListed
// for a walk that ran to its end; the open's status when it failed).
struct WalkResult {
  std::vector<std::string> lines;
  NodelistResult end;
};

class LookupTest : public PlatformTest {
 protected:
  LookupTest();

  // A few hundred nodes in five nets of three zones, in shuffled order in
  // NODEX.DAT; 2:250/7 three times.
  static std::vector<NodelistEntry> Fixture();

  // Writes `nodes` into dir "nl" (ending the session first).
  void Write(const NodelistWriterOptions& options = {});
  std::string Nl() const { return dir.Path("nl"); }

  NodelistSession& Session();
  void EndSession() { session_.reset(); }

  // Every record of a cursor, until NextNodeRecord says the walk is over.
  WalkResult Walk(NodelistResult opened, std::unique_ptr<NodelistCursor> cursor,
                  const NodeRecord& first);
  WalkResult WalkNetResult(uint16_t zone, uint16_t net);
  std::vector<std::string> WalkNet(uint16_t zone, uint16_t net) { return WalkNetResult(zone, net).lines; }
  std::vector<std::string> WalkAddress(uint16_t zone, uint16_t net, uint16_t node);
  WalkResult WalkSysopResult(const std::string& name);
  std::vector<std::string> WalkSysop(const std::string& name) { return WalkSysopResult(name).lines; }
  NodelistResult Find(uint16_t zone, uint16_t net, uint16_t node) {
    return Session().FindNodeAddress(Nl(), {zone, net, node, 0});
  }

  std::vector<std::string> ExpectedNet(uint16_t zone, uint16_t net) const;
  std::vector<std::string> ExpectedSysops(const std::string& prefix) const;
  int32_t FirstOffset(uint16_t zone, uint16_t net, uint16_t node) const;
  std::vector<std::string> BoxTexts() const;

  std::vector<NodelistEntry> nodes = Fixture();
  NodelistSessionOptions options;
  ConfigRecord cfg;  // what CheckOperatorAddress is given

 private:
  std::optional<NodelistSession> session_;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_NODELIST_LOOKUP_FIXTURE_H_
