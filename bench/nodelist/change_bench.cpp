// Changes of the nodelist through the session, each one transaction with its
// journal and every file forced to the disk: adds of new nodes, updates of
// listed ones (another location, the same sysop) and deletes, on a nodelist
// of 33,600 nodes and on one of 288,000; and the first lookup after each
// change.
//
// Builds each nodelist in a temporary directory as a compiler lays it out
// (nodelist_files.h; sysops of many names), opens a session on it, makes one
// change to begin with (the session's first change of a nodelist looks at
// both indexes whole: reported for the record), then `--changes N` (100)
// rounds of an add, an update and a delete, each followed by the lookup of
// a listed address.  Medians.
//
// The anchor in the same run: LMDB on a database of 288,000 records and
// their two keys, one durable write transaction per change (a record and
// its two keys put, committed with LMDB's default syncing), median of as
// many.
//
// Ends with
//   BENCH lmdb_durable_change_288k <ms> ms ratio=1.00 target=none
//   BENCH nodelist_change_<kind>_33k <ms> ms ratio=<to LMDB> target=none
//   BENCH nodelist_change_<kind>_288k <ms> ms ratio=<ms / 2> target=1.0   (at most 2 ms)
//   BENCH nodelist_change_<kind>_growth <x> x ratio=<x / 3> target=1.0  (288k at most 3x 33.6k)
//   BENCH nodelist_change_first_288k <ms> ms ratio=<to LMDB> target=none
//   BENCH nodelist_lookup_warm_288k <us> us ratio=1.00 target=none
//   BENCH nodelist_lookup_after_change_288k <us> us ratio=<us / 50> target=1.0  (at most 50 us)
#include <lmdb.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/net_address.h"
#include "nodelist/node_record.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/node_update.h"
#include "nodelist/session.h"
#include "nodelist_files.h"
#include "platform/file_system.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench_nodelist::Die;
using bench_nodelist::KeyOf;

