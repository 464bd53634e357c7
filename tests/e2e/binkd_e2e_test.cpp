// Vornak's queue as a real mailer reads it: two binkd daemons on the
// loopback interface, one for our node 2:250/7 (its outbound is the one
// Vornak writes) and one for the peer 2:250/8, which is 1:102/401 in zone 1
// as well, with a password made for this run.  Vornak (through its logic
// over the scripted user interface) queues three files for the peer with
// Send File (one to kill, one to truncate after sending, one plain),
// requests a file from it with Request File, re-addresses a netmail packet
// of another node to its zone-1 address (into the zone-1 outbound, which
// does not exist yet) and un-orphans an ArcMail bundle for it; our daemon
// then calls the peer once while it is not listening, and once while it
// is.  The peer serves the request with a small SRIF processor of the
// test's own.  Our daemon counts its calls in the peer's connect counters,
// which the list shows after each call.
//
// Bounded: every wait has a deadline, and both daemons are stopped by their
// process ids, whatever happens.  Without binkd the test is skipped.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/config_record.h"
#include "ui/action_test.h"
#include "ui/files.h"
#include "ui/poll.h"
#include "core/network.h"
#include "program/networks.h"
#include "shell/import_command.h"
#include "outbound/outbound_list.h"
#include "resources/vnk_rc.h"

extern char** environ;

