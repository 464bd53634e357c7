// Crash safety of the operations that rewrite, move or remove files: each is
// run in a child process that is killed (SIGKILL) at its first, second,
// third ... file operation, until one run ends by itself.  After every kill
// the next run's look at the outbound (RecoverUnfinished, as at start) is
// made, and then the files must be in one of the two states, the old or the
// new, never half of a write, no line or message lost or doubled.  What a
// killed run may leave besides: its own busy flag when it was killed before
// its change began (a stale flag, which the mailer removes by its age) and a
// hidden temporary of an atomic write, which no scan sees.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "core/questions.h"
#include "operations/batch.h"
#include "operations/entry_ref.h"
#include "operations/erase.h"
#include "operations/files.h"
#include "operations/flavor.h"
#include "operations/operation_context.h"
#include "operations/change_journal.h"
#include "operations/packet_header.h"
#include "operations/packet_walk.h"
#include "operations/poll.h"
#include "operations/readdress.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "platform/clock.h"
#include "resources/vnk_rc.h"
#include "support/temp_dir.h"

namespace vnk {
namespace {

// The real file system, killing the process at its n-th file operation: a
// rename, a delete, an atomic replace or exclusive create (on entry and at
// each of their inner steps).
class KillingFileSystem : public FileSystem {
 public:
  explicit KillingFileSystem(int killAt) : left_(killAt) {
    real_.SetStepHook([this](FsStep, const std::string&) {
      Tick();
      return FsStatus();
    });
  }
  std::unique_ptr<DirectorySearch> Search(const std::string& dir, std::string_view pattern,
                                          SearchKind kind) override {
    return real_.Search(dir, pattern, kind);
  }
  FsStatus GetInfo(const std::string& path, FileInfo* info) override {
    return real_.GetInfo(path, info);
  }
  bool DirectoryExists(const std::string& path) override { return real_.DirectoryExists(path); }
  bool FileExists(const std::string& path) override { return real_.FileExists(path); }
  FsStatus Rename(const std::string& from, const std::string& to) override {
    Tick();
    return real_.Rename(from, to);
  }
  FsStatus Remove(const std::string& path) override {
    Tick();
    return real_.Remove(path);
  }
  FsStatus MakeDirectory(const std::string& path, const std::string& like) override {
    Tick();
    return real_.MakeDirectory(path, like);
  }
  FsStatus ReplaceContents(const std::string& path, std::string_view bytes) override {
    Tick();
    return real_.ReplaceContents(path, bytes);
  }
  FsStatus CreateExclusive(const std::string& path, std::string_view bytes) override {
    Tick();
    return real_.CreateExclusive(path, bytes);
  }
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode, Sharing sharing,
                             FsStatus* status) override {
    if (mode != OpenMode::kRead) Tick();
    return real_.Open(path, mode, sharing, status);
  }

