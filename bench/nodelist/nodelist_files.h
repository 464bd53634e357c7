// What the nodelist benchmarks share: a nodelist of many nodes laid out in
// a directory as a compiler lays it out (NODEX.DAT with a record per node,
// NODEX.NDX and SYSOP.NDX built whole by IndexBulkBuild, 512-byte blocks,
// compiled an hour ago), and the addresses to put in it.
#ifndef VNK_BENCH_NODELIST_NODELIST_FILES_H_
#define VNK_BENCH_NODELIST_NODELIST_FILES_H_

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

#include "btree/bulk_build.h"
#include "core/net_address.h"
#include "nodelist/node_record.h"
#include "nodelist/nodelist_keys.h"

namespace bench_nodelist {

[[noreturn]] inline void Die(const char* what) {
  std::fprintf(stderr, "nodelist bench: %s\n", what);
  std::exit(1);
}

inline uint64_t KeyOf(const vnk::NetAddress& a) {
  return (uint64_t(a.zone) << 32) | (uint64_t(a.net) << 16) | a.node;
}

inline void WriteFile(const std::string& path, const void* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), std::streamsize(size));
  if (!out) Die("writing the nodelist failed");
}

// `count` unique addresses in `zones` zones, nets 100.. of nodes 1 to 400,
// in random order.
inline std::vector<vnk::NetAddress> RandomAddresses(std::mt19937& rng, size_t count, unsigned zones,
                                                    unsigned nets) {
  std::vector<vnk::NetAddress> nodes;
  std::unordered_map<uint64_t, bool> seen;
  while (nodes.size() < count) {
    const vnk::NetAddress a{uint16_t(1 + rng() % zones), uint16_t(100 + rng() % nets),
                            uint16_t(1 + rng() % 400), 0};
    if (seen.emplace(KeyOf(a), true).second) nodes.push_back(a);
  }
  std::shuffle(nodes.begin(), nodes.end(), rng);
  return nodes;
}

// The record of node `i` at `a`, its sysop named by `sysop`.
inline vnk::NodeRecord BenchRecord(const vnk::NetAddress& a, size_t i, const std::string& sysop) {
  vnk::NodeRecord r;
  r.zone = a.zone;
  r.net = a.net;
  r.node = a.node;
  std::snprintf(r.sysopName, sizeof r.sysopName, "%s", sysop.c_str());
  std::snprintf(r.systemName, sizeof r.systemName, "Board %zu", i);
  std::snprintf(r.phone, sizeof r.phone, "1-555-%04zu", i % 10000);
  std::snprintf(r.location, sizeof r.location, "Town %zu", i % 500);
  r.baudRate = 9600;
  return r;
}

// The nodelist of `nodes` in `dir`, node i's sysop named sysop(i); returns
// each address's record offset.
template <class SysopName>
std::unordered_map<uint64_t, int32_t> BuildNodelist(const std::string& dir,
                                                    const std::vector<vnk::NetAddress>& nodes,
                                                    SysopName sysop) {
  std::unordered_map<uint64_t, int32_t> offsets;
  std::string dat;
  struct Sysop {
    std::string key;
    int32_t ref;
  };
  std::vector<Sysop> sysops;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const vnk::NodeRecord r = BenchRecord(nodes[i], i, sysop(i));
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

}  // namespace bench_nodelist

#endif  // VNK_BENCH_NODELIST_NODELIST_FILES_H_
