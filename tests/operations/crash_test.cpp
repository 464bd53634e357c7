// Crash safety of the operations that rewrite or remove files: each is run in
// a child process that is killed (SIGKILL) at its first, second, third ...
// file operation, until one run ends by itself.  After every kill the
// outbound must hold, for every file, either its old or its new bytes
// (never half of a write), and no line or message may be lost.  What a
// killed run may leave besides: its own busy flag (a stale flag, which the
// mailer removes by its age) and a hidden temporary of an atomic rewrite,
// which no scan sees.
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
#include "operations/packet_walk.h"
#include "operations/readdress.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "platform/clock.h"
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
  FsStatus MakeDirectory(const std::string& path) override {
    Tick();
    return real_.MakeDirectory(path);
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

struct Scenario {
  const char* name;
  std::map<std::string, std::string> files;  // the outbound before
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

class CrashTest : public ::testing::Test {
 protected:
  CrashTest() { dir_.MakeDir("out"); }
  void Prepare(const Scenario& s) {
    std::error_code ec;
    for (const std::string& name : dir_.List("out"))
      std::filesystem::remove_all(dir_.Path("out/" + name), ec);
    for (const auto& [name, bytes] : s.files) dir_.Write("out/" + name, bytes);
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
      const NetAddress own{2, 250, 7, 0};
      (void)ScanOutbound(ScanPlace{fs, dir_.Path("out"), own}, &list);
      Scanned run{OperationContext{fs, clock, dir_.Path("out"), own}, list};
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
  // The outbound's files a scan sees, without the flag a killed run left.
  std::map<std::string, std::string> Visible() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : dir_.List("out")) {
      if (name[0] == '.') {
        EXPECT_EQ(name.rfind(".vnk-", 0), 0u) << name;  // a rewrite's temporary
        continue;
      }
      std::string bytes = dir_.Read("out/" + name);
      if (name == "00fa0008.bsy") {
        // Ours: a process id, or nothing yet when the kill came between
        // its create and its write.
        EXPECT_TRUE(bytes.empty() || bytes.back() == '\n') << bytes;
        continue;
      }
      files[name] = bytes;
    }
    return files;
  }
  // Kills the scenario at every operation in turn; `check` judges the
  // outbound after each kill (`done` false) and after the run that ended
  // by itself (`done` true).  Returns the number of kills.
  int KillEverywhere(const Scenario& s,
                     const std::function<void(const std::map<std::string, std::string>&, bool)>&
                         check) {
    int kills = 0;
    for (int at = 1; at < 100; ++at) {
      SCOPED_TRACE(std::string(s.name) + ", killed at operation " + std::to_string(at));
      Prepare(s);
      bool killed = RunChild(s, at);
      check(Visible(), !killed);
      if (!killed) return kills;
      ++kills;
    }
    ADD_FAILURE() << s.name << " never ended";
    return kills;
  }

  test::TempDir dir_;
};

TEST_F(CrashTest, AnEraseLeavesTheOldOrTheNewList) {
  const std::string before = "A\r\nB\r\nC\r\n", after = "A\r\nC\r\n";
  Scenario s{"erase of a line",
             {{"00FA0008.flo", before}},
             [](Scanned& r) {
               return r.Has("B") && AllDone(EraseEntries(r.context, {{r.Ref("B")}}));
             }};
  int kills = KillEverywhere(s, [&](const auto& files, bool done) {
    ASSERT_EQ(files.size(), 1u);
    const std::string& list = files.at("00FA0008.flo");
    EXPECT_TRUE(list == before || list == after) << list;
    if (done) { EXPECT_EQ(list, after); }
  });
  EXPECT_GE(kills, 7);  // the flag (3), the rewrite (4), the flag again

  Scenario whole{"erase of a packet",
                 {{"00FA0008.out", test::PacketBytes(250, 8)}, {"00FA0008.flo", before}},
                 [](Scanned& r) {
                   return r.Has("00FA0008.out") &&
                          AllDone(EraseEntries(r.context, {{r.Ref("00FA0008.out")}}));
                 }};
  KillEverywhere(whole, [&](const auto& files, bool done) {
    EXPECT_EQ(files.at("00FA0008.flo"), before);
    if (files.count("00FA0008.out")) { EXPECT_EQ(files.at("00FA0008.out"), test::PacketBytes(250, 8)); }
    if (done) { EXPECT_EQ(files.count("00FA0008.out"), 0u); }
  });
}

TEST_F(CrashTest, AMergeLosesNoMessageAndNoLine) {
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
  Scenario packets{"merge of packets", {{"00FA0008.cut", target}, {"00FA0008.out", source}},
                   crashIt("00FA0008.out")};
  int kills = KillEverywhere(packets, [&](const auto& files, bool done) {
    const std::string& t = files.at("00FA0008.cut");
    EXPECT_TRUE(t == target || t == merged);
    if (files.count("00FA0008.out")) {
      EXPECT_EQ(files.at("00FA0008.out"), source);
    } else {
      EXPECT_EQ(t, merged);  // the source goes only once the target holds it
    }
    if (done) { EXPECT_EQ(files.size(), 1u); }
  });
  EXPECT_GE(kills, 9);

  const std::string lines = "A\r\nB\r\n", more = "C\r\nD\r\n";
  Scenario lists{"merge of attach lists",
                 {{"00FA0008.clo", lines}, {"00FA0008.out", "x"}, {"00FA0008.flo", more}},
                 crashIt("00FA0008.flo")};
  KillEverywhere(lists, [&](const auto& files, bool done) {
    const std::string& t = files.at("00FA0008.clo");
    EXPECT_TRUE(t == lines || t == lines + more) << t;
    if (!files.count("00FA0008.flo")) { EXPECT_EQ(t, lines + more); }
    EXPECT_EQ(files.at("00FA0008.out"), "x");
    if (done) { EXPECT_EQ(files.count("00FA0008.flo"), 0u); }
  });
}

TEST_F(CrashTest, ASendOrARequestLeavesTheOldOrTheNewListAndAWholePoll) {
  const std::string old = "A\r\n";
  dir_.Write("f", "x");
  const std::string line = dir_.Path("f") + "\r\n";
  const NetAddress node{2, 250, 8, 0};
  Scenario send{"send", {{"00FA0008.clo", old}}, [&](Scanned& r) {
                  SendRequest request{FLAVOR_CRASH, {node}, {{dir_.Path("f"), ' '}}};
                  return AllDone(WriteAttachLists(r.context, request));
                }};
  KillEverywhere(send, [&](const auto& files, bool done) {
    ASSERT_EQ(files.size(), 1u);
    const std::string& list = files.at("00FA0008.clo");
    EXPECT_TRUE(list == old || list == old + line) << list;
    if (done) { EXPECT_EQ(list, old + line); }
  });
  Scenario request{"request", {{"00FA0008.out", "x"}}, [&](Scanned& r) {
                     FileRequest files{FLAVOR_CRASH, false, {node}, {{"FILES", "", "", ' '}}};
                     return AllDone(WriteRequests(r.context, files));
                   }};
  int kills = KillEverywhere(request, [&](const auto& files, bool done) {
    EXPECT_EQ(files.at("00FA0008.out"), "x");
    if (files.count("00FA0008.REQ")) { EXPECT_EQ(files.at("00FA0008.REQ"), "FILES \r\n"); }
    if (files.count("00FA0008.cut")) {
      // Whole, or empty when the kill came between the exclusive create
      // and its write.
      const size_t size = files.at("00FA0008.cut").size();
      EXPECT_TRUE(size == 60u || (size == 0u && !done)) << size;
      EXPECT_EQ(files.count("00FA0008.REQ"), 1u);  // the poll comes after the request
    }
    if (done) { EXPECT_EQ(files.size(), 3u); }
  });
  EXPECT_GE(kills, 7);
}

TEST_F(CrashTest, AReAddressIntoAPointDirectoryLeavesTheFileInOnePlace) {
  const std::string packet = test::PacketBytes(250, 8, "messages");
  Scenario s{"re-address into a point directory",
             {{"00FA0008.out", packet}},
             [](Scanned& r) {
               return r.Has("00FA0008.out") &&
                      AllDone(ReAddress(r.context, {{r.Ref("00FA0008.out")}, {2, 250, 12, 1}}));
             }};
  const std::string moved = "00fa000c.pnt/00000001.out";
  int kills = KillEverywhere(s, [&](const auto& files, bool done) {
    // The point directory, empty or with the packet and at most our flag.
    std::vector<std::string> inPoint;
    if (std::filesystem::is_directory(dir_.Path("out/00fa000c.pnt")))
      inPoint = dir_.List("out/00fa000c.pnt");
    bool there = std::find(inPoint.begin(), inPoint.end(), "00000001.out") != inPoint.end();
    for (const std::string& name : inPoint)
      EXPECT_TRUE(name == "00000001.out" || name == "00000001.bsy") << name;
    if (there) { EXPECT_EQ(dir_.Read("out/" + moved), packet); }
    EXPECT_NE(there, files.count("00FA0008.out") == 1u);  // in exactly one place
    if (files.count("00FA0008.out")) { EXPECT_EQ(files.at("00FA0008.out"), packet); }
    if (done) { EXPECT_TRUE(there); }
    if (done) { EXPECT_FALSE(std::filesystem::exists(dir_.Path("out/00fa000c.pnt/00000001.bsy"))); }
  });
  EXPECT_GE(kills, 4);  // the directory, the two flags, the rename
}

TEST_F(CrashTest, ABatchOfANodesPacketsMadeCrashLosesNoMessage) {
  // Both packets become the node's crash packet under one flag: the first
  // is renamed to it, the second then joins what that rename made.
  const std::string first = test::PacketBytes(250, 8, test::PackedMessageBytes(250, 8, "one", "a"));
  const std::string second =
      test::PacketBytes(250, 8, test::PackedMessageBytes(250, 8, "two", "b"));
  Scenario s{"batch of two packets made crash",
             {{"00FA0008.out", first}, {"00FA0008.hut", second}},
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
  int kills = KillEverywhere(s, [&](const auto& files, bool done) {
    std::vector<std::string> subjects;
    for (const auto& [name, bytes] : files) {
      ASSERT_TRUE(name == "00FA0008.out" || name == "00FA0008.hut" || name == "00FA0008.cut")
          << name;
      std::vector<test::PackedMessage> messages;
      ASSERT_TRUE(test::WalkPacket(bytes, &messages)) << name;
      for (const test::PackedMessage& m : messages) subjects.push_back(m.subject);
    }
    // The first packet is in one place; the second in its own file, or in
    // the crash packet once that holds it (and then maybe still in its own
    // until its removal, the merge's usual order), never lost.
    EXPECT_EQ(std::count(subjects.begin(), subjects.end(), "one"), 1);
    EXPECT_GE(std::count(subjects.begin(), subjects.end(), "two"), 1);
    if (files.count("00FA0008.hut")) { EXPECT_EQ(files.at("00FA0008.hut"), second); }
    if (done) {
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(subjects, (std::vector<std::string>{"one", "two"}));
    }
  });
  EXPECT_GE(kills, 6);  // the flag, the rename, the merge's rewrite and removal
}

}  // namespace
}  // namespace vnk
