// Failures of the file access injected at every seek, read and write of a
// scenario that opens, fills, searches, walks, replaces, empties, flushes and
// closes an index: each failure is reported with a code and a site, nothing
// crashes, and the engine terminates cleanly afterwards (with the leak
// checker watching).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "index_test_util.h"

namespace vnk::test {
namespace {

using Kind = FailingFileAccess::Kind;
using Site = std::pair<int16_t, int16_t>;  // error code, site

std::string Key(int i) { return std::string(size_t(1 + i % 7), char('a' + i % 5)) + std::to_string(i); }

// The parts of the scenario; failures are injected into one part at a time
// (the parts before it run without), so that each part is a test of its own.
enum Phase { kFill, kSearch, kReplace, kEmpty, kPhases };

// Runs the scenario until an operation fails; returns whether one did, with
// its code and site.  `enter` is called as each phase begins.
template <class Enter>
bool Scenario(IndexEngine& engine, const std::string& path, Site* failure, Enter enter) {
  auto failed = [&](bool bad) {
    if (bad) *failure = {engine.IndexErrorCode(), engine.IndexErrorSite()};
    return bad;
  };
  enter(kFill);
  if (failed(engine.IndexInit(4, 0) != 1)) return true;
  IndexHandle* h = engine.IndexOpen(path.c_str(), nullptr);
  if (failed(h == nullptr)) return true;
  IndexHandle* other = engine.IndexOpen(path.c_str(), nullptr);
  if (failed(other == nullptr)) return true;
  int32_t ref = 0;
  char buffer[40];
  for (int i = 0; i < 70; ++i) {
    const std::string k = Key((i * 31) % 70);
    if (failed(engine.IndexInsert(h, k.data(), int16_t(k.size()), i, 1) != 1)) return true;
  }
  enter(kSearch);
  for (int i = 0; i < 70; i += 9) {
    const std::string k = Key(i);
    if (failed(engine.IndexFind(other, k.data(), int16_t(k.size()), &ref) < 0)) return true;
    int16_t length = 0;
    if (failed(engine.IndexGetKeyLength(other, &length) < 0)) return true;
    if (failed(engine.IndexGetKey(other, buffer, sizeof buffer) < 0)) return true;
    if (failed(engine.IndexFindExact(h, k.data(), int16_t(k.size()), &ref) < 0)) return true;
  }
  // Steps and key reads on one handle while searches on the other push its
  // leaf out of the small pool.
  auto evict = [&](int i) {
    const std::string k = Key((i * 17 + 35) % 70);
    return engine.IndexFind(h, k.data(), int16_t(k.size()), &ref) == INDEX_FAIL;
  };
  for (int i = 0; i < 30; ++i) {
    if (failed(engine.IndexNext(other, &ref) == INDEX_FAIL || evict(i))) return true;
    if (failed(engine.IndexGetKey(other, buffer, sizeof buffer) == INDEX_FAIL || evict(i + 1))) return true;
  }
  if (failed(engine.IndexFind(other, "zzz", 3, &ref) == INDEX_FAIL || evict(3))) return true;
  for (int i = 0; i < 30; ++i)
    if (failed(engine.IndexPrev(other, &ref) == INDEX_FAIL || evict(i))) return true;
  enter(kReplace);
  for (int i = 0; i < 70; i += 5) {  // within a leaf and across the tree
    const std::string k = Key((i * 31) % 70), n = Key((i * 31 + 3) % 70) + "x";
    if (failed(engine.IndexReplace(h, k.data(), int16_t(k.size()), i, k.data(), int16_t(k.size()), i + 500, 0) != 1))
      return true;
    if (failed(engine.IndexReplace(h, k.data(), int16_t(k.size()), i + 500, n.data(), int16_t(n.size()), i, 1) != 1))
      return true;
  }
  if (failed(engine.IndexFlush(other) != 1)) return true;
  enter(kEmpty);
  for (int i = 0; i < 70; ++i) {
    if (i % 5 == 0) continue;
    const std::string k = Key((i * 31) % 70);
    if (failed(engine.IndexDelete(h, k.data(), int16_t(k.size()), i) != 1)) return true;
  }
  if (failed(engine.IndexClose(other) != 1)) return true;
  if (failed(engine.IndexClose(h) != 1)) return true;
  if (failed(engine.IndexTerminate() != 1)) return true;
  return false;
}

// One test per phase and kind of transfer: failures injected at every seek,
// read or write of that phase, once a single transfer and once every
// transfer from that point on.
struct Injection {
  Phase phase;
  Kind kind;
};

std::string Name(const testing::TestParamInfo<Injection>& info) {
  static const char* const phases[] = {"Fill", "Search", "Replace", "Empty"};
  static const char* const kinds[] = {"Seeks", "Reads", "Writes"};
  return std::string(phases[info.param.phase]) + kinds[int(info.param.kind)];
}

std::vector<Injection> AllInjections() {
  std::vector<Injection> all;
  for (int phase = 0; phase < kPhases; ++phase)
    for (Kind kind : {Kind::kSeek, Kind::kRead, Kind::kWrite}) all.push_back({Phase(phase), kind});
  return all;
}

// The steps that read or write the file itself, by the phase that reaches
// them.  Every seek comes before a read or a write, so failing seeks reach
// them all.  The other sites read blocks that the step before has just read
// (so the pool holds them: ChooseChild, DeleteFromBlock, MoveToRight,
// MergeIntoLeft, RemoveRootLevel), or release blocks without
// writing them, which cannot fail (InsertIntoEmpty, AddRootLevel, freeing a
// handle), or write only what a successful flush left (detaching a file,
// freeing the pool); damage reaches them in the corruption tests.
std::set<int16_t> SitesOfPhase(Phase phase) {
  switch (phase) {
    case kFill:
      return {INDEX_SITE_OPEN, INDEX_SITE_READ_CONTROL, INDEX_SITE_INSERT_INTO_BLOCK,
              INDEX_SITE_ALLOCATE_BLOCK, INDEX_SITE_READ_LOWER, INDEX_SITE_SHIFT_RIGHT,
              INDEX_SITE_SHIFT_LEFT, INDEX_SITE_SUBTREE_MINIMUM, INDEX_SITE_SET_PREV,
              INDEX_SITE_LOWER_TO_ENTRY, INDEX_SITE_READ_NEXT, INDEX_SITE_READ_ENTRY_COUNT,
              INDEX_SITE_REPAIR_INSERT};
    case kSearch:
      return {INDEX_SITE_CURSOR_DATA_REF, INDEX_SITE_GO_LAST, INDEX_SITE_GET_KEY,
              INDEX_SITE_STEP_FORWARD, INDEX_SITE_STEP_BACKWARD, INDEX_SITE_DESCEND};
    case kReplace:
      return {INDEX_SITE_WRITE_CONTROL, INDEX_SITE_DESCEND, INDEX_SITE_INSERT_INTO_BLOCK,
              INDEX_SITE_ALLOCATE_BLOCK, INDEX_SITE_READ_LOWER, INDEX_SITE_SHIFT_RIGHT,
              INDEX_SITE_SHIFT_LEFT, INDEX_SITE_SUBTREE_MINIMUM, INDEX_SITE_SET_PREV,
              INDEX_SITE_LOWER_TO_ENTRY, INDEX_SITE_READ_NEXT, INDEX_SITE_READ_ENTRY_COUNT,
              INDEX_SITE_REPAIR_INSERT, INDEX_SITE_MEASURE_MERGE, INDEX_SITE_REBALANCE,
              INDEX_SITE_FLUSH};
    case kEmpty:
      return {INDEX_SITE_WRITE_CONTROL, INDEX_SITE_READ_LOWER, INDEX_SITE_SET_NEXT,
              INDEX_SITE_SET_PREV, INDEX_SITE_LOWER_TO_ENTRY, INDEX_SITE_MEASURE_MERGE,
              INDEX_SITE_REBALANCE, INDEX_SITE_FLUSH};
    case kPhases: break;
  }
  return {};
}

TEST(FaultTest, ThePhasesTogetherReachEveryStepThatTouchesTheFile) {
  std::set<int16_t> all;
  for (int phase = 0; phase < kPhases; ++phase) all.merge(SitesOfPhase(Phase(phase)));
  const std::set<int16_t> steps = {
      INDEX_SITE_OPEN, INDEX_SITE_READ_CONTROL, INDEX_SITE_WRITE_CONTROL,
      INDEX_SITE_CURSOR_DATA_REF, INDEX_SITE_GO_LAST, INDEX_SITE_GET_KEY,
      INDEX_SITE_STEP_FORWARD, INDEX_SITE_STEP_BACKWARD, INDEX_SITE_DESCEND,
      INDEX_SITE_INSERT_INTO_BLOCK, INDEX_SITE_ALLOCATE_BLOCK, INDEX_SITE_READ_LOWER,
      INDEX_SITE_SHIFT_RIGHT, INDEX_SITE_SHIFT_LEFT, INDEX_SITE_SUBTREE_MINIMUM,
      INDEX_SITE_SET_NEXT, INDEX_SITE_SET_PREV, INDEX_SITE_LOWER_TO_ENTRY,
      INDEX_SITE_READ_NEXT, INDEX_SITE_READ_ENTRY_COUNT, INDEX_SITE_REPAIR_INSERT,
      INDEX_SITE_MEASURE_MERGE, INDEX_SITE_REBALANCE, INDEX_SITE_FLUSH};
  EXPECT_EQ(all, steps);
}

class FaultTest : public testing::TestWithParam<Injection> {};

TEST_P(FaultTest, EveryInjectedFailureIsReportedAndCleanedUp) {
  const Injection injection = GetParam();
  TempDir dir;
  FailingFileAccess access;
  IndexEngine engine(access);
  std::map<Site, int> seen;
  int runs = 0;
  for (bool persistent : {false, true}) {
    for (int nth = 1;; nth += persistent ? 2 : 1) {
      SCOPED_TRACE(testing::Message() << "nth " << nth << " persistent " << persistent);
      dir.Write("f.ndx", EmptyIndexBytes(64));
      Site failure{0, 0};
      bool beyond = false;  // the phase ended before its nth transfer
      const bool failed = Scenario(engine, dir.Path("f.ndx"), &failure, [&](Phase phase) {
        if (phase == injection.phase) access.Arm(injection.kind, nth, persistent);
        if (phase == injection.phase + 1) {
          beyond = !access.fired();
          // A single failure stays in its phase; a lasting one lasts.
          if (beyond || !persistent) access.Disarm();
        }
      });
      const bool fired = access.fired() && !beyond;
      access.Disarm();
      ++runs;
      if (failed) {
        EXPECT_TRUE(fired);
        EXPECT_NE(failure.first, 0);
        EXPECT_NE(failure.second, 0);
        ++seen[failure];
        // Whatever the failure left, the engine closes and frees it all.
        if (engine.IndexBlockSize() != 0) {
          EXPECT_EQ(engine.IndexTerminate(), 1);
        }
      }
      if (!fired) break;  // the phase ran past every injection point
      EXPECT_TRUE(failed || persistent || injection.kind != Kind::kRead)
          << "a failed read went unnoticed";
      if (!failed && engine.IndexBlockSize() != 0) {
        EXPECT_EQ(engine.IndexTerminate(), 1);
      }
    }
  }
  std::set<int16_t> sites;
  for (const auto& [s, count] : seen) sites.insert(s.second);
  std::string report;
  for (const auto& [s, count] : seen) {
    // Appended piece by piece: " " + std::string gives GCC 12 a false
    // -Wrestrict (GCC bug 105651).
    report += ' ';
    report += std::to_string(s.first) + "@" + std::to_string(s.second);
  }
  RecordProperty("failures", report);
  EXPECT_GT(runs, 1);
  if (injection.kind == Kind::kSeek) {
    for (int16_t site : SitesOfPhase(injection.phase))
      EXPECT_TRUE(sites.count(site)) << "site " << site << " never reached; seen:" << report;
  }
  std::printf("%d runs; failures (code@site):%s\n", runs, report.c_str());
}

INSTANTIATE_TEST_SUITE_P(Phases, FaultTest, testing::ValuesIn(AllInjections()), Name);

TEST(FaultTest, CloseWhoseFlushFailsKeepsTheHandle) {
  TempDir dir;
  dir.Write("c.ndx", EmptyIndexBytes(512));
  FailingFileAccess access;
  IndexEngine engine(access);
  ASSERT_EQ(engine.IndexInit(0, 0), 1);
  IndexHandle* h = engine.IndexOpen(dir.Path("c.ndx").c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(engine.IndexInsert(h, "key", 3, 1, 1), 1);
  access.Arm(Kind::kWrite, 1, true);
  EXPECT_INDEX_FAIL(engine, engine.IndexClose(h), INDEX_ERROR_FLUSH, INDEX_SITE_FLUSH);
  EXPECT_EQ(engine.IndexLastOperation(), INDEX_OP_CLOSE);
  int32_t ref = 0;
  EXPECT_EQ(engine.IndexFind(h, "key", 3, &ref), INDEX_FOUND);  // still open
  EXPECT_INDEX_FAIL(engine, engine.IndexTerminate(), INDEX_ERROR_FLUSH, INDEX_SITE_FLUSH);
  EXPECT_EQ(engine.IndexBufferCount(), 5);  // the pool stays
  access.Disarm();
  EXPECT_EQ(engine.IndexTerminate(), 1);
  const IndexCheckReport r = IndexCheckFile(dir.Path("c.ndx").c_str(), nullptr);
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.entries, 1u);
}

}  // namespace
}  // namespace vnk::test