namespace vnk {
namespace {

using test::Click;
using test::Type;

constexpr auto kSessionDeadline = std::chrono::seconds(30);
constexpr auto kListenDeadline = std::chrono::seconds(10);

std::string FindBinkd() {
  std::vector<std::string> dirs = {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"};
  if (const char* path = getenv("PATH")) {
    std::string p = path;
    for (size_t start = 0; start <= p.size();) {
      size_t end = p.find(':', start);
      if (end == std::string::npos) end = p.size();
      if (end > start) dirs.push_back(p.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const std::string& d : dirs) {
    std::string candidate = d + "/binkd";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Two free TCP ports of 127.0.0.1 (held open together so they differ).
bool FreePorts(int* a, int* b) {
  int socks[2] = {-1, -1};
  int ports[2] = {0, 0};
  bool ok = true;
  for (int i = 0; i < 2 && ok; ++i) {
    socks[i] = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ok = socks[i] >= 0 && bind(socks[i], reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
         getsockname(socks[i], reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    if (ok) ports[i] = ntohs(addr.sin_port);
  }
  for (int s : socks)
    if (s >= 0) close(s);
  *a = ports[0];
  *b = ports[1];
  return ok;
}

bool Listening(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(s);
  return ok;
}

// A daemon started by the test and stopped by its process id.
class Daemon {
 public:
  Daemon() = default;
  ~Daemon() { Stop(); }
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  bool Start(const std::vector<std::string>& argv, const std::string& output) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = 0;
    return pid_ > 0;
  }
  // Waits for the process to end by itself; its exit status, or -1 at the
  // deadline (it still runs then).
  int Wait(std::chrono::steady_clock::duration deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (pid_ > 0) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (Wait(std::chrono::seconds(5)) == -1 && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

class BinkdTest : public test::ActionTest {
 protected:
  // The configuration of one daemon.
  std::string Config(const std::string& name, const std::string& address, int port,
                     const std::string& outbound, const std::string& inbound,
                     const std::string& peerAddress, int peerPort, const std::string& extra) {
    const std::string home = dir.Path(name);
    return "domain fidonet " + outbound + " 2\n" + "address " + address + "@fidonet\n" +
           "sysname \"" + name + "\"\nsysop \"test\"\nlocation \"loopback\"\n" +
           "nodeinfo 115200,TCP,BINKP\n" + "iport " + std::to_string(port) + "\n" +
           "bindaddr 127.0.0.1\n" + "inbound " + inbound + "\n" + "inbound-nonsecure " +
           inbound + "\n" + "log " + home + "/binkd.log\nloglevel 4\nconlog 0\n" +
           "pid-file " + home + "/binkd.pid\n" + "node " + peerAddress + "@fidonet 127.0.0.1:" +
           std::to_string(peerPort) + " " + password_ + "\n" + extra;
  }
  std::string Log(const std::string& name) const { return dir.Read(name + "/binkd.log"); }
  // What the row of the peer's connect counters shows in its File Name/Path.
  std::string CountersShown() {
    const OutboundEntry* tries = FindEntry(program.outboundList, 2, 250, 8, TYPE_TRIES);
    for (size_t i = 0; tries != nullptr && i < ui.list.Count(); ++i)
      if (ui.list.At(i)->owner == tries) return ui.list.Rows()[i][COLUMN_NAME];
    return "no row";
  }

  // What a run of the program without a terminal gave.
  struct Ran {
    int code = -1;
    std::string out, err;
  };
  // Runs `vornak args...` in the test directory, as a script does.
  Ran Vornak(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VNK_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    const std::string out = dir.Path("vornak.out"), err = dir.Path("vornak.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Ran ran;
    if (posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ) == 0) {
      int status = 0;
      if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) ran.code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    ran.out = dir.Read("vornak.out");
    ran.err = dir.Read("vornak.err");
    return ran;
  }
  // The two daemons' configurations, for the peer 2:250/8 polled by us.
  void Configure(const std::string& ours) {
    ASSERT_TRUE(FreePorts(&ourPort_, &peerPort_));
    std::random_device random;
    password_ = "t" + std::to_string(random()) + std::to_string(random());
    dir.MakeDir("ours/in");
    dir.MakeDir("peer/out");
    dir.MakeDir("peer/in");
    dir.Write("ours.cfg", Config("ours", "2:250/7", ourPort_, Out(), dir.Path("ours/in"),
                                 "2:250/8", peerPort_, ours));
    dir.Write("peer.cfg", Config("peer", "2:250/8", peerPort_, dir.Path("peer/out"),
                                 dir.Path("peer/in"), "2:250/7", ourPort_,
                                 "exec \"/bin/sh " + dir.Path("freq.sh") + " *S\" *.req\n"));
    // The peer's file request processor (SRIF): names found in pub are sent.
    dir.Write("freq.sh",
              "#!/bin/sh\n"
              "req=$(sed -n 's/^RequestList //p' \"$1\" | tr -d '\\r')\n"
              "rsp=$(sed -n 's/^ResponseList //p' \"$1\" | tr -d '\\r')\n"
              ": > \"$rsp\"\n"
              "tr -d '\\r' < \"$req\" | while read -r name rest; do\n"
              "  [ -f \"" + dir.Path("peer/pub") + "/$name\" ] && echo \"+" +
                  dir.Path("peer/pub") + "/$name\" >> \"$rsp\"\n"
              "done\nexit 0\n");
    // The configuration the command line reads: VNK.INI here.
    ASSERT_TRUE(SaveConfig(profile, program.config).ok());
  }
  bool StartPeer(Daemon* peer) {
    if (!peer->Start({binkd_, "-s", dir.Path("peer.cfg")}, dir.Path("peer.out"))) return false;
    auto end = std::chrono::steady_clock::now() + kListenDeadline;
    while (!Listening(peerPort_) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Listening(peerPort_);
  }

  std::string binkd_ = FindBinkd();
  int ourPort_ = 0, peerPort_ = 0;
  std::string password_;
};

TEST_F(BinkdTest, ARealMailerSendsTheQueuedFilesAndFetchesTheRequestedOne) {
  const std::string binkd = binkd_;
  if (binkd.empty()) GTEST_SKIP() << "binkd is not installed (Debian package binkd): the queue "
                                     "was not tried against a real mailer";
  int ourPort = 0, peerPort = 0;
  ASSERT_TRUE(FreePorts(&ourPort, &peerPort));
  std::random_device random;
  password_ = "t" + std::to_string(random()) + std::to_string(random());

  // Our node: the outbound Vornak shows.  The peer: its own outbound and a
  // file to serve.
  dir.MakeDir("ours/in");
  dir.MakeDir("peer/out");
  dir.MakeDir("peer/in");
  dir.Write("peer/pub/REQFILE.TXT", std::string("requested\0bytes\r\n", 17));
  dir.Write("send/kill.txt", "kill me after sending");
  dir.Write("send/trunc.txt", std::string(3000, 't'));
  dir.Write("send/Plain.Txt", "keep me as I am");
  dir.Write("freq.sh",
            "#!/bin/sh\n"
            "# The peer's file request processor (SRIF): names found in pub are sent.\n"
            "req=$(sed -n 's/^RequestList //p' \"$1\" | tr -d '\\r')\n"
            "rsp=$(sed -n 's/^ResponseList //p' \"$1\" | tr -d '\\r')\n"
            ": > \"$rsp\"\n"
            "tr -d '\\r' < \"$req\" | while read -r name rest; do\n"
            "  [ -f \"" + dir.Path("peer/pub") + "/$name\" ] && echo \"+" + dir.Path("peer/pub") +
            "/$name\" >> \"$rsp\"\n"
            "done\nexit 0\n");
  // Our daemon counts its calls to the peer (".try" files).
  dir.Write("ours.cfg", Config("ours", "2:250/7", ourPort, Out(), dir.Path("ours/in"), "2:250/8",
                               peerPort,
                               "try 5\n"
                               // The peer's zone-1 address is never called on its
                               // own ("-"): its queue goes in the peer's session.
                               "node 1:102/401@fidonet - " + password_ + "\n"));
  dir.Write("peer.cfg", Config("peer", "2:250/8@fidonet 1:102/401", peerPort, dir.Path("peer/out"),
                               dir.Path("peer/in"), "2:250/7", ourPort,
                               "exec \"/bin/sh " + dir.Path("freq.sh") + " *S\" *.req\n"));

  // Send File: three files for 250/8 at Crash; Request File: one file.
  ui.QueueDialog(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                             Type(IDC_FILES_FILE, "^send/kill.txt"), Click(IDC_FILES_ACCEPT_FILE),
                             Type(IDC_FILES_FILE, "#send/trunc.txt"), Click(IDC_FILES_ACCEPT_FILE),
                             Type(IDC_FILES_FILE, "send/Plain.Txt"), Click(IDC_FILES_ACCEPT_FILE),
                             Click(IDC_FILES_CRASH), Click(DID_OK)});
  CarryOut(program, SendFiles(program, kContainerWindow));
  ui.QueueDialog(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                             Type(IDC_FILES_FILE, "reqfile.txt"), Click(IDC_FILES_ACCEPT_FILE),
                             Click(IDC_FILES_CRASH), Click(DID_OK)});
  CarryOut(program, RequestFiles(program, kContainerWindow, false));
  EXPECT_TRUE(ui.boxes.empty());

  // A packet of 250/9 re-addressed to the peer's zone-1 address, and an
  // ArcMail bundle nothing sends, un-orphaned for the peer at Crash.
  const std::string packet = test::TestData("packets/wwiv-0e7c5b69.pkt");
  const std::string bundle = test::TestData("packets/wwiv-00000001.we0");
  Put("00FA0009.out", packet);
  Put("0000FFFF.we0", bundle);  // 250-250, 7-8: for 250/8
  Scan();
  ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, "1:102/401"), Click(DID_OK)});
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_YES);
  Run(IDM_READDRESS, Entry("00FA0009.out"));
  ui.QueueDialog(DLG_FLAVOR, {Click(IDC_FLAVOR_CRASH), Click(DID_OK)});
  Run(IDM_UNORPHAN, Entry("0000FFFF.we0"));
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_NODE_NOT_FOUND_KEEP});
  ASSERT_EQ(dir.List("out"), (std::vector<std::string>{"0000FFFF.we0", "00FA0008.REQ",
                                                       "00FA0008.clo", "00FA0008.cut"}));
  ASSERT_EQ(dir.List("out.001"), std::vector<std::string>{"00660191.out"});
  ASSERT_NE(FindEntry(program.outboundList, 2, 250, 8, TYPE_ATTACH_LIST), nullptr);

  // A call while the peer is not listening fails: our daemon counts it in
  // the peer's connect counters, which the list shows.
  Daemon peer, ours;
  ASSERT_TRUE(ours.Start({binkd, "-p", dir.Path("ours.cfg")}, dir.Path("ours.out")));
  EXPECT_EQ(ours.Wait(kSessionDeadline), 0) << dir.Read("ours.out") << Log("ours");
  RescanOutbound(program);
  EXPECT_EQ(CountersShown(), "00fa0008.try (0 good, 1 bad) Connection refused") << Log("ours");

  // The peer listens; our daemon polls it once and quits.
  ASSERT_TRUE(peer.Start({binkd, "-s", dir.Path("peer.cfg")}, dir.Path("peer.out")));
  auto end = std::chrono::steady_clock::now() + kListenDeadline;
  while (!Listening(peerPort) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(Listening(peerPort)) << dir.Read("peer.out") << Log("peer");
  ASSERT_TRUE(ours.Start({binkd, "-p", dir.Path("ours.cfg")}, dir.Path("ours.out")));
  EXPECT_EQ(ours.Wait(kSessionDeadline), 0) << dir.Read("ours.out") << Log("ours");
  ours.Stop();
  peer.Stop();

  // The peer got the three files byte for byte.
  EXPECT_EQ(dir.Read("peer/in/kill.txt"), "kill me after sending") << Log("ours");
  EXPECT_EQ(dir.Read("peer/in/trunc.txt"), std::string(3000, 't'));
  EXPECT_EQ(dir.Read("peer/in/Plain.Txt"), "keep me as I am");
  // The mailer did with them what the prefixes said.
  EXPECT_FALSE(dir.Exists("send/kill.txt"));
  ASSERT_TRUE(dir.Exists("send/trunc.txt"));
  EXPECT_EQ(dir.Read("send/trunc.txt"), "");
  EXPECT_EQ(dir.Read("send/Plain.Txt"), "keep me as I am");
  // The requested file arrived.
  EXPECT_EQ(dir.Read("ours/in/REQFILE.TXT"), std::string("requested\0bytes\r\n", 17))
      << Log("peer");
  // The re-addressed packet went to the peer's zone-1 address with a
  // header that names it; its messages are as they were.
  std::vector<std::string> packets;
  for (const std::string& name : dir.List("peer/in"))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".pkt") packets.push_back(name);
  ASSERT_EQ(packets.size(), 1u) << Log("peer");
  const std::string got = dir.Read("peer/in/" + packets[0]);
  ASSERT_EQ(got.size(), packet.size());
  auto word = [&](size_t at) { return uint16_t(uint8_t(got[at]) | (uint8_t(got[at + 1]) << 8)); };
  EXPECT_EQ(word(2), 401);   // destination node
  EXPECT_EQ(word(22), 102);  // destination net
  EXPECT_EQ(word(36), 1);    // destination zone, and its type-2+ copy
  EXPECT_EQ(word(48), 1);
  EXPECT_EQ(got.substr(0, 2), packet.substr(0, 2));  // origin node
  EXPECT_EQ(got.substr(26, 8), packet.substr(26, 8));  // password
  EXPECT_EQ(got.substr(58), packet.substr(58));
  // The bundle arrived once; the mailer truncated it, as the "#" said.
  EXPECT_EQ(dir.Read("peer/in/0000FFFF.we0"), bundle);
  ASSERT_TRUE(Has("0000FFFF.we0"));
  EXPECT_EQ(Get("0000FFFF.we0"), "");

  // Nothing is left for the peer but the truncated bundle, which is no
  // orphan and is not sent again, and the connect counters, which say the
  // call went well (1 good, the bad ones counted from 0 again: binkd
  // writes both counts little-endian).
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"0000FFFF.we0", "00fa0008.try"}));
  // The zone-1 address got its packet in that session: its outbound is empty.
  EXPECT_TRUE(dir.List("out.001").empty()) << Log("ours");
  RescanOutbound(program);
  EXPECT_EQ(CountersShown(), "00fa0008.try (1 good, 0 bad) CONNECT/BND");
  ui.boxes.clear();
  ui.ExpectBox(MSG_TRUNCATED_NOT_ORPHAN);
  Run(IDM_UNORPHAN, Entry("0000FFFF.we0"));
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_TRUNCATED_NOT_ORPHAN});
  Daemon again;
  ASSERT_TRUE(again.Start({binkd, "-p", dir.Path("ours.cfg")}, dir.Path("again.out")));
  EXPECT_EQ(again.Wait(kSessionDeadline), 0) << dir.Read("again.out") << Log("ours");
  size_t bundles = 0;
  for (const std::string& name : dir.List("peer/in")) bundles += name.rfind("0000FFFF", 0) == 0;
  EXPECT_EQ(bundles, 1u);
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"0000FFFF.we0", "00fa0008.try"}));
}

