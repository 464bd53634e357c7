// The index engine against SQLite on the work the nodelist gives it:
// 100,000 six-byte address keys and 100,000 sysop-name keys ("Last, First",
// equal names allowed), in random order: insert all, find each, walk all,
// delete all.  The engine runs with the default pool (IndexInit (0, 0)) and
// with 64 buffers of 512 bytes; SQLite does the same work in the same run
// (one table with an index on key and reference, prepared statements, one
// transaction per phase, no syncing, as the engine does not sync either).
//
// Ends with one line per figure:
//   BENCH <name> <value> ms ratio=<to SQLite> target=<1.0 or none>
#include <sqlite3.h>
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

namespace {

using Clock = std::chrono::steady_clock;

// One index entry: the key bytes and the reference stored with it. Key and reference together
// identify an entry, which finds and deletes rely on where several sysops share a name.
struct Entry {
  std::string key;
  int32_t ref;
};

// Milliseconds per phase. RunEngine and RunSqlite both fill one, so that Report can divide them
// field by field; the remove field is printed as "delete".
struct Figures {
  double insert = 0, find = 0, walk = 0, remove = 0;
};

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Ends the process with status 1 on the first failed step, so no figures are printed from a run
// that went wrong.
[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "btree_bench: %s\n", what);
  std::exit(1);
}

