// The address check of a typed address through the nodelist session, per
// call: parse the text, fill in the own zone, look the node up in NODEX.NDX
// (what CheckOperatorAddress does before it would show anything), on a
// nodelist of 30,000 nodes in 4 zones.
//
// Builds the nodelist in a temporary directory (NODEX.DAT, NODEX.NDX and
// SYSOP.NDX as a compiler writes them, through the engine), then checks
// 30,000 typed texts in random order, three quarters listed, a quarter not
// ("2:250/7", "250/7" for the own zone, "2:250/7.1" for a point), ten times
// over.  The reference in the same run: the same parse and zone filling and
// a std::unordered_map lookup of the same keys.  The two run in turn, nine
// times each, and the best run of each counts.
//
// Besides: the first check of a new session (which reads the index), and a
// check that looks at the files every time (recheckAfter 0: finding the
// index in the directory and asking for its time), for the record.
//
// Ends with
//   BENCH nodelist_check_first_call <us> us ratio=<to the map> target=none
//   BENCH nodelist_check_recheck_every_call <ns> ns ratio=<to the map> target=none
//   BENCH nodelist_check_map <ns> ns ratio=1.00 target=none
//   BENCH nodelist_check <ns> ns ratio=<to the map> target=5.0
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "btree/btree.h"
#include "btree/format.h"
#include "core/address.h"
#include "nodelist/node_record.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/session.h"
#include "platform/file_system.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint16_t kOwnZone = 2;
constexpr int kNodes = 30000;
constexpr int kPasses = 10;
constexpr int kRounds = 9;

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "bench_nodelist: %s\n", what);
  std::exit(1);
}

uint64_t KeyOf(const vnk::NetAddress& a) {
  return (uint64_t(a.zone) << 32) | (uint64_t(a.net) << 16) | a.node;
}

void WriteEmptyIndex(const std::string& path) {
  std::string block(512, '\0');
  vnk::btree::ControlFields c;
  c.blockSize = 512;
  vnk::btree::EncodeControl(c, reinterpret_cast<uint8_t*>(block.data()));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << block;
}

// The nodelist: `nodes` unique addresses, each with a record in NODEX.DAT
// and its keys; returns each address's record offset.
std::unordered_map<uint64_t, int32_t> BuildNodelist(const std::string& dir,
                                                    const std::vector<vnk::NetAddress>& nodes) {
  static const char* const names[] = {"John Smith", "Mary Jones", "Pat Miller", "Lee Brown",
                                      "Kim Davis",  "Ann Wilson", "Bob Moore",  "Al Taylor"};
  std::unordered_map<uint64_t, int32_t> offsets;
  std::string dat;
  for (size_t i = 0; i < nodes.size(); ++i) {
    vnk::NodeRecord r;
    r.zone = nodes[i].zone;
    r.net = nodes[i].net;
    r.node = nodes[i].node;
    std::snprintf(r.sysopName, sizeof r.sysopName, "%s", names[i % 8]);
    std::snprintf(r.systemName, sizeof r.systemName, "Board %zu", i);
    std::snprintf(r.phone, sizeof r.phone, "1-555-%04zu", i % 10000);
    std::snprintf(r.location, sizeof r.location, "Town %zu", i % 500);
    r.baudRate = 9600;
    uint8_t bytes[vnk::DAT_RECORD_MAX_SIZE];
    uint16_t length = 0;
    vnk::BuildDatRecord(r, bytes, &length);
    offsets[KeyOf(nodes[i])] = int32_t(dat.size());
    dat.append(reinterpret_cast<const char*>(bytes), length);
  }
  std::ofstream(dir + "/NODEX.DAT", std::ios::binary | std::ios::trunc) << dat;
  WriteEmptyIndex(dir + "/NODEX.NDX");
  WriteEmptyIndex(dir + "/SYSOP.NDX");
  vnk::IndexEngine engine;
  if (engine.IndexInit(64, 0) != 1) Die("IndexInit failed");
  vnk::IndexHandle* address = engine.IndexOpen((dir + "/NODEX.NDX").c_str(), vnk::AddressKeyCompare);
  vnk::IndexHandle* sysop = engine.IndexOpen((dir + "/SYSOP.NDX").c_str(), vnk::SysopKeyCompare);
  if (address == nullptr || sysop == nullptr) Die("IndexOpen failed");
  for (size_t i = 0; i < nodes.size(); ++i) {
    const vnk::AddressKey key = vnk::MakeAddressKey(nodes[i].zone, nodes[i].net, nodes[i].node);
    const int32_t ref = offsets[KeyOf(nodes[i])];
    if (engine.IndexInsert(address, key.data(), int16_t(key.size()), ref, 0) != 1) Die("insert failed");
    const std::string name = vnk::MakeSysopKey(names[i % 8]);
    if (engine.IndexInsert(sysop, name.data(), int16_t(name.size()), ref, 1) != 1) Die("insert failed");
  }
  if (engine.IndexClose(sysop) != 1 || engine.IndexClose(address) != 1 || engine.IndexTerminate() != 1)
    Die("closing the new indexes failed");
  // Compiled an hour ago, as a nodelist in use is.
  const auto compiled = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : {"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"})
    std::filesystem::last_write_time(dir + "/" + name, compiled);
  return offsets;
}

