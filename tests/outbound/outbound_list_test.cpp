#include "outbound/outbound_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vnk {
namespace {

// The order rule as it is defined: a walk from the front to the first entry
// whose key is greater.  The harness does every step on the real list and
// on this plain vector and compares them.
class Harness {
 public:
  explicit Harness(uint32_t seed) : rng_(seed) {}

  OutboundEntry* Sorted(NetAddress a, uint32_t typeWord) {
    OutboundEntry* raw = Make(a, typeWord);
    EntryKey k = SortKey(*raw);
    auto at = std::find_if(ref_.begin(), ref_.end(),
                           [&](OutboundEntry* x) { return SortKey(*x) > k; });
    ref_.insert(at, raw);
    EXPECT_EQ(list_.InsertSorted(raw), raw);
    return raw;
  }

  // A batch by key, as a scan puts the files of its directory in (and its
  // bundles and ticks into the list that holds the lines of its lists).
  void SortedAll(const std::vector<std::pair<NetAddress, uint32_t>>& files) {
    std::vector<OutboundEntry*> batch;
    for (const auto& [a, t] : files) {
      batch.push_back(Make(a, t));
      OutboundEntry* raw = batch.back();
      EntryKey k = SortKey(*raw);
      ref_.insert(std::find_if(ref_.begin(), ref_.end(),
                               [&](OutboundEntry* x) { return SortKey(*x) > k; }),
                  raw);
    }
    list_.InsertSortedAll(&batch);
    EXPECT_TRUE(batch.empty());
  }

  OutboundEntry* Behind(OutboundEntry* after, OutboundEntry* parent, uint32_t typeWord) {
    OutboundEntry* raw = Make(parent != nullptr ? parent->address : after->address, typeWord);
    raw->parent = parent;
    ref_.insert(std::find(ref_.begin(), ref_.end(), after) + 1, raw);
    EXPECT_EQ(list_.InsertBehind(after, raw), raw);
    return raw;
  }

  void Remove(OutboundEntry* e) {
    ref_.erase(std::find(ref_.begin(), ref_.end(), e));
    list_.Unlink(e);
  }

  // The list equals the reference, its links are sound, and every parent
  // is an entry of the list standing before its listed entry.
  void Check(const std::string& step) {
    std::vector<OutboundEntry*> got;
    for (OutboundEntry* e = list_.front(); e != nullptr; e = e->next) got.push_back(e);
    ASSERT_EQ(got, ref_) << step;
    ASSERT_EQ(list_.size(), ref_.size()) << step;
    ASSERT_TRUE(list_.CheckLinks()) << step;
    std::set<const OutboundEntry*> before;
    for (OutboundEntry* e : got) {
      if (e->parent != nullptr) {
        ASSERT_TRUE(before.count(e->parent)) << step << ": dangling parent";
      }
      before.insert(e);
    }
  }

