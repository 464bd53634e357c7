/*
 * Runs a seeded random sequence of operations against the engine and against a multimap in memory,
 * and returns the first disagreement as a text, empty if there was none. A step picks one of the
 * handles open on the same file, calls the engine, compares the reply with what the model
 * predicts, and updates the model and the expected cursors. At intervals the structure and cursors
 * are checked and the handles reopened. The random choices share one generator, so adding or
 * reordering a draw changes the steps after it.
 */
#include "model_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "btree/btree.h"
#include "btree/checker.h"
#include "btree/error_codes.h"
#include "btree/engine.h"
#include "btree/format.h"

namespace vnk::test {

namespace {

using Pair = std::pair<std::string, int32_t>;

// Keys are lower-case letters, so the engine's default order (letters
// folded) is the plain byte order of std::string.
class Model {
 public:
  using Map = std::multimap<std::string, int32_t>;

  // The multimap orders by key alone, so the loop goes on past equal keys with smaller references.
  // The result is the first entry not below the pair: with a/5 and a/9 present, a/7 gives a/9, and
  // a/10 gives the first entry of the next key, or the end.
  Map::iterator LowerBound(const Pair& p) {
    auto it = map_.lower_bound(p.first);
    while (it != map_.end() && it->first == p.first && it->second < p.second) ++it;
    return it;
  }
  bool Has(const Pair& p) {
    auto it = LowerBound(p);
    return it != map_.end() && it->first == p.first && it->second == p.second;
  }
  bool LowerBoundPair(const Pair& p, Pair* out) {
    auto it = LowerBound(p);
    if (it == map_.end()) return false;
    *out = *it;
    return true;
  }
  bool HasKey(const std::string& k) const { return map_.count(k) > 0; }
  // The multimap places the new element as close before the hint as it can, which keeps references
  // ascending among equal keys. LowerBound relies on that order; without the hint a/7 would go
  // after a/9.
  void Insert(const Pair& p) { map_.insert(LowerBound(p), {p.first, p.second}); }
  // The pair must be present. For an absent one LowerBound gives another entry, or the end, which
  // must not be erased, so callers ask Has first.
  void Erase(const Pair& p) { map_.erase(LowerBound(p)); }
  // The pair after p (p present), or none.
  bool Successor(const Pair& p, Pair* out) {
    // p is read before out is written, so a caller may pass the same pair for both, as the loop in
    // Dump does.
    auto it = LowerBound(p);
    if (it == map_.end() || ++it == map_.end()) return false;
    *out = *it;
    return true;
  }
  bool Predecessor(const Pair& p, Pair* out) {
    auto it = LowerBound(p);
    if (it == map_.begin()) return false;
    *out = *--it;
    return true;
  }
  bool First(Pair* out) {
    if (map_.empty()) return false;
    *out = *map_.begin();
    return true;
  }
  bool Last(Pair* out) {
    if (map_.empty()) return false;
    *out = *map_.rbegin();
    return true;
  }
  bool empty() const { return map_.empty(); }
  size_t size() const { return map_.size(); }
  Pair Random(std::mt19937& rng) {
    // The map must not be empty, or size() - 1 would wrap around. The pick is even over entries,
    // so a key with many references comes up more often.
    auto it = map_.begin();
    std::advance(it, std::uniform_int_distribution<size_t>(0, map_.size() - 1)(rng));
    return *it;
  }

 private:
  Map map_;
};

// What the model expects of one engine handle's cursor. The pair in at has meaning only while
// state is 1.
struct Cursor {
  int state = INDEX_BEFORE_FIRST;  // 1 on an entry, or the end it is at
  Pair at;
};

class Runner {
 public:
  explicit Runner(const ModelRun& run) : run_(run), rng_(run.seed) {
    const int maxKey = std::min(20, btree::MaxKeyLength(run.blockSize));
    // Five letters make common prefixes and repeated keys likely, so keys_ may hold duplicates.
    // The first key is the empty one.
    std::uniform_int_distribution<int> letter('a', 'e');
    for (int i = 0; i < run.distinctKeys; ++i) {
      const int length = i == 0 ? 0 : std::uniform_int_distribution<int>(1, maxKey)(rng_);
      std::string k;
      for (int j = 0; j < length; ++j) k += char(letter(rng_));
      keys_.push_back(k);
    }
    keys_.push_back(std::string(size_t(btree::MaxKeyLength(run.blockSize)), 'e'));  // longest key
  }

