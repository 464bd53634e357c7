// A nodelist cursor through the session, per cursor: open it on one address
// (which reads its first record from NODEX.DAT) and close it again, on a
// nodelist of 288,000 nodes, the session's indexes read already (the steady
// state of the nodelist editor and the address checks).
//
// Builds the nodelist in a temporary directory: NODEX.DAT with a record per
// node, NODEX.NDX and SYSOP.NDX laid out whole as a compiler lays them out
// (IndexBulkBuild, 512-byte blocks).  Then opens and closes 20,000 cursors
// on listed addresses in random order, five rounds, the best counting.  The
// floor in the same run: the record's offset from a hash map and the
// record read with one pread from a file kept open, and decoded.
//
// Ends with
//   BENCH nodelist_cursor_floor_288k <us> us ratio=1.00 target=none
//   BENCH nodelist_cursor_288k <us> us ratio=<us / 5> target=1.0   (at most 5 us)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/net_address.h"
#include "nodelist/node_record.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/session.h"
#include "nodelist_files.h"
#include "platform/file_system.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNodes = 288000;
constexpr int kCursors = 20000;
constexpr int kRounds = 5;

using bench_nodelist::Die;
using bench_nodelist::KeyOf;

double UsPer(Clock::time_point since, int count) {
  return std::chrono::duration<double, std::micro>(Clock::now() - since).count() / count;
}

}  // namespace

int main() {
  const std::string dir = "/tmp/vnk-nodelist-cursor-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::mt19937 rng(2026);

  // 288,000 unique addresses in 6 zones, nets of up to 400 nodes.
  const std::vector<vnk::NetAddress> nodes = bench_nodelist::RandomAddresses(rng, kNodes, 6, 2000);
  static const char* const first[] = {"John", "Mary", "Pat", "Lee", "Kim", "Ann", "Bob", "Al"};
  static const char* const last[] = {"Smith", "Jones", "Miller", "Brown", "Davis", "Wilson",
                                     "Moore", "Taylor", "Clark",  "Young"};
  const std::unordered_map<uint64_t, int32_t> offsets =
      bench_nodelist::BuildNodelist(dir, nodes, [](size_t i) {
        return std::string(first[i % 8]) + " " + last[(i / 8) % 10];
      });
  std::vector<vnk::NetAddress> probes;
  for (int i = 0; i < kCursors; ++i) probes.push_back(nodes[rng() % nodes.size()]);

  // The floor: the offset from a map, one pread of the record, decoded.
  const int dat = ::open((dir + "/NODEX.DAT").c_str(), O_RDONLY);
  if (dat < 0) Die("opening NODEX.DAT failed");
  auto floorRound = [&] {
    const auto start = Clock::now();
    for (const vnk::NetAddress& a : probes) {
      const int32_t offset = offsets.at(KeyOf(a));
      uint8_t bytes[vnk::DAT_RECORD_READ_MAX];
      const ssize_t got = ::pread(dat, bytes, sizeof bytes, offset);
      vnk::NodeRecord r;
      if (got <= 0 || !vnk::DecodeDatRecord(bytes, size_t(got), &r) || r.node != a.node)
        Die("the floor read a wrong record");
    }
    return UsPer(start, kCursors);
  };

  vnk::PosixFileSystem fs;
  vnk::NodelistSession session(fs);
  if (!session.FindNodeAddress(dir, nodes.front()).listed()) Die("the session found no node");
  auto cursorRound = [&] {
    const auto start = Clock::now();
    for (const vnk::NetAddress& a : probes) {
      const vnk::AddressKey key = vnk::MakeAddressKey(a.zone, a.net, a.node);
      vnk::NodeRecord r;
      std::unique_ptr<vnk::NodelistCursor> cursor;
      const vnk::NodelistResult opened =
          session.OpenAddressCursor(dir, key.data(), vnk::ADDRESS_KEY_LENGTH, &r, &cursor);
      if (!opened.listed() || r.node != a.node || r.datOffset != offsets.at(KeyOf(a)))
        Die("a cursor read a wrong record");
      session.CloseNodeCursor(std::move(cursor));
    }
    return UsPer(start, kCursors);
  };

  double floor = 1e300, cursor = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    floor = std::min(floor, floorRound());
    cursor = std::min(cursor, cursorRound());
  }
  ::close(dat);
  std::filesystem::remove_all(dir);
  std::printf("BENCH nodelist_cursor_floor_288k %.2f us ratio=1.00 target=none\n", floor);
  std::printf("BENCH nodelist_cursor_288k %.2f us ratio=%.2f target=1.0\n", cursor, cursor / 5.0);
  return 0;
}
