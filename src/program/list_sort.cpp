#include "program/list_sort.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "outbound/outbound_entry.h"
#include "program/program.h"

namespace vnk {

namespace {

// One row with the lines under it, as it moves.
struct Group {
  uint64_t key;
  uint32_t first;  // its first row, in list order
  uint32_t count;
};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The first eight bytes of the name in lower case, as a number that orders
// as they do.
uint64_t NamePrefix(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i)
    key = (key << 8) | (i < name.size() ? uint8_t(LowerAscii(name[i])) : 0);
  return key;
}

// The rest of two names whose first eight bytes are alike, compared with
// letter case ignored: below zero when `a` comes first.
int CompareRest(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 8; i < n; ++i) {
    const uint8_t x = uint8_t(LowerAscii(a[i])), y = uint8_t(LowerAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

uint64_t TimeKey(const FileDateTime& t) {
  return (uint64_t(t.year) << 40) | (uint64_t(t.month) << 32) | (uint64_t(t.day) << 24) |
         (uint64_t(t.hour) << 16) | (uint64_t(t.minute) << 8) | t.second;
}

uint64_t KeyOf(const OutboundEntry& e, SortBy by) {
  switch (by) {
    case SortBy::kType: return (uint64_t(TypeRank(e.typeWord)) << 32) | FlavorOf(e.typeWord);
    case SortBy::kDate: return TimeKey(e.lastWrite);
    case SortBy::kSize: return e.size;
    case SortBy::kName: return NamePrefix(e.name);
    case SortBy::kAddress: break;
  }
  return 0;
}

// Sorts the groups by key, stably (the groups come in list order), the
// keys turned round when `reversed`: a radix sort, one pass per byte in
// which the keys differ.
void RadixSort(std::vector<Group>* groups, bool reversed) {
  uint64_t some = 0, every = ~uint64_t(0);
  for (Group& g : *groups) {
    if (reversed) g.key = ~g.key;
    some |= g.key;
    every &= g.key;
  }
  const uint64_t varying = some ^ every;  // the bits in which the keys differ
  std::vector<Group> other(groups->size());
  for (unsigned shift = 0; shift < 64; shift += 8) {
    if (((varying >> shift) & 0xFF) == 0) continue;
    size_t count[257] = {};
    for (const Group& g : *groups) ++count[((g.key >> shift) & 0xFF) + 1];
    for (size_t i = 1; i < 257; ++i) count[i] += count[i - 1];
    for (const Group& g : *groups) other[count[(g.key >> shift) & 0xFF]++] = g;
    groups->swap(other);
  }
}

}  // namespace

std::vector<ListRecord*> SortRows(OutboundRows& rows, const ListOrder& order) {
  if (order.by == SortBy::kAddress) {
    // An empty order gives the rows back their list order.
    std::vector<ListRecord*> records = SetRowOrder(rows, {});
    RecomputeShownAddresses(rows);
    return records;
  }
  const size_t n = rows.size();
  std::vector<Group> groups;
  groups.reserve(n);
  const OutboundEntry* head = nullptr;  // the entry of the last group's first row
  for (size_t i = 0; i < n; ++i) {
    const OutboundEntry* e = rows.InListOrder(i)->entry();
    // A line stays with the row before it when that is its list (or
    // another line of it).
    if (e != nullptr && IsListedEntry(*e) && !groups.empty() && e->parent != nullptr &&
        e->parent == head) {
      ++groups.back().count;
      continue;
    }
    head = e;
    groups.push_back(Group{e != nullptr ? KeyOf(*e, order.by) : 0, uint32_t(i), 1});
  }
  if (order.by == SortBy::kName) {
    const bool reversed = order.reversed;
    auto name = [&](const Group& g) {
      const OutboundEntry* e = rows.InListOrder(g.first)->entry();
      return e != nullptr ? e->name : std::string_view();
    };
    std::sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
      if (a.key != b.key) return reversed ? a.key > b.key : a.key < b.key;
      const int c = CompareRest(name(a), name(b));
      if (c != 0) return reversed ? c > 0 : c < 0;
      return a.first < b.first;  // files alike stay in address order
    });
  } else {
    RadixSort(&groups, order.reversed);  // stable: files alike stay in address order
  }
  std::vector<EntryRow*> shown;
  shown.reserve(n);
  for (const Group& g : groups)
    for (uint32_t k = 0; k < g.count; ++k) shown.push_back(rows.InListOrder(g.first + k));
  std::vector<ListRecord*> records = SetRowOrder(rows, std::move(shown));
  RecomputeShownAddresses(rows);
  return records;
}

void SetListOrder(Program& program, const ListOrder& order) {
  program.listOrder = order;
  std::vector<ListRecord*> records = SortRows(program.rows, order);
  // Rows whose entries an action took away are no longer in the view.
  std::erase_if(records, [](const ListRecord* r) { return r->owner == nullptr; });
  if (program.queue.shown()) {
    program.queue.listAside_.records = std::move(records);
  } else {
    program.ui.List().Reorder(std::move(records));
  }
  if (FsStatus saved = SaveListOrder(program.profile, order); !saved)
    ReportSaveFailure(program, saved);
}

}  // namespace vnk
