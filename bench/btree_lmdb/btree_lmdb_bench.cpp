// The index engine against LMDB on keys of the nodelist's two shapes:
// 8-byte address keys (zone, net, node and point, little-endian) in the
// order the nodelist edits NODEX.NDX by (AddressPointOrder), and 16-byte
// name keys in the order of SYSOP.NDX (SysopKeyOrder: letter case ignored),
// 100,000 and 1,000,000 of each, unique, each with a 32-bit reference, in
// random order: insert all, then find each in another random order.
//
// The engine runs with the default pool (IndexInit (0, 0)) on a file of
// 512-byte blocks, and flushes at the end of the inserts.  LMDB does the
// same work in the same run: one database, the key with the reference as
// its 4-byte value, the inserts in one write transaction that is committed
// without syncing (the engine does not sync either), the finds with mdb_get
// in one read transaction.  Each side runs its inserts and finds in turn
// with the other, five times (three times at 1,000,000), and the best run
// of each counts.
//
// Ends with one line per figure:
//   BENCH lmdb_<keys>_<n>_<phase> <ms> ms ratio=1.00 target=none
//   BENCH btree_lmdb_<keys>_<n>_<phase> <ms> ms ratio=<to LMDB> target=<1.5 inserts, 1.0 finds>
#include <lmdb.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "btree/format.h"
#include "nodelist/nodelist_keys.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Keys {
  int keyLength = 0;
  std::vector<uint8_t> bytes;  // key i at i * keyLength
  std::vector<int32_t> refs;
  size_t size() const { return refs.size(); }
  const uint8_t* key(size_t i) const { return bytes.data() + i * size_t(keyLength); }
};

struct Figures {
  double insert = 1e300, find = 1e300;
};

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "btree_lmdb_bench: %s\n", what);
  std::exit(1);
}

Keys AddressKeys(size_t count, std::mt19937& rng) {
  // Unique addresses: distinct numbers below 6 zones x 4000 nets x 800
  // nodes x 4 points, drawn at random.
  std::vector<uint32_t> numbers;
  numbers.reserve(count + count / 8);
  while (numbers.size() < count) {
    for (size_t i = numbers.size(); i < count + count / 16; ++i)
      numbers.push_back(uint32_t(rng() % (6u * 4000u * 800u * 4u)));
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  }
  std::shuffle(numbers.begin(), numbers.end(), rng);
  numbers.resize(count);
  Keys k;
  k.keyLength = 8;
  k.bytes.resize(count * 8);
  for (size_t i = 0; i < count; ++i) {
    uint32_t n = numbers[i];
    const uint16_t point = uint16_t(n % 4);
    n /= 4;
    const uint16_t node = uint16_t(n % 800);
    n /= 800;
    const uint16_t net = uint16_t(1 + n % 4000);
    const uint16_t zone = uint16_t(1 + n / 4000);
    uint8_t* p = k.bytes.data() + i * 8;
    vnk::btree::PutU16(p, zone);
    vnk::btree::PutU16(p + 2, net);
    vnk::btree::PutU16(p + 4, node);
    vnk::btree::PutU16(p + 6, point);
    k.refs.push_back(int32_t(i * 180));
  }
  return k;
}

// "Last, First" cut or padded to ten characters, then six characters that
// make the key unique.
Keys NameKeys(size_t count, std::mt19937& rng) {
  static const char* last[] = {"Smith",  "Johnson", "Williams", "Brown",  "Jones",  "Garcia",
                               "Miller", "Davis",   "Wilson",   "Moore",  "Taylor", "Mueller",
                               "Schmidt", "Fischer", "Jansen",  "de Vries", "Dubois", "Rossi",
                               "Novak",  "Nowak",   "Larsen",   "Murphy", "Ivanov", "Tanaka"};
  static const char* first[] = {"James", "Mary", "John", "Linda", "Hans", "Jan",  "Pierre",
                                "Marco", "Piotr", "Lars", "Sean", "Ivan", "Yuki", "Al"};
  const uint32_t span = 36u * 36u * 36u * 36u * 36u * 36u;  // six base-36 digits
  std::vector<uint32_t> tags(count);
  for (size_t i = 0; i < count; ++i) tags[i] = uint32_t((uint64_t(i) * 2654435761u) % span);
  Keys k;
  k.keyLength = 16;
  k.bytes.resize(count * 16);
  for (size_t i = 0; i < count; ++i) {
    std::string name = std::string(last[rng() % std::size(last)]) + ", " + first[rng() % std::size(first)];
    name.resize(10, ' ');
    uint32_t tag = tags[i];
    for (int d = 0; d < 6; ++d, tag /= 36) name += "0123456789abcdefghijklmnopqrstuvwxyz"[tag % 36];
    std::memcpy(k.bytes.data() + i * 16, name.data(), 16);
    k.refs.push_back(int32_t(i * 180));
  }
  return k;
}

void WriteEmptyIndex(const std::string& path) {
  std::string empty(512, '\0');
  vnk::btree::ControlFields c;
  c.blockSize = 512;
  vnk::btree::EncodeControl(c, reinterpret_cast<uint8_t*>(empty.data()));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << empty;
}