  std::string Run() {
    std::string bytes(size_t(run_.blockSize), '\0');
    btree::ControlFields c;
    c.blockSize = int16_t(run_.blockSize);
    btree::EncodeControl(c, reinterpret_cast<uint8_t*>(bytes.data()));
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before Start opens it.
    std::ofstream(run_.path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    if (!Start(5)) return error_;
    for (long step = 1; step <= run_.operations && error_.empty(); ++step) {
      step_ = step;
      Step();
      if (!error_.empty()) break;
      if (run_.checkEvery > 0 && step % run_.checkEvery == 0) Check();
      if (run_.reopenEvery > 0 && step % run_.reopenEvery == 0 && error_.empty()) Reopen();
    }
    if (error_.empty()) Check();
    for (IndexHandle* h : handles_)
      if (engine_.IndexClose(h) != 1 && error_.empty()) Mismatch("close failed");
    handles_.clear();
    if (engine_.IndexTerminate() != 1 && error_.empty()) Mismatch("terminate failed");
    if (error_.empty()) {
      // The file is checked after the engine has ended, so the check sees what was really written
      // and not what a buffer still holds.
      const IndexCheckReport r = IndexCheckFile(run_.path.c_str(), nullptr);
      if (!r.ok()) Mismatch("closed file check " + std::to_string(r.brokenCheck) + ": " + r.message);
    }
    return error_;
  }

 private:
  bool Start(int buffers) {
    if (engine_.IndexInit(int16_t(buffers), int16_t(run_.blockSize)) != 1) return Mismatch("init failed");
    for (int i = 0; i < run_.handles; ++i) {
      IndexHandle* h = engine_.IndexOpen(run_.path.c_str(), nullptr);
      if (h == nullptr) return Mismatch("open failed, code " + std::to_string(engine_.IndexErrorCode()));
      handles_.push_back(h);
    }
    cursors_.assign(size_t(run_.handles), Cursor{});
    return true;
  }

  void Reopen() {
    for (IndexHandle* h : handles_)
      if (engine_.IndexClose(h) != 1) Mismatch("close failed");
    handles_.clear();
    // One time in three the engine itself is ended and started again with 4 to 9 buffers, and the
    // file is checked in between. Otherwise the handles are closed and opened within the running
    // engine.
    if (std::uniform_int_distribution<int>(0, 2)(rng_) == 0) {
      if (engine_.IndexTerminate() != 1) Mismatch("terminate failed");
      const IndexCheckReport r = IndexCheckFile(run_.path.c_str(), nullptr);
      if (!r.ok()) Mismatch("closed file check " + std::to_string(r.brokenCheck) + ": " + r.message);
      Start(std::uniform_int_distribution<int>(4, 9)(rng_));
    } else {
      for (int i = 0; i < run_.handles; ++i) handles_.push_back(engine_.IndexOpen(run_.path.c_str(), nullptr));
      cursors_.assign(size_t(run_.handles), Cursor{});
      for (IndexHandle* h : handles_)
        if (h == nullptr) Mismatch("reopen failed");
    }
  }

  void Trace(const std::string& what) {
    // Callers trace before the engine call, so the trace names the operation even if the call does
    // not return.
    last_ = what;
    if (std::getenv("VNK_MODEL_TRACE") != nullptr) std::fprintf(stderr, "%ld: %s\n", step_, what.c_str());
  }

  bool Mismatch(const std::string& what) {
    // The first mismatch is kept, since later ones may just follow from it. The result is false
    // either way, so callers can return it directly.
    if (error_.empty()) {
      std::ostringstream s;
      s << "seed " << run_.seed << " block size " << run_.blockSize << " step " << step_ << ": "
        << what << " (last: " << last_ << ")";
      error_ = s.str();
      if (std::getenv("VNK_MODEL_TRACE") != nullptr) Dump();
    }
    return false;
  }

  void Dump() {
    for (size_t i = 0; i < handles_.size(); ++i)
      std::fprintf(stderr, "engine cursor %zu: state %d block %u index %d\n", i,
                   handles_[i]->cursorState, handles_[i]->cursorBlock, handles_[i]->cursorIndex);
    // The blocks as the file holds them (the pool may hold newer ones).
    std::ifstream in(run_.path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t bs = size_t(run_.blockSize);
    for (size_t n = 1; (n + 1) * bs <= file.size(); ++n) {
      const auto* b = reinterpret_cast<const uint8_t*>(file.data() + n * bs);
      std::fprintf(stderr, "block %zu: lower %u prev %u next %u count %d:", n, btree::LowerBlock(b),
                   btree::PrevBlock(b), btree::NextBlock(b), btree::EntryCount(b));
      if (!btree::IsFree(b))
        for (int i = 0; i < btree::EntryCount(b); ++i)
          std::fprintf(stderr, " %.*s/%d", btree::KeyLengthAt(b, i),
                       reinterpret_cast<const char*>(btree::KeyAt(b, i)), btree::DataRefAt(b, i));
      std::fprintf(stderr, "\n");
    }
    // A handle of its own leaves the run's cursors where they are. It starts before the first
    // entry, so the walk lists the index as the engine sees it, including changes the file does
    // not hold yet.
    IndexHandle* d = engine_.IndexOpen(run_.path.c_str(), nullptr);
    int32_t ref = 0;
    std::fprintf(stderr, "engine:");
    while (d != nullptr && engine_.IndexNext(d, &ref) == 1) {
      char key[600] = {0};
      (void)engine_.IndexGetKey(d, key, sizeof key);  // a dump for the failure message; the zeros show what it missed
      std::fprintf(stderr, " %s/%d", key, ref);
    }
    std::fprintf(stderr, "\nmodel:");
    Pair p;
    for (bool ok = model_.First(&p); ok; ok = model_.Successor(p, &p))
      std::fprintf(stderr, " %s/%d", p.first.c_str(), p.second);
    std::fprintf(stderr, "\n");
    for (size_t i = 0; i < cursors_.size(); ++i)
      std::fprintf(stderr, "cursor %zu: state %d at %s/%d\n", i, cursors_[i].state,
                   cursors_[i].at.first.c_str(), cursors_[i].at.second);
    if (d != nullptr) (void)engine_.IndexClose(d);  // it only read, so its close writes nothing
  }

  void Check() {
    // What the steps since the file was opened changed passes the check of
    // the changed blocks as the whole passes the whole check.
    const IndexCheckReport changed = engine_.IndexCheckChanges(handles_[0]);
    if (!changed.ok())
      Mismatch("check of the changes " + std::to_string(changed.brokenCheck) + " at block " +
               std::to_string(changed.block) + " entry " + std::to_string(changed.entry) + ": " +
               changed.message);
    const IndexCheckReport r = engine_.IndexCheck(handles_[0]);
    if (!r.ok())
      Mismatch("check " + std::to_string(r.brokenCheck) + " at block " + std::to_string(r.block) +
               " entry " + std::to_string(r.entry) + ": " + r.message);
    else if (r.entries != model_.size())
      Mismatch("checker counts " + std::to_string(r.entries) + " entries, model " +
               std::to_string(model_.size()));
    for (size_t i = 0; i < handles_.size() && error_.empty(); ++i) CheckCursor(i);
  }

  // The engine's cursor against the model's: the key read under it, and
  // its reference through a step forward and back.
  void CheckCursor(size_t i) {
    IndexHandle* h = handles_[i];
    Cursor& c = cursors_[i];
    if (c.state != 1) return;
    std::string key(600, '\0');
    if (engine_.IndexGetKey(h, key.data(), int16_t(key.size())) != 1) {
      Mismatch("handle " + std::to_string(i) + " not on an entry");
      return;
    }
    // Model keys contain no zero bytes, so the first zero in the buffer marks the key's true
    // length, 0 for the empty key.
    key.resize(std::strlen(key.c_str()));
    if (key != c.at.first) {
      Mismatch("handle " + std::to_string(i) + " on key '" + key + "', model '" + c.at.first + "'");
      return;
    }
    // The reference is learnt by stepping, so the cursor goes one forward and one back. From the
    // last entry the first step gives INDEX_AFTER_LAST, and IndexPrev must then return to that
    // entry. Both steps are needed to leave the cursor where the model has it.
    int32_t ref = 0;
    const int16_t n = engine_.IndexNext(h, &ref);
    Pair next;
    const bool hasNext = model_.Successor(c.at, &next);
    if (n != (hasNext ? 1 : INDEX_AFTER_LAST) || (hasNext && ref != next.second)) {
      Mismatch("handle " + std::to_string(i) + " next gave " + std::to_string(n));
      return;
    }
    if (engine_.IndexPrev(h, &ref) != 1 || ref != c.at.second)
      Mismatch("handle " + std::to_string(i) + " cursor reference " + std::to_string(ref) +
               ", model " + std::to_string(c.at.second));
  }

  std::string RandomKey() { return keys_[std::uniform_int_distribution<size_t>(0, keys_.size() - 1)(rng_)]; }
  // Negative references sort below 0, where an inexact find starts, so such a find can land past
  // entries with the wanted key. The narrow range also makes pairs repeat.
  int32_t RandomRef() { return std::uniform_int_distribution<int32_t>(-20, 400)(rng_); }
  Pair RandomPair(int presentPercent) {
    if (!model_.empty() && std::uniform_int_distribution<int>(0, 99)(rng_) < presentPercent)
      return model_.Random(rng_);
    // This pair may still be in the model by chance, so callers ask Has instead of relying on the
    // percentage. The braces fix the order of the two draws, key first.
    return {RandomKey(), RandomRef()};
  }

  // Cursors on pair p move to the entry that followed it.
  void CursorsLeave(const Pair& p) {
    // This has to run before p is erased, since p's place in the model gives the successor.
    // Cursors of the other handles standing on p move too; with no entry after p they end at
    // INDEX_AFTER_LAST.
    Pair next;
    const bool hasNext = model_.Successor(p, &next);
    for (Cursor& c : cursors_) {
      if (c.state == 1 && c.at == p) {
        if (hasNext)
          c.at = next;
        else
          c.state = INDEX_AFTER_LAST;
      }
    }
  }

  bool ExpectFail(int16_t r, int16_t code, const char* what) {
    if (r != INDEX_FAIL || engine_.IndexErrorCode() != code)
      return Mismatch(std::string(what) + " gave " + std::to_string(r) + " code " +
                      std::to_string(engine_.IndexErrorCode()) + ", expected code " + std::to_string(code));
    return true;
  }

  void Step() {
    const size_t hi = std::uniform_int_distribution<size_t>(0, handles_.size() - 1)(rng_);
    IndexHandle* h = handles_[hi];
    Cursor& cur = cursors_[hi];
    // Of the 100 values, 40 insert, 25 delete, 10 replace, 8 find and 17 step.
    const int op = std::uniform_int_distribution<int>(0, 99)(rng_);
    std::ostringstream what;
    what << "[h" << hi << "] ";
    if (op < 40) {  // insert
      const Pair p = RandomPair(15);
      const int16_t allow = std::uniform_int_distribution<int>(0, 3)(rng_) != 0;
      what << "insert '" << p.first << "' " << p.second << " allow " << allow;
      Trace(what.str());
      const int16_t r = engine_.IndexInsert(h, p.first.data(), int16_t(p.first.size()), p.second, allow);
      // A present pair is refused whatever allow says, so it is tested first. With allow 0 and the
      // key present under another reference, a refusal and a success are both accepted, and a
      // success goes into the model.
      if (model_.Has(p)) {
        ExpectFail(r, INDEX_ERROR_PAIR_PRESENT, "insert of a present pair");
      } else if (!allow && model_.HasKey(p.first) && r == INDEX_FAIL) {
        ExpectFail(r, INDEX_ERROR_EQUAL_KEY, "insert of an equal key");
      } else if (r != 1) {
        Mismatch("insert gave " + std::to_string(r) + " code " + std::to_string(engine_.IndexErrorCode()));
      } else {
        // An insert leaves the expected cursors alone, even when the new pair falls right beside
        // one.
        model_.Insert(p);
      }
    } else if (op < 65) {  // delete
      const Pair p = RandomPair(80);
      what << "delete '" << p.first << "' " << p.second;
      Trace(what.str());
      const int16_t r = engine_.IndexDelete(h, p.first.data(), int16_t(p.first.size()), p.second);
      if (model_.empty()) {
        ExpectFail(r, INDEX_ERROR_EMPTY, "delete from an empty index");
      } else if (!model_.Has(p)) {
        ExpectFail(r, INDEX_ERROR_PAIR_ABSENT, "delete of an absent pair");
      } else if (r != 1) {
        Mismatch("delete gave " + std::to_string(r) + " code " + std::to_string(engine_.IndexErrorCode()));
      } else {
        CursorsLeave(p);
        model_.Erase(p);
      }
    } else if (op < 75) {  // replace
      const Pair o = RandomPair(85);
      // One time in three the new pair keeps the old key and draws a new reference. After that,
      // one time in 21, it becomes the old pair itself.
      Pair n = std::uniform_int_distribution<int>(0, 2)(rng_) == 0 ? Pair{o.first, RandomRef()}
                                                                    : RandomPair(10);
      if (std::uniform_int_distribution<int>(0, 20)(rng_) == 0) n = o;
      const int16_t allow = std::uniform_int_distribution<int>(0, 2)(rng_) != 0;
      what << "replace '" << o.first << "' " << o.second << " by '" << n.first << "' " << n.second
           << " allow " << allow;
      Trace(what.str());
      const int16_t r = engine_.IndexReplace(h, o.first.data(), int16_t(o.first.size()), o.second,
                                     n.first.data(), int16_t(n.first.size()), n.second, allow);
      if (engine_.IndexLastOperation() != INDEX_OP_REPLACE) Mismatch("operation code after replace");
      if (o == n) {
        // Replacing a pair by itself leaves the entries as they are. An absent pair is refused
        // only when this handle's cursor is on an entry; otherwise 1 is expected. A cursor of this
        // handle on the pair still moves to the next entry, while the other handles' cursors stay.
        if (cur.state == 1 && !model_.Has(o)) {
          ExpectFail(r, INDEX_ERROR_PAIR_ABSENT, "replace of an absent pair by itself");
        } else if (r != 1) {
          Mismatch("replace by itself gave " + std::to_string(r));
        } else if (cur.state == 1 && cur.at == o) {
          Pair next;
          if (model_.Successor(o, &next)) cur.at = next; else cur.state = INDEX_AFTER_LAST;
        }
      } else if (model_.Has(n) || model_.empty()) {
        ExpectFail(r, INDEX_ERROR_PAIR_PRESENT, "replace by a present pair");
      } else if (r == INDEX_FAIL && engine_.IndexErrorCode() == INDEX_ERROR_EQUAL_KEY && !allow &&
                 model_.HasKey(n.first) && o.first != n.first) {
        // refused: an equal key beside the new pair's place
      } else if (!model_.Has(o)) {
        // The branches follow the order of the refusals: new pair present, equal key, old pair
        // absent. Testing this one earlier would expect the wrong code when the new pair is
        // present and the old one is not.
        ExpectFail(r, INDEX_ERROR_PAIR_ABSENT, "replace of an absent pair");
      } else if (r != 1) {
        Mismatch("replace gave " + std::to_string(r) + " code " + std::to_string(engine_.IndexErrorCode()) +
                 " site " + std::to_string(engine_.IndexErrorSite()));
      } else {
        // The successor is taken before n goes in, so n cannot become it: with a/1 and c/1,
        // replacing a/1 by b/1 moves a cursor on a/1 to c/1, not to b/1.
        CursorsLeave(o);
        model_.Erase(o);
        model_.Insert(n);
      }
    } else if (op < 83) {  // find
      const bool exact = op < 79;
      const Pair p = RandomPair(50);
      // An inexact find looks for the first entry not below (key, 0). If k is present only as k/-5
      // and another key follows, it lands on that key and INDEX_OTHER_KEY is expected.
      Pair want{p.first, exact ? p.second : 0};
      int32_t ref = want.second;
      what << (exact ? "find exact '" : "find '") << p.first << "' " << want.second;
      Trace(what.str());
      const int16_t r = exact ? engine_.IndexFindExact(h, p.first.data(), int16_t(p.first.size()), &ref)
                              : engine_.IndexFind(h, p.first.data(), int16_t(p.first.size()), &ref);
      Pair at;
      const bool any = model_.LowerBoundPair(want, &at);
      if (!any) {
        if (r != INDEX_AFTER_LAST) Mismatch("find gave " + std::to_string(r) + ", expected -3");
        cur.state = INDEX_AFTER_LAST;
      } else {
        const bool equal = at.first == p.first && (!exact || at.second == want.second);
        if (r != (equal ? INDEX_FOUND : INDEX_OTHER_KEY) || ref != at.second)
          Mismatch("find gave " + std::to_string(r) + " ref " + std::to_string(ref));
        cur.state = 1;
        cur.at = at;
      }
    } else {  // steps
      const bool forward = op < 92;
      what << (forward ? "next" : "prev") << " on handle " << hi;
      Trace(what.str());
      int32_t ref = 0;
      const int16_t r = forward ? engine_.IndexNext(h, &ref) : engine_.IndexPrev(h, &ref);
      Pair to;
      bool has;
      if (forward)
        has = cur.state == -2 ? model_.First(&to) : cur.state == 1 ? model_.Successor(cur.at, &to) : false;
      else
        has = cur.state == INDEX_AFTER_LAST ? model_.Last(&to) : cur.state == 1 ? model_.Predecessor(cur.at, &to) : false;
      // A cursor already at the end it moves towards stays there and gives the same code again. In
      // an empty index a step forward from before the first entry arrives after the last.
      const int16_t end = forward ? INDEX_AFTER_LAST : INDEX_BEFORE_FIRST;
      if (has) {
        if (r != 1 || ref != to.second) Mismatch("step gave " + std::to_string(r) + " ref " + std::to_string(ref));
        cur.state = 1;
        cur.at = to;
      } else {
        if (r != end) Mismatch("step gave " + std::to_string(r) + " at the end");
        cur.state = end;
      }
    }
  }

  ModelRun run_;
  std::mt19937 rng_;
  std::vector<std::string> keys_;
  Model model_;
  std::vector<IndexHandle*> handles_;
  // cursors_[i] belongs to handles_[i], so Start and Reopen rebuild the two lists together.
  std::vector<Cursor> cursors_;
  std::string error_;
  std::string last_;
  long step_ = 0;
  IndexEngine engine_;
};

}  // namespace

std::string RunModel(const ModelRun& run) { return Runner(run).Run(); }

}  // namespace vnk::test
