// Stale busy flags from an operation's side: a node whose only flags are
// stale is offered (with no flag of ours held) and, on Yes, freed and acted
// on; No changes nothing; a flag that is not stale is never removed; the
// clean-up of stale flags removes each only while it is stale and the file
// judged.  And a run killed at any file operation while it held a flag
// leaves one that the next run judges stale and removes.
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/questions.h"
#include "operations/batch.h"
#include "operations/cleanup.h"
#include "operations/erase.h"
#include "operations/files.h"
#include "operations/operation_test.h"
#include "operations/packet_walk.h"
#include "operations/readdress.h"
#include "outbound/scan.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::FsOp;

// A process that has ended: a child of ours, waited for.
int64_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// Answers as told, and notes what each question was about and which flags
// were on disk while it was asked.
class Watching : public Questions {
 public:
  Watching(bool yes, std::function<std::vector<std::string>()> flags)
      : yes_(yes), flags_(std::move(flags)) {}
  bool Ask(Question) override { return yes_; }
  bool AskAbout(Question question, const std::string& about) override {
    EXPECT_EQ(question, Question::kRemoveStaleFlag);
    abouts.push_back(about);
    flagsWhileAsked.push_back(flags_());
    return yes_;
  }
  std::vector<std::string> abouts;
  std::vector<std::vector<std::string>> flagsWhileAsked;

 private:
  bool yes_;
  std::function<std::vector<std::string>()> flags_;
};

class StaleFlagTest : public test::OperationTest {
 protected:
  // A flag holding `contents`, last written `age` seconds before the
  // clock's now.
  void Flag(const std::string& name, const std::string& contents, time_t age) {
    Put(name, contents);
    const time_t when = clock.Now() - age;
    struct timeval t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(dir.Path("out/" + name).c_str(), t), 0);
  }
  OperationContext Asking(Questions* questions) {
    OperationContext context = Context();
    context.flags.ownProcess = CurrentProcessId();
    context.flags.runStart = clock.Now() - 3600;  // this run began an hour ago
    context.questions = questions;
    return context;
  }
  void ScanJudging() {
    list.Clear();
    ScanPlace place{fs, Out(), own};
    place.now = clock.Now();
    place.flags = Asking(nullptr).flags;
    ASSERT_EQ(ScanOutbound(place, &list), ScanStatus::kListed);
  }
  std::vector<std::string> FlagsNow() const {
    std::vector<std::string> names;
    for (const std::string& name : dir.List("out"))
      if (name.size() > 4 && (name.substr(name.size() - 3) == "bsy" ||
                              name.substr(name.size() - 3) == "BSY" ||
                              name.substr(name.size() - 3) == "csy"))
        names.push_back(name);
    return names;
  }
  Watching Yes() { return Watching(true, [this] { return FlagsNow(); }); }
  Watching No() { return Watching(false, [this] { return FlagsNow(); }); }
};

TEST_F(StaleFlagTest, AnActionOnANodeWhoseOnlyFlagIsStaleAsksAndGoesOnOnYes) {
  const int64_t gone = EndedProcess();
  Put("00FA000C.out", test::PacketBytes(250, 12));
  Flag("00fa000c.bsy", std::to_string(gone) + "\n", 3 * 3600 + 120);
  Scan();
  const EntryRef packet = Ref("00FA000C.out");

  // No: nothing changes, and nothing more is said.
  Watching no = No();
  Outcome outcome = EraseEntries(Asking(&no), {{packet}});
  ASSERT_EQ(no.abouts.size(), 1u);
  EXPECT_EQ(no.abouts[0], Out() + "/00fa000c.bsy (stale: process " + std::to_string(gone) +
                              " gone, 3 h)");
  EXPECT_TRUE(outcome.notices.empty());
  EXPECT_EQ(outcome.entries.at(0).status, ItemStatus::kBusy);
  EXPECT_TRUE(Has("00FA000C.out"));
  EXPECT_EQ(Get("00fa000c.bsy"), std::to_string(gone) + "\n");

  // No one to ask: busy, and the notice says why the flag stands.
  outcome = EraseEntries(Asking(nullptr), {{packet}});
  ASSERT_EQ(Notices(outcome), std::vector<int>{MSG_NODE_BUSY});
  EXPECT_EQ(outcome.notices[0].detail, no.abouts[0]);
  EXPECT_TRUE(Has("00FA000C.out"));

  // Yes: the stale flag goes, the packet is erased under our own flag,
  // which is given back; the question came while no flag of ours stood.
  Watching yes = Yes();
  outcome = EraseEntries(Asking(&yes), {{packet}});
  EXPECT_TRUE(outcome.notices.empty());
  EXPECT_EQ(outcome.entries.at(0).status, ItemStatus::kDone);
  EXPECT_EQ(yes.flagsWhileAsked, std::vector<std::vector<std::string>>{{"00fa000c.bsy"}});
  EXPECT_TRUE(dir.List("out").empty());
}