 private:
  void Tick() {
    if (--left_ == 0) raise(SIGKILL);
  }
  PosixFileSystem real_;
  int left_;
};

class StillClock : public Clock {
 public:
  time_t Now() override { return 1766400000; }
};

// What a scenario runs on: the operations' context over the killing file
// system, and the outbound as a scan read it.
struct Scanned {
  OperationContext context;
  OutboundList& list;
  bool Has(const std::string& name) const { return Find(name) != nullptr; }
  EntryRef Ref(const std::string& name) const { return RefOf(*Find(name)); }
  const OutboundEntry* Find(const std::string& name) const {
    for (const OutboundEntry* e = list.front(); e != nullptr; e = e->next)
      if ((IsListedEntry(*e) ? e->listedPath : e->name) == name) return e;
    return nullptr;
  }
};

using Files = std::map<std::string, std::string>;

struct Scenario {
  const char* name;
  Files files;  // below the test directory: "out/...", "out.003/...", ...
  // Runs the operation in the child on the scanned outbound; true when it
  // did what it should.
  std::function<bool(Scanned&)> run;
};

bool AllDone(const Outcome& outcome) {
  for (const EntryOutcome& e : outcome.entries)
    if (e.status != ItemStatus::kDone) return false;
  for (const NodeOutcome& n : outcome.nodes)
    if (n.status != ItemStatus::kDone) return false;
  return outcome.notices.empty();
}

const NetAddress kOwn{2, 250, 7, 0};

class CrashTest : public ::testing::Test {
 protected:
  void Prepare(const Scenario& s) {
    std::error_code ec;
    for (const std::string& name : dir_.List())
      std::filesystem::remove_all(dir_.Path(name), ec);
    dir_.MakeDir("out");
    for (const auto& [name, bytes] : s.files) dir_.Write(name, bytes);
  }
  // Runs the scenario in a child killed at operation `killAt`; true when
  // the child was killed, false when it ended by itself (with code 0).
  bool RunChild(const Scenario& s, int killAt) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      KillingFileSystem fs(killAt);
      StillClock clock;
      OutboundList list;
      (void)ScanOutbound(ScanPlace{fs, dir_.Path("out"), kOwn}, &list);
      Scanned run{OperationContext{fs, clock, dir_.Path("out"), kOwn}, list};
      _exit(s.run(run) ? 0 : 3);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), SIGKILL);
      return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << s.name << " at " << killAt;
    return false;
  }
  // The next run's look: a change the killed one left is finished or undone.
  void Recover() {
    PosixFileSystem fs;
    StillClock clock;
    Outcome outcome;
    (void)RecoverUnfinished(OperationContext{fs, clock, dir_.Path("out"), kOwn}, &outcome);
    for (const Notice& n : outcome.notices)
      EXPECT_TRUE(n.message == MSG_CHANGE_FINISHED || n.message == MSG_CHANGE_UNDONE) << n.message;
  }
  // The files a scan of any outbound sees, below the test directory,
  // without a flag a killed run left and the hidden temporaries of atomic
  // writes; nothing else hidden may be left.
  Files Visible() const {
    Files files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path())) {
      if (!e.is_regular_file()) continue;
      const std::string name = e.path().filename().string();
      const std::string path = std::filesystem::relative(e.path(), dir_.path()).string();
      if (name[0] == '.') {
        EXPECT_EQ(name.rfind(".vnk-", 0), 0u) << path;  // an atomic write's temporary
        continue;
      }
      std::string bytes = dir_.Read(path);
      if (name.size() > 4 && name.substr(name.size() - 4) == ".bsy") {
        // Ours: a process id and a line end.
        EXPECT_TRUE(!bytes.empty() && bytes.back() == '\n') << path << ": " << bytes;
        continue;
      }
      files[path] = bytes;
    }
    return files;
  }
  // Kills the scenario at every operation in turn; `check` judges the
  // files after each kill and the next run's look (`done` false) and after
  // the run that ended by itself (`done` true).  Returns the number of
  // kills.
  int KillEverywhere(const Scenario& s, const std::function<void(const Files&, bool)>& check) {
    int kills = 0;
    for (int at = 1; at < 100; ++at) {
      SCOPED_TRACE(std::string(s.name) + ", killed at operation " + std::to_string(at));
      Prepare(s);
      bool killed = RunChild(s, at);
      if (killed) Recover();
      check(Visible(), !killed);
      if (!killed) return kills;
      ++kills;
    }
    ADD_FAILURE() << s.name << " never ended";
    return kills;
  }
  // Exactly one of the two states.
  static void OneOf(const Files& files, const Files& before, const Files& after, bool done) {
    EXPECT_TRUE(files == before || files == after) << ::testing::PrintToString(files);
    if (done) { EXPECT_EQ(files, after); }
  }

  test::TempDir dir_;
};

TEST_F(CrashTest, AnEraseLeavesTheOldOrTheNewList) {
  const std::string before = "A\r\nB\r\nC\r\n", after = "A\r\nC\r\n";
  Scenario s{"erase of a line",
             {{"out/00FA0008.flo", before}},
             [](Scanned& r) {
               return r.Has("B") && AllDone(EraseEntries(r.context, {{r.Ref("B")}}));
             }};
  int kills = KillEverywhere(s, [&](const Files& files, bool done) {
    OneOf(files, {{"out/00FA0008.flo", before}}, {{"out/00FA0008.flo", after}}, done);
  });
  EXPECT_GE(kills, 7);  // the flag (4), the rewrite (4), the flag again

  const std::string packet = test::PacketBytes(250, 8);
  Scenario whole{"erase of a packet",
                 {{"out/00FA0008.out", packet}, {"out/00FA0008.flo", before}},
                 [](Scanned& r) {
                   return r.Has("00FA0008.out") &&
                          AllDone(EraseEntries(r.context, {{r.Ref("00FA0008.out")}}));
                 }};
  KillEverywhere(whole, [&](const Files& files, bool done) {
    OneOf(files, whole.files, {{"out/00FA0008.flo", before}}, done);
  });
}