// Zone, net, node as unsigned 16-bit numbers, little-endian.
int16_t AddressCompare(const uint8_t* a, int16_t la, const uint8_t* b, int16_t lb) {
  // Takes whole byte pairs that both keys have, at most three. Plain byte order would not do: net
  // 256 is stored as 00 01 and net 1 as 01 00, so comparing bytes would put 256 first.
  for (int i = 0; i + 1 < std::min<int>(std::min(la, lb), 6); i += 2) {
    const int x = a[i] | (a[i + 1] << 8), y = b[i] | (b[i + 1] << 8);
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal numbers so far, the shorter key sorts first.
  return la == lb ? 0 : la < lb ? -1 : 1;
}

// Draws 100,000 random addresses, drops repeats, fills the gap with addresses that cannot clash,
// numbers the references and shuffles. The result holds exactly 100,000 distinct keys, which
// RunEngine needs because it inserts them with allowEqual 0.
std::vector<Entry> AddressKeys(std::mt19937& rng) {
  std::vector<Entry> keys;
  std::vector<uint64_t> seen;
  while (keys.size() < 100000) {
    const uint16_t zone = uint16_t(1 + rng() % 6), net = uint16_t(1 + rng() % 4000),
                   node = uint16_t(rng() % 800);
    std::string k(6, '\0');
    vnk::btree::PutU16(reinterpret_cast<uint8_t*>(k.data()), zone);
    vnk::btree::PutU16(reinterpret_cast<uint8_t*>(k.data()) + 2, net);
    vnk::btree::PutU16(reinterpret_cast<uint8_t*>(k.data()) + 4, node);
    // The address packed into one number, zone highest, so that sorting by it gives the same order
    // as AddressCompare. Entry i of seen belongs to entry i of keys.
    seen.push_back((uint64_t(zone) << 32) | (uint64_t(net) << 16) | node);
    keys.push_back({k, 0});
  }
  // Unique addresses, each with the offset of its record.
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts positions rather than the keys, which keeps seen and keys in step. Repeats become
  // neighbours, and the loop below keeps the first of each group.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return seen[a] < seen[b]; });
  std::vector<Entry> unique;
  for (size_t i = 0; i < order.size(); ++i)
    if (i == 0 || seen[order[i]] != seen[order[i - 1]]) unique.push_back(keys[order[i]]);
  // Zone 7 is never drawn above (1 + rng() % 6 ends at 6), and the growing size gives a new net
  // and node each time: at 99,740 entries the next is net 199, node 240.
  while (unique.size() < 100000) {  // top up with addresses beyond the random range
    std::string k(6, '\0');
    vnk::btree::PutU16(reinterpret_cast<uint8_t*>(k.data()), 7);
    vnk::btree::PutU16(reinterpret_cast<uint8_t*>(k.data()) + 2, uint16_t(unique.size() / 500));
    vnk::btree::PutU16(reinterpret_cast<uint8_t*>(k.data()) + 4, uint16_t(unique.size() % 500));
    unique.push_back({k, 0});
  }
  // References are set while the addresses are still sorted, so they rise with the address; the
  // shuffle afterwards makes only the insertion order random. The largest, 99,999 * 180 =
  // 17,999,820, fits in 32 bits.
  for (size_t i = 0; i < unique.size(); ++i) unique[i].ref = int32_t(i * 180);
  std::shuffle(unique.begin(), unique.end(), rng);
  return unique;
}

std::vector<Entry> SysopKeys(std::mt19937& rng) {
  static const char* last[] = {
      "Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Rodriguez",
      "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Thomas", "Taylor",
      "Moore", "Jackson", "Martin", "Lee", "Perez", "Thompson", "White", "Harris", "Sanchez",
      "Clark", "Ramirez", "Lewis", "Robinson", "Walker", "Young", "Allen", "King", "Wright",
      "Scott", "Torres", "Nguyen", "Hill", "Flores", "Green", "Adams", "Nelson", "Baker", "Hall",
      "Rivera", "Campbell", "Mitchell", "Carter", "Roberts", "Mueller", "Schmidt", "Schneider",
      "Fischer", "Weber", "Meyer", "Wagner", "Becker", "Schulz", "Hoffmann", "Jansen", "de Vries",
      "van den Berg", "Bakker", "Visser", "Smit", "Dubois", "Lefebvre", "Moreau", "Laurent",
      "Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Novak", "Svoboda", "Kowalski",
      "Nowak", "Wisniewski", "Andersson", "Johansson", "Karlsson", "Nilsson", "Eriksson",
      "Larsen", "Hansen", "Pedersen", "Virtanen", "Korhonen", "O'Brien", "Murphy", "Kelly",
      "Walsh", "MacDonald", "Campbell-Smith", "Ivanov", "Petrov", "Tanaka", "Suzuki"};
  static const char* first[] = {
      "James", "Mary", "John", "Patricia", "Robert", "Jennifer", "Michael", "Linda", "William",
      "Elizabeth", "David", "Barbara", "Richard", "Susan", "Joseph", "Jessica", "Thomas", "Sarah",
      "Charles", "Karen", "Christopher", "Nancy", "Daniel", "Lisa", "Matthew", "Betty", "Anthony",
      "Margaret", "Mark", "Sandra", "Donald", "Ashley", "Steven", "Kimberly", "Paul", "Emily",
      "Andrew", "Donna", "Joshua", "Michelle", "Kenneth", "Dorothy", "Kevin", "Carol", "Brian",
      "Amanda", "George", "Melissa", "Edward", "Deborah", "Hans", "Klaus", "Juergen", "Pieter",
      "Jan", "Henk", "Pierre", "Jean-Luc", "Marco", "Luca", "Piotr", "Lars", "Erik", "Olaf",
      "Sven", "Mikko", "Sean", "Liam", "Ian", "Hiro", "Yuki", "Ivan", "Sergei", "Bob", "Ron", "Al"};
  std::vector<Entry> keys;
  for (int i = 0; i < 100000; ++i) {
    std::string k = std::string(last[rng() % std::size(last)]) + ", " + first[rng() % std::size(first)];
    // About one name in four gets a middle initial, as in "Smith, John Q.". Many names still
    // repeat, but the reference grows by 180 per entry, so no pair of key and reference occurs
    // twice.
    if (rng() % 4 == 0) k += std::string(" ") + char('A' + rng() % 26) + ".";
    keys.push_back({k, int32_t(i * 180)});
  }
  return keys;
}

// Times the four phases on a fresh index file. A buffers value of 0 selects the default pool;
// otherwise it is the number of 512-byte buffers. A null compare is handed on to IndexOpen as it
// is.
Figures RunEngine(const std::vector<Entry>& keys, vnk::IndexCompare compare, int16_t buffers,
                  int16_t allowEqual, const std::string& path) {
  {
    // An empty index is a single 512-byte block holding the encoded control fields. The temporary
    // stream closes at the end of its statement, so the block is written out before IndexOpen
    // reads the file.
    std::string empty(512, '\0');
    vnk::btree::ControlFields c;
    c.blockSize = 512;
    vnk::btree::EncodeControl(c, reinterpret_cast<uint8_t*>(empty.data()));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << empty;
  }
  vnk::IndexEngine engine;
  if (engine.IndexInit(buffers, buffers == 0 ? 0 : 512) != 1) Die("IndexInit failed");
  vnk::IndexHandle* h = engine.IndexOpen(path.c_str(), compare);
  if (h == nullptr) Die("IndexOpen failed");
  Figures f;
  // RunSqlite uses the same seed and shuffles at the same points, so both sides find and delete in
  // identical order.
  std::mt19937 rng(99);
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;

  auto t = Clock::now();
  for (const Entry& e : keys)
    if (engine.IndexInsert(h, e.key.data(), int16_t(e.key.size()), e.ref, allowEqual) != 1)
      Die("insert failed");
  // The flush counts towards the insert time, as COMMIT does in RunSqlite.
  if (engine.IndexFlush(h) != 1) Die("flush failed");
  f.insert = Ms(t);

  std::shuffle(order.begin(), order.end(), rng);
  t = Clock::now();
  for (size_t i : order) {
    // Goes in as the entry's own reference, since a sysop name alone can match several entries.
    int32_t ref = keys[i].ref;
    if (engine.IndexFindExact(h, keys[i].key.data(), int16_t(keys[i].key.size()), &ref) != vnk::INDEX_FOUND)
      Die("find failed");
  }
  f.find = Ms(t);

  t = Clock::now();
  // The walk uses a second handle, opened within the measured time, while h stays open for the
  // deletes.
  vnk::IndexHandle* w = engine.IndexOpen(path.c_str(), compare);
  int32_t ref = 0;
  // Room for the longest key made here: "Campbell-Smith, Christopher Q." has 30 characters.
  char key[64];
  size_t walked = 0;
  while (engine.IndexNext(w, &ref) == 1) {
    // Reads the key at every step, to match the column reads in the SQLite walk.
    if (engine.IndexGetKey(w, key, sizeof key) != 1) Die("key read failed");
    ++walked;
  }
  f.walk = Ms(t);
  if (walked != keys.size()) Die("walk missed entries");
  if (engine.IndexClose(w) != 1) Die("close failed");

  std::shuffle(order.begin(), order.end(), rng);
  t = Clock::now();
  for (size_t i : order)
    if (engine.IndexDelete(h, keys[i].key.data(), int16_t(keys[i].key.size()), keys[i].ref) != 1)
      Die("delete failed");
  if (engine.IndexFlush(h) != 1) Die("flush failed");
  f.remove = Ms(t);
  if (engine.IndexTerminate() != 1) Die("IndexTerminate failed");
  std::remove(path.c_str());
  return f;
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, error);
    std::exit(1);
  }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
  return s;
}