TEST_F(StaleFlagTest, AFlagThatIsNotStaleIsNeverOfferedNorRemoved) {
  const int64_t gone = EndedProcess();
  const std::string runs = std::to_string(getppid()) + "\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> flags;  // name, contents (age 10 min)
  } cases[] = {
      {"its mailer runs", {{"00fa000c.bsy", runs}}},
      {"this run's own", {{"00fa000c.bsy", std::to_string(getpid()) + "\n"}}},
      {"one of two is live", {{"00fa000c.bsy", std::to_string(gone) + "\n"}, {"00FA000C.CSY", runs}}},
      {"no id, young", {{"00fa000c.bsy", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : dir.List("out")) std::remove(dir.Path("out/" + name).c_str());
    Put("00FA000C.out", test::PacketBytes(250, 12));
    for (const auto& [name, contents] : c.flags) Flag(name, contents, 600);
    Scan();
    const auto before = Snapshot();
    Watching yes = Yes();
    const Outcome outcome = EraseEntries(Asking(&yes), {{Ref("00FA000C.out")}});
    EXPECT_TRUE(yes.abouts.empty());
    ASSERT_EQ(Notices(outcome), std::vector<int>{MSG_NODE_BUSY});
    EXPECT_TRUE(outcome.notices[0].detail.empty());
    EXPECT_EQ(Snapshot(), before);
  }
}

// A re-address holds the old node's flag when it finds the new node's
// stale: it gives it back before it asks.
TEST_F(StaleFlagTest, TheOperatorIsAskedWithNoFlagOfOursHeld) {
  Put("00FA000C.out", test::PacketBytes(250, 12, "message"));
  Flag("00fa0014.bsy", "", 2 * 86400);  // 250/20's, two days old
  Scan();
  Watching yes = Yes();
  const Outcome outcome = ReAddress(Asking(&yes), {{Ref("00FA000C.out")}, {2, 250, 20, 0}}, yes);
  EXPECT_TRUE(outcome.notices.empty());
  ASSERT_EQ(yes.abouts.size(), 1u);
  EXPECT_EQ(yes.abouts[0], Out() + "/00fa0014.bsy (stale: 2 d)");
  EXPECT_EQ(yes.flagsWhileAsked, std::vector<std::vector<std::string>>{{"00fa0014.bsy"}});
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0014.out"});
}

// A batch over many nodes asks for each node whose only flag is stale once,
// before it takes that node's flag and after it gave the last node's back.
TEST_F(StaleFlagTest, ABatchAsksOnceForANodeWhoseOnlyFlagIsStaleWithNoFlagOfOursHeld) {
  const int64_t gone = EndedProcess();
  const std::string stale = std::to_string(gone) + "\n";
  for (bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    for (const std::string& name : dir.List("out")) std::remove(dir.Path("out/" + name).c_str());
    Put("00FA0008.out", test::PacketBytes(250, 8));
    Put("00FA000C.out", test::PacketBytes(250, 12));
    Put("00FA000C.flo", "/files/a.zip\r\n");
    Put("00FA0014.out", test::PacketBytes(250, 20));
    Flag("00fa000c.bsy", stale, 3 * 3600);
    Scan();
    FlavorRequest request;
    request.flavor = FLAVOR_CRASH;
    for (const char* name : {"00FA0008.out", "00FA000C.out", "00FA000C.flo", "00FA0014.out"})
      request.items.push_back(FlavorItemOf(list, *Entry(name), FLAVOR_CRASH));
    LinkMergeTargets(&request);
    Watching asked(answer, [this] { return FlagsNow(); });
    const BatchOutcome outcome = ChangeFlavorMany(Asking(&asked), request, false);
    ASSERT_EQ(asked.abouts.size(), 1u);
    EXPECT_EQ(asked.abouts[0], Out() + "/00fa000c.bsy (stale: process " + std::to_string(gone) +
                                   " gone, 3 h)");
    EXPECT_EQ(asked.flagsWhileAsked, std::vector<std::vector<std::string>>{{"00fa000c.bsy"}});
    if (answer) {
      EXPECT_EQ(outcome.Count(ItemStatus::kDone), 4u);
      EXPECT_TRUE(outcome.busyNodes.empty());
      EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.cut", "00FA000C.clo",
                                                           "00FA000C.cut", "00FA0014.cut"}));
    } else {
      std::vector<ItemStatus> statuses;
      for (const BatchItem& item : outcome.items) statuses.push_back(item.outcome.status);
      EXPECT_EQ(statuses, (std::vector<ItemStatus>{ItemStatus::kDone, ItemStatus::kBusy,
                                                   ItemStatus::kBusy, ItemStatus::kDone}));
      EXPECT_EQ(outcome.busyNodes, (std::vector<NetAddress>{{2, 250, 12, 0}}));
      EXPECT_EQ(Get("00fa000c.bsy"), stale);
      EXPECT_TRUE(Has("00FA000C.out"));
      EXPECT_TRUE(Has("00FA000C.flo"));
    }
  }
}

