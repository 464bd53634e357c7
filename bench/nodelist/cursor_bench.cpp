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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "btree/bulk_build.h"
#include "core/net_address.h"
#include "nodelist/node_record.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/session.h"
#include "platform/file_system.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNodes = 288000;
constexpr int kCursors = 20000;
constexpr int kRounds = 5;

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "bench_nodelist_cursor: %s\n", what);
  std::exit(1);
}

uint64_t KeyOf(const vnk::NetAddress& a) {
  return (uint64_t(a.zone) << 32) | (uint64_t(a.net) << 16) | a.node;
}

void WriteFile(const std::string& path, const void* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), std::streamsize(size));
  if (!out) Die("writing the nodelist failed");
}

// The nodelist of `nodes` in `dir`; returns each address's record offset.
std::unordered_map<uint64_t, int32_t> BuildNodelist(const std::string& dir,
                                                    const std::vector<vnk::NetAddress>& nodes) {
  static const char* const first[] = {"John", "Mary", "Pat", "Lee", "Kim", "Ann", "Bob", "Al"};
  static const char* const last[] = {"Smith", "Jones", "Miller", "Brown", "Davis", "Wilson",
                                     "Moore", "Taylor", "Clark",  "Young"};
  std::unordered_map<uint64_t, int32_t> offsets;
  std::string dat;
  struct Sysop {
    std::string key;
    int32_t ref;
  };
  std::vector<Sysop> sysops;
  for (size_t i = 0; i < nodes.size(); ++i) {
    vnk::NodeRecord r;
    r.zone = nodes[i].zone;
    r.net = nodes[i].net;
    r.node = nodes[i].node;
    std::snprintf(r.sysopName, sizeof r.sysopName, "%s %s", first[i % 8], last[(i / 8) % 10]);
    std::snprintf(r.systemName, sizeof r.systemName, "Board %zu", i);
    std::snprintf(r.phone, sizeof r.phone, "1-555-%04zu", i % 10000);
    std::snprintf(r.location, sizeof r.location, "Town %zu", i % 500);
    r.baudRate = 9600;
    uint8_t bytes[vnk::DAT_RECORD_MAX_SIZE];
    uint16_t length = 0;
    vnk::BuildDatRecord(r, bytes, &length);
    const int32_t offset = int32_t(dat.size());
    offsets[KeyOf(nodes[i])] = offset;
    dat.append(reinterpret_cast<const char*>(bytes), length);
    sysops.push_back({vnk::MakeSysopKey(r.sysopName), offset});
  }
  WriteFile(dir + "/NODEX.DAT", dat.data(), dat.size());

  std::vector<vnk::AddressKey> keys;
  std::vector<std::pair<uint64_t, int32_t>> order;
  for (const vnk::NetAddress& a : nodes) order.emplace_back(KeyOf(a), offsets[KeyOf(a)]);
  std::sort(order.begin(), order.end());
  for (const auto& [key, ref] : order)
    keys.push_back(vnk::MakeAddressKey(uint16_t(key >> 32), uint16_t(key >> 16), uint16_t(key)));
  std::vector<vnk::IndexBulkEntry> entries;
  for (size_t i = 0; i < keys.size(); ++i)
    entries.push_back({keys[i].data(), int16_t(keys[i].size()), order[i].second});
  std::vector<uint8_t> image;
  if (vnk::IndexBulkBuild(entries.data(), entries.size(), 512, vnk::AddressKeyCompare, &image) !=
      vnk::INDEX_BULK_OK)
    Die("building NODEX.NDX failed");
  WriteFile(dir + "/NODEX.NDX", image.data(), image.size());

  std::sort(sysops.begin(), sysops.end(), [](const Sysop& a, const Sysop& b) {
    const int c = vnk::SysopKeyOrder(reinterpret_cast<const uint8_t*>(a.key.data()), int16_t(a.key.size()),
                                     reinterpret_cast<const uint8_t*>(b.key.data()), int16_t(b.key.size()));
    return c != 0 ? c < 0 : a.ref < b.ref;
  });
  entries.clear();
  for (const Sysop& s : sysops)
    entries.push_back({reinterpret_cast<const uint8_t*>(s.key.data()), int16_t(s.key.size()), s.ref});
  if (vnk::IndexBulkBuild(entries.data(), entries.size(), 512, vnk::SysopKeyOrder, &image) !=
      vnk::INDEX_BULK_OK)
    Die("building SYSOP.NDX failed");
  WriteFile(dir + "/SYSOP.NDX", image.data(), image.size());

  // Compiled an hour ago, as a nodelist in use is.
  const auto compiled = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : {"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"})
    std::filesystem::last_write_time(dir + "/" + name, compiled);
  return offsets;
}

double UsPer(Clock::time_point since, int count) {
  return std::chrono::duration<double, std::micro>(Clock::now() - since).count() / count;
}

}  // namespace

int main() {
  const std::string dir = "/tmp/vnk-nodelist-cursor-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::mt19937 rng(2026);

  // 288,000 unique addresses in 6 zones, nets of up to 400 nodes.
  std::vector<vnk::NetAddress> nodes;
  {
    std::unordered_map<uint64_t, bool> seen;
    while (nodes.size() < size_t(kNodes)) {
      const vnk::NetAddress a{uint16_t(1 + rng() % 6), uint16_t(100 + rng() % 2000),
                              uint16_t(rng() % 400), 0};
      if (seen.emplace(KeyOf(a), true).second) nodes.push_back(a);
    }
  }
  std::shuffle(nodes.begin(), nodes.end(), rng);
  const std::unordered_map<uint64_t, int32_t> offsets = BuildNodelist(dir, nodes);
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