Figures RunEngine(const Keys& keys, const std::vector<size_t>& findOrder, vnk::IndexCompare compare,
                  int16_t allowEqual, const std::string& path) {
  WriteEmptyIndex(path);
  vnk::IndexEngine engine;
  if (engine.IndexInit(0, 0) != 1) Die("IndexInit failed");
  vnk::IndexHandle* h = engine.IndexOpen(path.c_str(), compare);
  if (h == nullptr) Die("IndexOpen failed");
  const int16_t length = int16_t(keys.keyLength);
  Figures f;
  auto t = Clock::now();
  for (size_t i = 0; i < keys.size(); ++i)
    if (engine.IndexInsert(h, keys.key(i), length, keys.refs[i], allowEqual) != 1) Die("insert failed");
  if (engine.IndexFlush(h) != 1) Die("flush failed");
  f.insert = Ms(t);
  t = Clock::now();
  for (size_t i : findOrder) {
    int32_t ref = 0;
    if (engine.IndexFind(h, keys.key(i), length, &ref) != vnk::INDEX_FOUND || ref != keys.refs[i])
      Die("find failed");
  }
  f.find = Ms(t);
  if (engine.IndexTerminate() != 1) Die("IndexTerminate failed");
  std::remove(path.c_str());
  return f;
}

void Check(int rc, const char* what) {
  if (rc != MDB_SUCCESS) {
    std::fprintf(stderr, "btree_lmdb_bench: %s: %s\n", what, mdb_strerror(rc));
    std::exit(1);
  }
}

Figures RunLmdb(const Keys& keys, const std::vector<size_t>& findOrder, const std::string& path) {
  std::remove(path.c_str());
  std::remove((path + "-lock").c_str());
  MDB_env* env = nullptr;
  Check(mdb_env_create(&env), "mdb_env_create");
  Check(mdb_env_set_mapsize(env, size_t(1) << 30), "mdb_env_set_mapsize");
  Check(mdb_env_open(env, path.c_str(), MDB_NOSUBDIR | MDB_NOSYNC | MDB_NOMETASYNC, 0644),
        "mdb_env_open");
  Figures f;
  MDB_txn* txn = nullptr;
  MDB_dbi dbi = 0;
  auto t = Clock::now();
  Check(mdb_txn_begin(env, nullptr, 0, &txn), "mdb_txn_begin");
  Check(mdb_dbi_open(txn, nullptr, 0, &dbi), "mdb_dbi_open");
  for (size_t i = 0; i < keys.size(); ++i) {
    MDB_val k{size_t(keys.keyLength), const_cast<uint8_t*>(keys.key(i))};
    int32_t ref = keys.refs[i];
    MDB_val v{sizeof ref, &ref};
    Check(mdb_put(txn, dbi, &k, &v, MDB_NOOVERWRITE), "mdb_put");
  }
  Check(mdb_txn_commit(txn), "mdb_txn_commit");
  f.insert = Ms(t);
  t = Clock::now();
  Check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), "mdb_txn_begin");
  for (size_t i : findOrder) {
    MDB_val k{size_t(keys.keyLength), const_cast<uint8_t*>(keys.key(i))};
    MDB_val v;
    Check(mdb_get(txn, dbi, &k, &v), "mdb_get");
    int32_t ref;
    std::memcpy(&ref, v.mv_data, sizeof ref);
    if (ref != keys.refs[i]) Die("lmdb find gave another reference");
  }
  mdb_txn_abort(txn);
  f.find = Ms(t);
  mdb_env_close(env);
  std::remove(path.c_str());
  std::remove((path + "-lock").c_str());
  return f;
}

void Report(const std::string& name, const Figures& engine, const Figures& lmdb) {
  std::printf("BENCH lmdb_%s_insert %.1f ms ratio=1.00 target=none\n", name.c_str(), lmdb.insert);
  std::printf("BENCH lmdb_%s_find %.1f ms ratio=1.00 target=none\n", name.c_str(), lmdb.find);
  std::printf("BENCH btree_lmdb_%s_insert %.1f ms ratio=%.2f target=1.5\n", name.c_str(),
              engine.insert, engine.insert / lmdb.insert);
  std::printf("BENCH btree_lmdb_%s_find %.1f ms ratio=%.2f target=1.0\n", name.c_str(), engine.find,
              engine.find / lmdb.find);
}

}  // namespace

int main() {
  const std::string base = "/tmp/vnk-btree-lmdb-bench-" + std::to_string(getpid());
  std::mt19937 rng(2025);
  for (size_t count : {size_t(100000), size_t(1000000)}) {
    const Keys address = AddressKeys(count, rng);
    const Keys names = NameKeys(count, rng);
    const std::string size = count == 100000 ? "100k" : "1m";
    for (int kind = 0; kind < 2; ++kind) {
      const Keys& keys = kind == 0 ? address : names;
      std::vector<size_t> order(keys.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), rng);
      Figures engine, lmdb;
      for (int round = 0; round < (count == 100000 ? 5 : 3); ++round) {
        const Figures l = RunLmdb(keys, order, base + ".mdb");
        const Figures e = kind == 0 ? RunEngine(keys, order, vnk::AddressPointOrder, 0, base + ".ndx")
                                    : RunEngine(keys, order, vnk::SysopKeyOrder, 1, base + ".ndx");
        lmdb.insert = std::min(lmdb.insert, l.insert);
        lmdb.find = std::min(lmdb.find, l.find);
        engine.insert = std::min(engine.insert, e.insert);
        engine.find = std::min(engine.find, e.find);
      }
      Report(std::string(kind == 0 ? "address8" : "name16") + "_" + size, engine, lmdb);
    }
  }
  return 0;
}