// Does the same phases as RunEngine. The text flag selects a NOCASE text key for names; addresses
// are stored as blobs, which SQLite orders byte by byte, so its walk visits them in another order
// than AddressCompare gives. Only the number of rows walked is compared.
Figures RunSqlite(const std::vector<Entry>& keys, bool text, const std::string& path) {
  // A leftover file would make CREATE TABLE fail.
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Die("sqlite3_open failed");
  Exec(db, "PRAGMA synchronous=OFF");
  Exec(db, text ? "CREATE TABLE t(key TEXT COLLATE NOCASE, ref INTEGER)"
                : "CREATE TABLE t(key BLOB, ref INTEGER)");
  // The index holds both columns, so the find and the walk can be answered from it without reading
  // the table. It must exist before the statements below are prepared.
  Exec(db, "CREATE INDEX t_key_ref ON t(key, ref)");
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO t(key, ref) VALUES(?1, ?2)");
  // Starts at the wanted pair: for a name with references 180 and 900, asking for 900 skips 180
  // and returns 900.
  sqlite3_stmt* find = Prepare(db, "SELECT ref FROM t WHERE key = ?1 AND ref >= ?2 ORDER BY key, ref LIMIT 1");
  sqlite3_stmt* walk = Prepare(db, "SELECT key, ref FROM t ORDER BY key, ref");
  sqlite3_stmt* remove = Prepare(db, "DELETE FROM t WHERE key = ?1 AND ref = ?2");
  // Sets ?1 to the key and ?2 to the reference. SQLITE_STATIC means SQLite keeps only the pointer,
  // so keys must stay unchanged while a statement uses it.
  auto bind = [&](sqlite3_stmt* s, const Entry& e) {
    if (text)
      sqlite3_bind_text(s, 1, e.key.data(), int(e.key.size()), SQLITE_STATIC);
    else
      sqlite3_bind_blob(s, 1, e.key.data(), int(e.key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, e.ref);
  };
  Figures f;
  std::mt19937 rng(99);
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;

  auto t = Clock::now();
  Exec(db, "BEGIN");
  for (const Entry& e : keys) {
    bind(insert, e);
    if (sqlite3_step(insert) != SQLITE_DONE) Die("sqlite insert failed");
    sqlite3_reset(insert);
  }
  Exec(db, "COMMIT");
  f.insert = Ms(t);

  std::shuffle(order.begin(), order.end(), rng);
  t = Clock::now();
  Exec(db, "BEGIN");
  for (size_t i : order) {
    bind(find, keys[i]);
    if (sqlite3_step(find) != SQLITE_ROW || sqlite3_column_int(find, 0) != keys[i].ref) Die("sqlite find failed");
    // The find stopped at a row, so the statement is still active; without the reset the next bind
    // would be refused.
    sqlite3_reset(find);
  }
  Exec(db, "COMMIT");
  f.find = Ms(t);

  t = Clock::now();
  Exec(db, "BEGIN");
  size_t walked = 0;
  while (sqlite3_step(walk) == SQLITE_ROW) {
    (void)sqlite3_column_blob(walk, 0);
    (void)sqlite3_column_int(walk, 1);
    ++walked;
  }
  sqlite3_reset(walk);
  Exec(db, "COMMIT");
  f.walk = Ms(t);
  if (walked != keys.size()) Die("sqlite walk missed rows");

  std::shuffle(order.begin(), order.end(), rng);
  t = Clock::now();
  Exec(db, "BEGIN");
  for (size_t i : order) {
    bind(remove, keys[i]);
    if (sqlite3_step(remove) != SQLITE_DONE) Die("sqlite delete failed");
    sqlite3_reset(remove);
  }
  Exec(db, "COMMIT");
  f.remove = Ms(t);
  // Statements must be finalized first, or sqlite3_close refuses to close the database.
  for (sqlite3_stmt* s : {insert, find, walk, remove}) sqlite3_finalize(s);
  sqlite3_close(db);
  std::remove(path.c_str());
  return f;
}

// Divides each phase by the same phase of base: 30 ms against 40 ms prints ratio=0.75, so below 1
// means faster than SQLite. Walk and delete have no target whatever the targets flag says.
void Report(const std::string& name, const Figures& f, const Figures& base, bool targets) {
  const struct {
    const char* phase;
    double value, reference;
    bool target;
  } rows[] = {{"insert", f.insert, base.insert, targets},
              {"find", f.find, base.find, targets},
              {"walk", f.walk, base.walk, false},
              {"delete", f.remove, base.remove, false}};
  for (const auto& r : rows)
    std::printf("BENCH %s_%s %.1f ms ratio=%.2f target=%s\n", name.c_str(), r.phase, r.value,
                r.value / r.reference, r.target ? "1.0" : "none");
}

}  // namespace