// The typed form of an address: with its zone, without (the own zone), or
// as a point of it.
std::string Typed(const vnk::NetAddress& a, unsigned form) {
  char text[40];
  if (form == 1 && a.zone == kOwnZone)
    std::snprintf(text, sizeof text, "%u/%u", a.net, a.node);
  else if (form == 2)
    std::snprintf(text, sizeof text, "%u:%u/%u.%u", a.zone, a.net, a.node, 1 + form);
  else
    std::snprintf(text, sizeof text, "%u:%u/%u", a.zone, a.net, a.node);
  return text;
}

struct Check {
  std::string text;
  bool listed;
  int32_t reference;
};

// Runs `check` over every text kPasses times, in nanoseconds per call.
// `check` gives the reference found or -1.
template <class F>
double NsPerCall(const std::vector<Check>& checks, F check) {
  const auto start = Clock::now();
  for (int pass = 0; pass < kPasses; ++pass) {
    for (const Check& c : checks) {
      const int32_t found = check(c.text);
      if ((found >= 0) != c.listed || (c.listed && found != c.reference)) Die("a wrong answer");
    }
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  return ns / double(checks.size() * kPasses);
}

}  // namespace

int main() {
  const std::string dir = "/tmp/vnk-nodelist-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::mt19937 rng(2024);

  // 30,000 unique addresses in 4 zones, nets of up to 300 nodes.
  std::vector<vnk::NetAddress> nodes;
  {
    std::unordered_map<uint64_t, bool> seen;
    while (nodes.size() < size_t(kNodes)) {
      const vnk::NetAddress a{uint16_t(1 + rng() % 4), uint16_t(100 + rng() % 400),
                              uint16_t(rng() % 300), 0};
      if (seen.emplace(KeyOf(a), true).second) nodes.push_back(a);
    }
  }
  std::shuffle(nodes.begin(), nodes.end(), rng);
  const std::vector<vnk::NetAddress> listed(nodes.begin(), nodes.begin() + kNodes);
  const std::unordered_map<uint64_t, int32_t> offsets = BuildNodelist(dir, listed);

  // The typed texts: three quarters listed, a quarter not.
  std::vector<Check> checks;
  for (int i = 0; i < kNodes; ++i) {
    vnk::NetAddress a = listed[size_t(rng() % listed.size())];
    if (i % 4 == 3) a.node = uint16_t(300 + rng() % 200);  // beyond every net's last node
    const auto it = offsets.find(KeyOf(a));
    checks.push_back({Typed(a, rng() % 3), it != offsets.end(), it != offsets.end() ? it->second : -1});
  }

  // The reference: parse, own zone, hash map.
  auto mapCheck = [&](const std::string& text) {
    vnk::NetAddress a;
    if (!vnk::ParseAddress(text, &a)) Die("a text did not parse");
    if (a.zone == 0) a.zone = kOwnZone;
    const auto it = offsets.find(KeyOf(a));
    return it != offsets.end() ? it->second : -1;
  };

  vnk::PosixFileSystem fs;
  auto sessionCheck = [&](vnk::NodelistSession& session) {
    return [&session, &dir](const std::string& text) {
      vnk::NetAddress a;
      if (!vnk::ParseAddress(text, &a)) Die("a text did not parse");
      if (a.zone == 0) a.zone = kOwnZone;
      const vnk::NodelistResult r = session.FindNodeAddress(dir, a);
      if (r.problem()) Die("the nodelist failed");
      return r.listed() ? r.reference : -1;
    };
  };

  double firstUs = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    vnk::NodelistSession fresh(fs);
    const auto start = Clock::now();
    if (sessionCheck(fresh)(checks.front().text) != checks.front().reference) Die("a wrong answer");
    firstUs = std::min(firstUs, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }

  double recheck = 1e300;
  {
    vnk::NodelistSessionOptions options;
    options.recheckAfter = std::chrono::milliseconds(0);
    vnk::NodelistSession session(fs, options);
    const std::vector<Check> some(checks.begin(), checks.begin() + 3000);
    for (int round = 0; round < kRounds; ++round)
      recheck = std::min(recheck, NsPerCall(some, sessionCheck(session)));
  }

  // The session and the map in turn, so that both see the same load.
  double map = 1e300, steady = 1e300;
  {
    vnk::NodelistSession session(fs);
    for (int round = 0; round < kRounds; ++round) {
      map = std::min(map, NsPerCall(checks, mapCheck));
      steady = std::min(steady, NsPerCall(checks, sessionCheck(session)));
    }
  }

  std::filesystem::remove_all(dir);
  std::printf("BENCH nodelist_check_first_call %.1f us ratio=%.0f target=none\n", firstUs,
              firstUs * 1000 / map);
  std::printf("BENCH nodelist_check_recheck_every_call %.0f ns ratio=%.1f target=none\n", recheck,
              recheck / map);
  std::printf("BENCH nodelist_check_map %.0f ns ratio=1.00 target=none\n", map);
  std::printf("BENCH nodelist_check %.0f ns ratio=%.2f target=5.0\n", steady, steady / map);
  return 0;
}