// Re-addressed many at once to a node whose only flag is stale: asked once,
// before the batch holds a flag (its own locks never ask); and the second
// packet, which meets the first's new file, is offered the merge once all
// nodes are done, with no flag held.
TEST_F(StaleFlagTest, ABatchReAddressOffersTheNewNodesStaleFlagFirstAndItsMergesLast) {
  Put("00FA0008.out", test::PacketBytes(250, 8, test::PackedMessageBytes(250, 8, "one", "a")));
  Put("00FA000C.out", test::PacketBytes(250, 12, test::PackedMessageBytes(250, 12, "two", "b")));
  for (bool merge : {false, true}) {
    SCOPED_TRACE(merge);
    Flag("00fa0014.bsy", "", 2 * 86400);  // 250/20's, two days old
    Scan();
    const ReAddressRequest request{{Ref("00FA0008.out"), Ref("00FA000C.out")}, {2, 250, 20, 0}};
    Watching yes = Yes();
    std::vector<size_t> offered;
    std::vector<std::string> flagsWhenOffered;
    const BatchOutcome outcome =
        ReAddressMany(Asking(&yes), request, [&](const std::vector<size_t>& places) {
          offered = places;
          flagsWhenOffered = FlagsNow();
          return merge;
        });
    ASSERT_EQ(yes.abouts.size(), 1u);
    EXPECT_EQ(yes.abouts[0], Out() + "/00fa0014.bsy (stale: 2 d)");
    EXPECT_EQ(yes.flagsWhileAsked, std::vector<std::vector<std::string>>{{"00fa0014.bsy"}});
    EXPECT_EQ(offered, std::vector<size_t>{1});
    EXPECT_TRUE(flagsWhenOffered.empty());
    EXPECT_TRUE(outcome.busyNodes.empty());
    EXPECT_TRUE(outcome.notices.empty());
    EXPECT_EQ(outcome.items[0].outcome.status, ItemStatus::kDone);
    EXPECT_EQ(outcome.items[1].outcome.status, merge ? ItemStatus::kDone : ItemStatus::kSkipped);
    std::vector<test::PackedMessage> messages;
    ASSERT_TRUE(test::WalkPacket(Get("00FA0014.out"), &messages));
    std::vector<std::string> subjects;
    for (const test::PackedMessage& m : messages) subjects.push_back(m.subject);
    if (merge) {
      EXPECT_EQ(subjects, (std::vector<std::string>{"one", "two"}));
      EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0014.out"});
    } else {
      EXPECT_EQ(subjects, std::vector<std::string>{"one"});
      EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA000C.out", "00FA0014.out"}));
      // The next round starts as this one did.
      std::remove(dir.Path("out/00FA0014.out").c_str());
      Put("00FA0008.out", test::PacketBytes(250, 8, test::PackedMessageBytes(250, 8, "one", "a")));
    }
  }
}