int main() {
  // A prefix for file names, not a directory; the process id keeps simultaneous runs apart.
  const std::string dir = "/tmp/vnk-btree-bench-" + std::to_string(getpid());
  // A fixed seed gives the same keys on every run. Both generators draw from it in turn, so
  // changing AddressKeys also changes the sysop names.
  std::mt19937 rng(2024);
  const std::vector<Entry> addresses = AddressKeys(rng);
  const std::vector<Entry> sysops = SysopKeys(rng);

  const Figures sqlAddress = RunSqlite(addresses, false, dir + ".db");
  const Figures sqlSysop = RunSqlite(sysops, true, dir + ".db");
  // Addresses are unique and go in with allowEqual 0; the sysop runs below pass 1 because names
  // repeat.
  const Figures address = RunEngine(addresses, AddressCompare, 0, 0, dir + ".ndx");
  const Figures address64 = RunEngine(addresses, AddressCompare, 64, 0, dir + ".ndx");
  const Figures sysop = RunEngine(sysops, nullptr, 0, 1, dir + ".ndx");
  const Figures sysop64 = RunEngine(sysops, nullptr, 64, 1, dir + ".ndx");

  // SQLite measured against itself, giving a ratio of 1.00.
  Report("sqlite_address", sqlAddress, sqlAddress, false);
  Report("sqlite_sysop", sqlSysop, sqlSysop, false);
  Report("btree_address_default_pool", address, sqlAddress, true);
  Report("btree_address_64x512", address64, sqlAddress, false);
  Report("btree_sysop_default_pool", sysop, sqlSysop, true);
  Report("btree_sysop_64x512", sysop64, sqlSysop, false);
  return 0;
}