// The same from the command line alone: a poll, files sent and one
// requested for the peer, one session, and the queue is empty.
TEST_F(BinkdTest, AScriptQueuesForARealMailerAndTheQueueEmptiesInOneSession) {
  if (binkd_.empty()) GTEST_SKIP() << "binkd is not installed (Debian package binkd)";
  Configure("");
  dir.Write("peer/pub/REQFILE.TXT", "requested\r\n");
  dir.Write("send/kill.txt", "kill me after sending");
  dir.Write("send/Plain.Txt", "keep me as I am");

  Ran ran = Vornak({"poll", "250/8", "--flavor", "crash"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "done 2:250/8\n");
  ran = Vornak({"send", "250/8", "--flavor", "crash", "--file", "send/Plain.Txt", "^send/kill.txt"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "done 2:250/8\n");
  ran = Vornak({"request", "250/8", "reqfile.txt"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "done 2:250/8\n");
  EXPECT_EQ(dir.List("out"),
            (std::vector<std::string>{"00FA0008.REQ", "00FA0008.clo", "00FA0008.cut", "00FA0008.out"}));

  Daemon peer, ours;
  ASSERT_TRUE(StartPeer(&peer)) << dir.Read("peer.out") << Log("peer");
  ASSERT_TRUE(ours.Start({binkd_, "-p", dir.Path("ours.cfg")}, dir.Path("ours.out")));
  EXPECT_EQ(ours.Wait(kSessionDeadline), 0) << dir.Read("ours.out") << Log("ours");
  peer.Stop();

  EXPECT_EQ(dir.Read("peer/in/Plain.Txt"), "keep me as I am") << Log("ours");
  EXPECT_EQ(dir.Read("peer/in/kill.txt"), "kill me after sending");
  EXPECT_FALSE(dir.Exists("send/kill.txt"));
  EXPECT_EQ(dir.Read("ours/in/REQFILE.TXT"), "requested\r\n") << Log("peer");
  ran = Vornak({"list", "--json"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "") << "the queue is not empty";
  ran = Vornak({"list", "--summary", "--json"});
  EXPECT_EQ(ran.out, "");
}

// A script that queues file after file while the mailer keeps calling the
// peer: each send takes the node's flag, or finds it busy (the mailer is in
// a session, sending the list) and is tried again; no line is lost.
TEST_F(BinkdTest, ALoopOfSendsBesideARunningSessionLosesNoLine) {
  if (binkd_.empty()) GTEST_SKIP() << "binkd is not installed (Debian package binkd)";
  Configure("rescan-delay 1\ncall-delay 1\n");
  constexpr int kFiles = 24;
  for (int i = 0; i < kFiles; ++i)
    dir.Write("send/f" + std::to_string(i) + ".bin", std::string(1024 * 1024, char('a' + i)));

  Daemon peer, ours;
  ASSERT_TRUE(StartPeer(&peer)) << dir.Read("peer.out") << Log("peer");
  ASSERT_TRUE(ours.Start({binkd_, "-c", dir.Path("ours.cfg")}, dir.Path("ours.out")));
  int busy = 0;
  for (int i = 0; i < kFiles; ++i) {
    const auto end = std::chrono::steady_clock::now() + kSessionDeadline;
    Ran ran;
    for (;;) {
      ran = Vornak({"send", "250/8", "--flavor", "crash", "--file", "send/f" + std::to_string(i) + ".bin"});
      if (ran.code != 3 || std::chrono::steady_clock::now() > end) break;
      ++busy;  // the mailer holds the node: try again, as a script does
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(ran.code, 0) << ran.out << ran.err;
    EXPECT_EQ(ran.out, "done 2:250/8\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  // Every file arrives, whole; the queue empties.
  const auto end = std::chrono::steady_clock::now() + kSessionDeadline;
  auto arrived = [&] {
    for (int i = 0; i < kFiles; ++i)
      if (dir.Read("peer/in/f" + std::to_string(i) + ".bin").size() != 1024 * 1024) return false;
    return !dir.Exists("out/00FA0008.clo");
  };
  while (!arrived() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ours.Stop();
  peer.Stop();
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(dir.Read("peer/in/f" + std::to_string(i) + ".bin"),
              std::string(1024 * 1024, char('a' + i)))
        << i << "\n" << Log("ours");
  const Ran listed = Vornak({"list", "--json"});
  EXPECT_EQ(listed.out, "") << "the queue is not empty";
  RecordProperty("sends_found_busy", busy);
}

// Two networks beside one mailer: our binkd has the domains fidonet and
// fsxnet, as Vornak reads them from its configuration (vornak
// --import-binkd), and a peer in each.  Vornak queues a file for each
// peer, typed once without a domain (its zone decides) and once with one,
// then one call of our binkd sends each network's queue to its own peer.
// A poll alone for the fsxnet peer then makes our binkd call that peer,
// from our fsxnet address, and no other.
TEST_F(BinkdTest, EachNetworksQueueGoesToItsOwnPeer) {
  const std::string binkd = FindBinkd();
  if (binkd.empty()) GTEST_SKIP() << "binkd is not installed (Debian package binkd)";
  int ours = 0, fido = 0, fsx = 0, spare = 0;
  ASSERT_TRUE(FreePorts(&ours, &fido));
  // A third port, none of the two.
  do {
    ASSERT_TRUE(FreePorts(&fsx, &spare));
  } while (fsx == ours || fsx == fido);
  std::random_device random;
  password_ = "t" + std::to_string(random()) + std::to_string(random());
  for (const char* d : {"ours/in", "fido/out", "fido/in", "fsx/out", "fsx/in", "fsxnet"})
    dir.MakeDir(d);
  dir.Write("send/for-fido.txt", "fidonet's file");
  dir.Write("send/for-fsx.txt", "fsxnet's file");
  auto config = [&](const std::string& name, int port, const std::string& domains,
                    const std::string& address, const std::string& nodes) {
    const std::string home = dir.Path(name);
    return domains + "address " + address + "\n" + "sysname \"" + name +
           "\"\nsysop \"test\"\nlocation \"loopback\"\nnodeinfo 115200,TCP,BINKP\n" +
           "iport " + std::to_string(port) + "\nbindaddr 127.0.0.1\n" + "inbound " + home +
           "/in\ninbound-nonsecure " + home + "/in\n" + "log " + home + "/binkd.log\n" +
           "loglevel 4\nconlog 0\npid-file " + home + "/binkd.pid\nmaxclients 1\n" + nodes;
  };
  const std::string node = " 127.0.0.1:";
  dir.Write("ours.cfg",
            config("ours", ours,
                   "domain fidonet " + Out() + " 2\ndomain fsxnet " + dir.Path("fsxnet") + " 21\n",
                   "2:250/7@fidonet 21:1/7@fsxnet",
                   "node 2:250/8@fidonet" + node + std::to_string(fido) + " " + password_ + "\n" +
                       "node 21:1/100@fsxnet" + node + std::to_string(fsx) + " " + password_ + "\n"));
  dir.Write("fido.cfg", config("fido", fido, "domain fidonet " + dir.Path("fido/out") + " 2\n",
                               "2:250/8@fidonet",
                               "node 2:250/7@fidonet" + node + std::to_string(ours) + " " +
                                   password_ + "\n"));
  dir.Write("fsx.cfg", config("fsx", fsx, "domain fsxnet " + dir.Path("fsx/out") + " 21\n",
                              "21:1/100@fsxnet",
                              "node 21:1/7@fsxnet" + node + std::to_string(ours) + " " +
                                  password_ + "\n"));

  // The networks from binkd's configuration, as "vornak --import-binkd"
  // writes them, then the program as it starts on them.
  ASSERT_TRUE(SaveSettings(program));
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  ASSERT_EQ(RunImportBinkdCommand(dir.Path("ours.cfg"), fs, profile, out, err), IMPORT_EXIT_OK);
  fclose(out);
  fclose(err);
  ASSERT_TRUE(LoadConfig(profile, &program.config));
  LoadNetworkSettings(program);
  ASSERT_EQ(program.Networks().size(), 2u);
  Scan();

  ui.QueueDialog(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                             Type(IDC_FILES_FILE, "send/for-fido.txt"), Click(IDC_FILES_ACCEPT_FILE),
                             Click(DID_OK)});
  CarryOut(program, SendFiles(program, kContainerWindow));
  ui.QueueDialog(DLG_FILES, {Type(IDC_FILES_NODE, "1/100@fsxnet"), Click(IDC_FILES_ACCEPT_NODE),
                             Type(IDC_FILES_FILE, "send/for-fsx.txt"), Click(IDC_FILES_ACCEPT_FILE),
                             Click(DID_OK)});
  CarryOut(program, SendFiles(program, kContainerWindow));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0008.flo"});
  EXPECT_EQ(dir.List("fsxnet"), std::vector<std::string>{"00010064.flo"});

  Daemon fidoPeer, fsxPeer, us;
  ASSERT_TRUE(fidoPeer.Start({binkd, "-s", dir.Path("fido.cfg")}, dir.Path("fido.out")));
  ASSERT_TRUE(fsxPeer.Start({binkd, "-s", dir.Path("fsx.cfg")}, dir.Path("fsx.out")));
  auto end = std::chrono::steady_clock::now() + kListenDeadline;
  while ((!Listening(fido) || !Listening(fsx)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(Listening(fido) && Listening(fsx)) << dir.Read("fido.out") << dir.Read("fsx.out");
  ASSERT_TRUE(us.Start({binkd, "-p", dir.Path("ours.cfg")}, dir.Path("ours.out")));
  EXPECT_EQ(us.Wait(kSessionDeadline), 0) << dir.Read("ours.out") << Log("ours");

  // Each peer got its own network's file, and only that.
  EXPECT_EQ(dir.Read("fido/in/for-fido.txt"), "fidonet's file") << Log("ours");
  EXPECT_FALSE(dir.Exists("fido/in/for-fsx.txt"));
  EXPECT_EQ(dir.Read("fsx/in/for-fsx.txt"), "fsxnet's file") << Log("ours");
  EXPECT_FALSE(dir.Exists("fsx/in/for-fido.txt"));
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{});
  EXPECT_EQ(dir.List("fsxnet"), std::vector<std::string>{});

  // A poll of the fsxnet peer typed in zone 21, with the fidonet outbound
  // shown: our binkd calls that peer once more, as our fsxnet address.
  ui.QueueDialog(DLG_POLL, {Type(IDC_POLL_NODE, "21:1/100"), Click(IDC_POLL_CRASH), Click(DID_OK)});
  CarryOut(program, RunPollDialog(program, kClientWindow));
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_EQ(dir.List("fsxnet"), std::vector<std::string>{"00010064.cut"});
  const auto sessions = [&](const std::string& peer) {
    size_t n = 0;
    const std::string log = Log(peer);
    for (size_t at = log.find("done (from "); at != std::string::npos;
         at = log.find("done (from ", at + 1))
      ++n;
    return n;
  };
  const size_t fidoSessions = sessions("fido");
  ASSERT_TRUE(us.Start({binkd, "-p", dir.Path("ours.cfg")}, dir.Path("ours.out")));
  EXPECT_EQ(us.Wait(kSessionDeadline), 0) << dir.Read("ours.out") << Log("ours");
  us.Stop();
  fidoPeer.Stop();
  fsxPeer.Stop();
  EXPECT_NE(Log("fsx").find("done (from 21:1/7@fsxnet, OK"), std::string::npos) << Log("fsx");
  EXPECT_EQ(sessions("fsx"), 2u) << Log("fsx");
  EXPECT_EQ(sessions("fido"), fidoSessions) << Log("fido");
  EXPECT_EQ(dir.List("fsxnet"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vnk