TEST_F(CrashTest, AMergeLeavesBothFilesOrOneMergedNeverTheSourceTwice) {
  const std::string target = test::TestData("packets/9e9f2d64.pkt");
  const std::string source = test::TestData("packets/wwiv-0e7c5b69.pkt");
  const std::string merged = target.substr(0, target.size() - 2) + source.substr(58);
  // Made Crash, merged into the existing file.
  auto crashIt = [](const char* name) {
    return [name](Scanned& r) {
      if (!r.Has(name)) return false;
      FlavorRequest request{FLAVOR_CRASH, {FlavorItemOf(r.list, *r.Find(name), FLAVOR_CRASH)}};
      FixedAnswers merge(true);
      const Outcome outcome = ChangeFlavor(r.context, request, merge);
      return AllDone(outcome) && outcome.followUp.kind == FollowUp::Kind::kRescan &&
             outcome.followUp.node == NetAddress{2, 250, 8, 0};
    };
  };
  Scenario packets{"merge of packets",
                   {{"out/00FA0008.cut", target}, {"out/00FA0008.out", source}},
                   crashIt("00FA0008.out")};
  int kills = KillEverywhere(packets, [&](const Files& files, bool done) {
    OneOf(files, packets.files, {{"out/00FA0008.cut", merged}}, done);
  });
  EXPECT_GE(kills, 14);  // the flags, the journal, hiding, the rewrite, the removals

  const std::string lines = "A\r\nB\r\n", more = "C\r\nD\r\n";
  Scenario lists{"merge of attach lists",
                 {{"out/00FA0008.clo", lines}, {"out/00FA0008.out", "x"},
                  {"out/00FA0008.flo", more}},
                 crashIt("00FA0008.flo")};
  KillEverywhere(lists, [&](const Files& files, bool done) {
    OneOf(files, lists.files, {{"out/00FA0008.clo", lines + more}, {"out/00FA0008.out", "x"}},
          done);
  });
}

TEST_F(CrashTest, ASendOrARequestLeavesTheOldOrTheNewListAndNeverARequestWithoutItsPoll) {
  const std::string old = "A\r\n";
  const NetAddress node{2, 250, 8, 0};
  const std::string file = dir_.Path("f");
  const std::string line = file + "\r\n";
  Scenario send{"send", {{"out/00FA0008.clo", old}, {"f", "x"}}, [&](Scanned& r) {
                  SendRequest request{FLAVOR_CRASH, {node}, {{file, ' '}}};
                  return AllDone(WriteAttachLists(r.context, request));
                }};
  KillEverywhere(send, [&](const Files& files, bool done) {
    OneOf(files, send.files, {{"out/00FA0008.clo", old + line}, {"f", "x"}}, done);
  });
  Scenario request{"request", {{"out/00FA0008.out", "x"}}, [&](Scanned& r) {
                     FileRequest files{FLAVOR_CRASH, false, {node}, {{"FILES", "", "", ' '}}};
                     return AllDone(WriteRequests(r.context, files));
                   }};
  int kills = KillEverywhere(request, [&](const Files& files, bool done) {
    EXPECT_EQ(files.at("out/00FA0008.out"), "x");
    if (files.count("out/00FA0008.REQ")) {
      EXPECT_EQ(files.at("out/00FA0008.REQ"), "FILES\r\n");
      EXPECT_EQ(files.count("out/00FA0008.cut"), 1u);  // the poll comes first
    }
    // A poll appears whole or not at all: never an empty packet.
    if (files.count("out/00FA0008.cut")) { EXPECT_EQ(files.at("out/00FA0008.cut").size(), 60u); }
    if (done) { EXPECT_EQ(files.size(), 3u); }
  });
  EXPECT_GE(kills, 9);
}

TEST_F(CrashTest, APollIsWholeOrNotThereInAZoneOutboundMadeForIt) {
  Scenario poll{"poll", {}, [](Scanned& r) {
                  return AllDone(Poll(r.context, {FLAVOR_CRASH, {{NetAddress{1, 102, 401, 0}}}}));
                }};
  int kills = KillEverywhere(poll, [&](const Files& files, bool done) {
    if (files.empty()) return;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "out.001/00660191.cut");
    EXPECT_EQ(files.begin()->second.size(), 60u);
    if (done) { EXPECT_EQ(PacketDestination(files.begin()->second), (NetAddress{1, 102, 401, 0})); }
  });
  EXPECT_GE(kills, 8);  // the directory, the flag, the hidden poll and its name, the flag
}