double MsSince(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void MustBeDone(const vnk::NodelistUpdateResult& r, const char* what) {
  if (r.done()) return;
  std::fprintf(stderr, "bench_nodelist_change: %s failed: %s\n", what, vnk::NodelistUpdateText(r).c_str());
  std::exit(1);
}

// Sysop names of many spellings, as a real nodelist has them: a first name
// and a surname made of the node's number.
std::string SysopOf(size_t i) {
  static const char* const first[] = {"John", "Mary", "Pat",  "Lee",  "Kim",  "Ann",  "Bob",
                                      "Al",   "Eva",  "Ivan", "Olga", "Finn", "Dora", "Gus"};
  std::string surname;
  for (size_t v = i / 14 + 1; v != 0; v /= 26) surname.push_back(char('a' + v % 26));
  surname[0] = char(std::toupper(static_cast<unsigned char>(surname[0])));
  return std::string(first[i % 14]) + " " + surname;
}

struct Figures {
  double add = 0, update = 0, del = 0, first = 0, lookupWarm = 0, lookupAfter = 0;
};

Figures MeasureChanges(const std::string& dir, size_t size, int changes, std::mt19937& rng) {
  std::filesystem::create_directories(dir);
  std::vector<vnk::NetAddress> all =
      bench_nodelist::RandomAddresses(rng, size + size_t(changes), 6, unsigned(size / 140));
  const std::vector<vnk::NetAddress> listed(all.begin(), all.begin() + ptrdiff_t(size));
  std::unordered_map<uint64_t, int32_t> offsets = bench_nodelist::BuildNodelist(dir, listed, SysopOf);

  // Each listed node with its record as the session gives it back.
  struct Node {
    vnk::NetAddress address;
    vnk::NodeRecord record;
  };
  std::vector<Node> nodes;
  for (size_t i = 0; i < size; ++i) {
    Node n{listed[i], bench_nodelist::BenchRecord(listed[i], i, SysopOf(i))};
    n.record.datOffset = offsets.at(KeyOf(listed[i]));
    nodes.push_back(n);
  }

  vnk::PosixFileSystem fs;
  vnk::NodelistSession session(fs);
  auto lookup = [&](const Node& n) {
    const auto start = Clock::now();
    const vnk::NodelistResult r = session.FindNodeAddress(dir, n.address);
    const double us = MsSince(start) * 1000;
    if (!r.listed() || r.reference != n.record.datOffset) Die("a lookup gave a wrong answer");
    return us;
  };
  auto pick = [&]() -> Node& { return nodes[rng() % nodes.size()]; };
  auto update = [&](Node& n, int step) {
    std::snprintf(n.record.location, sizeof n.record.location, "Moved %d", step);
    const auto start = Clock::now();
    const vnk::NodelistUpdateResult r =
        session.UpdateNodeRecord(dir, &n.record, vnk::DuplicateSysop::kAsk);
    const double ms = MsSince(start);
    MustBeDone(r, "an update");
    return ms;
  };

  Figures f;
  (void)lookup(nodes.front());
  f.first = update(pick(), -1);
  std::vector<double> adds, updates, deletes, warm, after;
  for (int step = 0; step < changes; ++step) {
    // An add of an address not listed yet.
    const vnk::NetAddress fresh = all[size + size_t(step)];
    Node added{fresh, bench_nodelist::BenchRecord(fresh, size + size_t(step), SysopOf(size + size_t(step)))};
    auto start = Clock::now();
    vnk::NodelistUpdateResult r = session.AddNodeRecord(dir, &added.record, vnk::DuplicateSysop::kAdd);
    adds.push_back(MsSince(start));
    MustBeDone(r, "an add");
    after.push_back(lookup(added));
    for (int i = 0; i < 20; ++i) warm.push_back(lookup(pick()));
    nodes.push_back(added);

    updates.push_back(update(pick(), step));
    after.push_back(lookup(pick()));

    const size_t gone = rng() % nodes.size();
    start = Clock::now();
    r = session.DeleteNodeRecord(dir, nodes[gone].record);
    deletes.push_back(MsSince(start));
    MustBeDone(r, "a delete");
    nodes[gone] = nodes.back();
    nodes.pop_back();
    after.push_back(lookup(pick()));
  }
  f.add = Median(adds);
  f.update = Median(updates);
  f.del = Median(deletes);
  f.lookupWarm = Median(warm);
  f.lookupAfter = Median(after);
  return f;
}

void Check(int rc, const char* what) {
  if (rc != MDB_SUCCESS) {
    std::fprintf(stderr, "bench_nodelist_change: %s: %s\n", what, mdb_strerror(rc));
    std::exit(1);
  }
}

// One durable LMDB transaction per change on a database of `size` records
// and their two keys: the median, in milliseconds.
double MeasureLmdb(const std::string& path, size_t size, int changes) {
  MDB_env* env = nullptr;
  Check(mdb_env_create(&env), "mdb_env_create");
  Check(mdb_env_set_mapsize(env, size_t(1) << 30), "mdb_env_set_mapsize");
  Check(mdb_env_open(env, path.c_str(), MDB_NOSUBDIR, 0644), "mdb_env_open");
  MDB_dbi dbi = 0;
  auto put = [&](MDB_txn* txn, size_t i) {
    uint8_t record[120] = {};
    std::snprintf(reinterpret_cast<char*>(record), sizeof record, "record %zu", i);
    const uint32_t offset = uint32_t(i * 120);
    uint8_t keys[3][40];
    size_t lengths[3];
    keys[0][0] = 'd';
    std::memcpy(keys[0] + 1, &offset, 4);
    lengths[0] = 5;
    keys[1][0] = 'a';
    const vnk::AddressKey address = vnk::MakeAddressKey(uint16_t(1 + i % 6), uint16_t(i / 400), uint16_t(i % 400));
    std::memcpy(keys[1] + 1, address.data(), address.size());
    lengths[1] = 1 + address.size();
    const std::string name = vnk::MakeSysopKey(SysopOf(i));
    keys[2][0] = 's';
    lengths[2] = 1 + std::min<size_t>(name.size(), 30);
    std::memcpy(keys[2] + 1, name.data(), lengths[2] - 1);
    std::memcpy(keys[2] + lengths[2], &offset, 4);
    lengths[2] += 4;
    for (int k = 0; k < 3; ++k) {
      MDB_val key{lengths[k], keys[k]};
      MDB_val value = k == 0 ? MDB_val{sizeof record, record} : MDB_val{4, const_cast<uint32_t*>(&offset)};
      Check(mdb_put(txn, dbi, &key, &value, 0), "mdb_put");
    }
  };
  MDB_txn* txn = nullptr;
  Check(mdb_txn_begin(env, nullptr, 0, &txn), "mdb_txn_begin");
  Check(mdb_dbi_open(txn, nullptr, 0, &dbi), "mdb_dbi_open");
  for (size_t i = 0; i < size; ++i) put(txn, i);
  Check(mdb_txn_commit(txn), "mdb_txn_commit");
  std::vector<double> times;
  for (int c = 0; c < changes; ++c) {
    const auto start = Clock::now();
    Check(mdb_txn_begin(env, nullptr, 0, &txn), "mdb_txn_begin");
    put(txn, size + size_t(c));
    Check(mdb_txn_commit(txn), "mdb_txn_commit");
    times.push_back(MsSince(start));
  }
  mdb_env_close(env);
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  int changes = 100;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--changes") == 0) changes = std::max(1, std::atoi(argv[i + 1]));
  const std::string base = "/tmp/vnk-nodelist-change-bench-" + std::to_string(getpid());
  std::mt19937 rng(2027);
  const Figures small = MeasureChanges(base + "/33k", 33600, changes, rng);
  const Figures large = MeasureChanges(base + "/288k", 288000, changes, rng);
  const double lmdb = MeasureLmdb(base + "/lmdb", 288000, changes * 3);
  std::filesystem::remove_all(base);

  std::printf("BENCH lmdb_durable_change_288k %.3f ms ratio=1.00 target=none\n", lmdb);
  const struct {
    const char* kind;
    double small, large;
  } kinds[] = {{"add", small.add, large.add},
               {"update", small.update, large.update},
               {"delete", small.del, large.del}};
  for (const auto& k : kinds) {
    std::printf("BENCH nodelist_change_%s_33k %.3f ms ratio=%.2f target=none\n", k.kind, k.small,
                k.small / lmdb);
    std::printf("BENCH nodelist_change_%s_288k %.3f ms ratio=%.2f target=1.0\n", k.kind, k.large,
                k.large / 2.0);
    std::printf("BENCH nodelist_change_%s_growth %.2f x ratio=%.2f target=1.0\n", k.kind,
                k.large / k.small, k.large / k.small / 3.0);
  }
  std::printf("BENCH nodelist_change_first_288k %.3f ms ratio=%.2f target=none\n", large.first,
              large.first / lmdb);
  std::printf("BENCH nodelist_lookup_warm_288k %.2f us ratio=1.00 target=none\n", large.lookupWarm);
  std::printf("BENCH nodelist_lookup_after_change_288k %.2f us ratio=%.2f target=1.0\n",
              large.lookupAfter, large.lookupAfter / 50.0);
  return 0;
}