TEST_F(StaleFlagTest, TheCleanUpRemovesTheStaleFlagsOfTheScanThatAreStaleStill) {
  const int64_t gone = EndedProcess();
  const std::string runs = std::to_string(getppid()) + "\n";
  Flag("00fa0008.bsy", std::to_string(gone) + "\n", 60);  // its process gone
  Flag("00FA0009.CSY", "", 7200);                          // old
  Flag("00fa000a.bsy", runs, 60);                          // live
  Flag("00fa000b.bsy", std::to_string(gone) + "\n", 60);   // replaced below
  Flag("00fa000c.bsy", "", 7200);                          // touched below
  dir.MakeDir("out/00fa000d.pnt");
  Flag("00fa000d.pnt/00000001.bsy", "", 7200);  // a point's
  ScanJudging();
  std::vector<OutboundEntry*> entries;
  const CleanupRequest request = MakeCleanupRequest(list, CLEAN_STALE_FLAGS, &entries);
  ASSERT_EQ(entries.size(), 5u);  // all but the live one
  // Since the scan the mailer took 250/11 again, and touched 250/12's.
  Flag("00fa000b.new", runs, 0);
  ASSERT_EQ(rename(dir.Path("out/00fa000b.new").c_str(), dir.Path("out/00fa000b.bsy").c_str()), 0);
  Flag("00fa000c.bsy", "", 0);

  const Outcome outcome = Cleanup(Asking(nullptr), request);
  ASSERT_EQ(Notices(outcome), std::vector<int>{MSG_CLEANUP_DONE});
  EXPECT_EQ(outcome.notices[0].detail,
            "Files removed: 3\nLines removed: 0\nKept, changed since the scan: 2");
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00fa000a.bsy", "00fa000b.bsy",
                                                       "00fa000c.bsy", "00fa000d.pnt"}));
  EXPECT_TRUE(dir.List("out/00fa000d.pnt").empty());
  EXPECT_EQ(Get("00fa000b.bsy"), runs);
  EXPECT_EQ(outcome.followUp.kind, FollowUp::Kind::kRescan);  // shows the two kept
  // The clean-ups of CLEAN_ALL leave flags alone.
  ScanJudging();
  Flag("00fa000e.bsy", "", 7200);
  ScanJudging();
  (void)Cleanup(Asking(nullptr), MakeCleanupRequest(list, CLEAN_ALL));
  EXPECT_TRUE(Has("00fa000e.bsy"));
}

// A run killed at any file operation while it holds a flag leaves a flag
// that names it; the next run judges it stale and removes it, and the
// list is the old one or the new one.
TEST_F(StaleFlagTest, AFlagAKilledRunLeftIsStaleForTheNextRunAndGoes) {
  const std::string old = "A\r\nB\r\n";
  const std::string file = dir.Path("f");
  dir.Write("f", "x");
  int kills = 0, flagsLeft = 0;
  for (int killAt = 1; killAt < 200; ++killAt) {
    SCOPED_TRACE("killed at file operation " + std::to_string(killAt));
    for (const std::string& name : dir.List("out")) std::remove(dir.Path("out/" + name).c_str());
    Put("00FA0008.flo", old);
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int left = killAt;
      fs.onCall = [&](FsOp, const std::string&) {
        if (--left == 0) raise(SIGKILL);
      };
      SendRequest send{FLAVOR_NORMAL, {{2, 250, 8, 0}}, {{file, ' '}}};
      const Outcome outcome = WriteAttachLists(Context(), send);
      _exit(outcome.notices.empty() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string bytes = Get("00FA0008.flo");
    EXPECT_TRUE(bytes == old || bytes == old + file + "\r\n") << bytes;
    if (!WIFSIGNALED(status)) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_EQ(bytes, old + file + "\r\n");
      EXPECT_FALSE(Has("00fa0008.bsy"));
      break;
    }
    ++kills;
    if (!Has("00fa0008.bsy")) continue;
    ++flagsLeft;
    EXPECT_EQ(Get("00fa0008.bsy"), std::to_string(child) + "\n");
    ScanJudging();
    EXPECT_EQ(Entry("00fa0008.bsy")->staleFlag, STALE_FLAG_PROCESS_GONE);
    const Outcome cleaned = Cleanup(Asking(nullptr), MakeCleanupRequest(list, CLEAN_STALE_FLAGS));
    ASSERT_EQ(Notices(cleaned), std::vector<int>{MSG_CLEANUP_DONE});
    EXPECT_EQ(cleaned.notices[0].detail, "Files removed: 1\nLines removed: 0");
    EXPECT_FALSE(Has("00fa0008.bsy"));
  }
  EXPECT_GE(kills, 15);
  EXPECT_GE(flagsLeft, 10);  // every kill from the flag's rename to its removal
}

}  // namespace
}  // namespace vnk