TEST_F(CrashTest, AReAddressLeavesTheFileInOnePlaceWithTheHeaderOfThatPlace) {
  // Into a point directory: a plain type-2 packet's header names the node.
  const std::string packet = test::PacketBytes(250, 8, "messages");
  Scenario point{"re-address into a point directory",
                 {{"out/00FA0008.out", packet}},
                 [](Scanned& r) {
                   FixedAnswers no;
                   return r.Has("00FA0008.out") &&
                          AllDone(ReAddress(r.context, {{r.Ref("00FA0008.out")}, {2, 250, 12, 1}},
                                            no));
                 }};
  int kills = KillEverywhere(point, [&](const Files& files, bool done) {
    OneOf(files, point.files,
          {{"out/00fa000c.pnt/00000001.out", test::PacketBytes(250, 12, "messages")}}, done);
  });
  EXPECT_GE(kills, 10);  // the directory, two flags, the journal, the copy, the renames

  // To a zone whose outbound does not exist yet: a real type-2+ packet.
  const std::string real = test::TestData("packets/wwiv-0e7c5b69.pkt");
  std::string moved = real;
  ReAddressPacketHeader(&moved, {1, 102, 401, 0});
  Scenario zone{"re-address into another zone's outbound",
                {{"out/00FA0008.out", real}},
                [](Scanned& r) {
                  FixedAnswers no;
                  return r.Has("00FA0008.out") &&
                         AllDone(ReAddress(r.context, {{r.Ref("00FA0008.out")}, {1, 102, 401, 0}},
                                           no));
                }};
  KillEverywhere(zone, [&](const Files& files, bool done) {
    OneOf(files, zone.files, {{"out.001/00660191.out", moved}}, done);
  });

  // Onto an attach list of that name in another zone: merged into it.
  Scenario merge{"re-address merged into another zone's list",
                 {{"out/00FA0008.flo", "A\r\n"}, {"out.003/00640001.flo", "B\r\n"}},
                 [](Scanned& r) {
                   FixedAnswers yes(true);
                   return r.Has("00FA0008.flo") &&
                          AllDone(ReAddress(r.context, {{r.Ref("00FA0008.flo")}, {3, 100, 1, 0}},
                                            yes));
                 }};
  KillEverywhere(merge, [&](const Files& files, bool done) {
    OneOf(files, merge.files, {{"out.003/00640001.flo", "B\r\nA\r\n"}}, done);
  });
}

TEST_F(CrashTest, ABatchOfANodesPacketsMadeCrashIsOneOfItsThreeStepsAfterAnyKill) {
  // Both packets become the node's crash packet under one flag: the first
  // is renamed to it, the second then joins what that rename made.
  const std::string first = test::PacketBytes(250, 8, test::PackedMessageBytes(250, 8, "one", "a"));
  const std::string second =
      test::PacketBytes(250, 8, test::PackedMessageBytes(250, 8, "two", "b"));
  const std::string merged = first.substr(0, first.size() - 2) + second.substr(58);
  Scenario s{"batch of two packets made crash",
             {{"out/00FA0008.out", first}, {"out/00FA0008.hut", second}},
             [](Scanned& r) {
               if (!r.Has("00FA0008.out") || !r.Has("00FA0008.hut")) return false;
               FlavorRequest request{FLAVOR_CRASH,
                                     {FlavorItemOf(r.list, *r.Find("00FA0008.out"), FLAVOR_CRASH),
                                      FlavorItemOf(r.list, *r.Find("00FA0008.hut"), FLAVOR_CRASH)}};
               LinkMergeTargets(&request);
               const BatchOutcome outcome = ChangeFlavorMany(r.context, request, true);
               return outcome.Count(ItemStatus::kDone) == 2 && outcome.busyNodes.empty() &&
                      outcome.notices.empty();
             }};
  const Files renamed{{"out/00FA0008.cut", first}, {"out/00FA0008.hut", second}};
  const Files joined{{"out/00FA0008.cut", merged}};
  int kills = KillEverywhere(s, [&](const Files& files, bool done) {
    // Each message in one file: never lost, never in two (the next run's
    // look finishes or undoes a merge cut short).
    EXPECT_TRUE(files == s.files || files == renamed || files == joined)
        << ::testing::PrintToString(files);
    if (done) { EXPECT_EQ(files, joined); }
  });
  EXPECT_GE(kills, 6);  // the flag, the rename, the merge's journal, rewrite and removals
}

}  // namespace
}  // namespace vnk