  uint32_t Random(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

  NetAddress RandomNode() {
    static const NetAddress nodes[] = {{1, 1, 1, 0}, {1, 1, 2, 0}, {1, 2, 1, 0}, {2, 1, 1, 0},
                                       {1, 1, 1, 3}};
    return nodes[Random(5)];
  }

  // The types a directory scan puts in by key, with a flavor where they have one.
  uint32_t RandomFileType() {
    static const uint32_t types[] = {TYPE_BUSY,     TYPE_ATTACH_LIST, TYPE_ARCMAIL,
                                     TYPE_PACKET,   TYPE_REQUEST,     TYPE_NO_CONNECT,
                                     TYPE_BAD_ZONE, TYPE_OTHER,       TYPE_CALL_BUSY,
                                     TYPE_HELD,     TYPE_TRIES};
    uint32_t t = types[Random(11)];
    if (t == TYPE_ATTACH_LIST || t == TYPE_PACKET) t |= FlavorWord(1u << Random(5));
    return t;
  }

  OutboundEntry* RandomEntry() {
    return ref_.empty() ? nullptr : ref_[Random(uint32_t(ref_.size()))];
  }

  const std::vector<OutboundEntry*>& ref() const { return ref_; }
  OutboundList& list() { return list_; }

 private:
  OutboundEntry* Make(NetAddress a, uint32_t typeWord) {
    OutboundEntry* e = list_.NewEntry(std::to_string(++made_));
    e->address = a;
    e->typeWord = typeWord;
    return e;
  }

  std::mt19937 rng_;
  OutboundList list_;
  std::vector<OutboundEntry*> ref_;
  int made_ = 0;
};

// One scan as the program makes it (files by key, one by one or as one
// batch, then the lines of every list behind it, then the ticks by key),
// followed by the commands that change the list in place and by insertions
// into the disturbed list.
void RunScanAndCommands(uint32_t seed) {
  Harness h(seed);
  uint32_t files = h.Random(80);
  bool batch = seed % 2 == 0;
  std::vector<std::pair<NetAddress, uint32_t>> found;
  for (uint32_t i = 0; i < files; ++i) {
    NetAddress a = h.RandomNode();
    uint32_t t = h.RandomFileType();
    if (t == TYPE_OTHER) a = NetAddress{};
    if (batch) {
      found.emplace_back(a, t);
    } else {
      h.Sorted(a, t);
      h.Check("file " + std::to_string(i));
    }
  }
  if (batch) {
    h.SortedAll(found);
    h.Check("batch");
    // Into a list that is not empty a batch merges as one by one.
    if (seed % 4 == 0) {
      h.SortedAll({{h.RandomNode(), TYPE_PACKET}, {h.RandomNode(), TYPE_ATTACH_LIST}});
      h.Check("second batch");
    }
  }
  for (OutboundEntry* e = h.list().front(); e != nullptr; e = e->next) {
    uint32_t t = TypeBits(e->typeWord);
    if (t != TYPE_ATTACH_LIST && t != TYPE_REQUEST) continue;
    uint32_t lines = h.Random(4);
    OutboundEntry* last = e;
    for (uint32_t i = 0; i < lines; ++i)
      last = h.Behind(last, e, t == TYPE_ATTACH_LIST ? TYPE_ATTACHED_FILE : TYPE_REQUESTED_FILE);
  }
  h.Check("listed entries");
  uint32_t ticks = h.Random(10);
  for (uint32_t i = 0; i < ticks; ++i) {
    h.Sorted(h.Random(3) == 0 ? NetAddress{} : h.RandomNode(), TYPE_TICK);
    h.Check("tick " + std::to_string(i));
  }
  for (int step = 0; step < 60; ++step) {
    std::string what = "step " + std::to_string(step);
    OutboundEntry* e = h.RandomEntry();
    switch (h.Random(6)) {
      case 0: {  // any type by key, lists and listed types included
        uint32_t t = 1u << h.Random(11);
        h.Sorted(h.RandomNode(), t | (h.Random(2) ? FlavorWord(4) : 0));
        break;
      }
      case 1: {  // a listed entry behind a list or behind one of its lines
        if (e == nullptr) break;
        OutboundEntry* parent = nullptr;
        for (OutboundEntry* p = e; p != nullptr; p = p->prev) {
          uint32_t t = TypeBits(p->typeWord);
          if (t == TYPE_ATTACH_LIST || t == TYPE_REQUEST) {
            parent = p;
            break;
          }
        }
        h.Behind(e, parent, TYPE_ATTACHED_FILE);
        break;
      }
      case 2:
        if (e != nullptr) h.Remove(e);
        break;
      case 3:  // re-address in place
        if (e != nullptr) h.list().SetAddress(e, h.RandomNode());
        break;
      case 4:
        if (e != nullptr) h.list().SetTypeWord(e, h.RandomFileType());
        break;
      case 5: {  // a batch into the disturbed list, as a scan places bundles and ticks
        std::vector<std::pair<NetAddress, uint32_t>> batch;
        for (uint32_t n = h.Random(5); n > 0; --n)
          batch.emplace_back(h.RandomNode(), h.Random(2) ? TYPE_TICK : h.RandomFileType());
        h.SortedAll(batch);
        break;
      }
    }
    h.Check(what);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(OutboundListTest, InsertSortedGivesTheWalksOrder) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunScanAndCommands(seed);
    if (HasFatalFailure()) return;
  }
}

TEST(OutboundListTest, LargeScanGivesTheWalksOrder) {
  Harness h(20240611);
  for (int i = 0; i < 6000; ++i) {
    NetAddress a{1, uint16_t(h.Random(40)), uint16_t(h.Random(40)), 0};
    h.Sorted(a, h.RandomFileType());
  }
  h.Check("files");
  Harness b(20240612);
  std::vector<std::pair<NetAddress, uint32_t>> found;
  for (int i = 0; i < 6000; ++i)
    found.emplace_back(NetAddress{1, uint16_t(b.Random(40)), uint16_t(b.Random(40)), 0},
                       b.RandomFileType());
  b.SortedAll(found);
  b.Check("batch");
  for (OutboundEntry* e = h.list().front(); e != nullptr; e = e->next) {
    if (TypeBits(e->typeWord) != TYPE_ATTACH_LIST) continue;
    OutboundEntry* last = e;
    for (int i = 0; i < 3; ++i) last = h.Behind(last, e, TYPE_ATTACHED_FILE);
  }
  for (int i = 0; i < 500; ++i)
    h.Sorted({1, uint16_t(h.Random(40)), uint16_t(h.Random(40)), 0}, TYPE_TICK);
  h.Check("ticks");
  for (int i = 0; i < 2000; ++i) h.Remove(h.RandomEntry());
  h.Check("removals");
}

TEST(OutboundListTest, EqualKeysKeepTheirOrderAndListedEntriesFollowTheirList) {
  OutboundList list;
  auto make = [&](const char* name, uint32_t typeWord) {
    OutboundEntry* e = list.NewEntry(name);
    e->address = {1, 120, 45, 0};
    e->typeWord = typeWord;
    return e;
  };
  OutboundEntry* clo = list.InsertSorted(make("clo", TYPE_ATTACH_LIST | FlavorWord(FLAVOR_CRASH)));
  OutboundEntry* flo = list.InsertSorted(make("flo", TYPE_ATTACH_LIST));
  OutboundEntry* file = make("clo-file", TYPE_ATTACHED_FILE);
  file->parent = clo;
  OutboundEntry* listed = list.InsertBehind(clo, file);
  list.InsertSorted(make("tick", TYPE_TICK));
  list.InsertSorted(make("hlo", TYPE_ATTACH_LIST | FlavorWord(FLAVOR_HOLD)));
  std::vector<std::string> order;
  for (OutboundEntry* e = list.front(); e != nullptr; e = e->next)
    order.push_back(std::string(e->name));
  // A list that comes after the lines were read goes in front of the first
  // line, as the walk from the front puts it.
  EXPECT_EQ(order, (std::vector<std::string>{"clo", "hlo", "clo-file", "flo", "tick"}));

  // A list that leaves takes nothing with it; its lines lose their parent.
  list.Unlink(clo);
  EXPECT_EQ(listed->parent, nullptr);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_TRUE(list.CheckLinks());
  EXPECT_EQ(flo->prev, listed);
}

}  // namespace
}  // namespace vnk
