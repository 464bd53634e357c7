// The order the outbound list is shown in, kept in the profile beside the
// configuration record, under a key of its own: the record keeps its 619
// bytes, and a profile without the key loads and saves as it always did
// (the list is then in address order).
//
// Application "VNK", key "VNK_LIST_ORDER", two bytes:
//
//   OFFSET WIDTH FIELD
//        0     1 by        0 address, 1 type, 2 date, 3 size, 4 name
//        1     1 reversed  0 or 1: the order turned round
//
// A value of another size, or a "by" or "reversed" byte out of range, reads
// as address order.
#ifndef VNK_CORE_LIST_ORDER_H_
#define VNK_CORE_LIST_ORDER_H_

#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"

namespace vnk {

class ProfileStore;

enum class SortBy : uint8_t { kAddress, kType, kDate, kSize, kName };
inline constexpr int SORT_BY_COUNT = 5;

struct ListOrder {
  SortBy by = SortBy::kAddress;
  bool reversed = false;

  friend bool operator==(const ListOrder&, const ListOrder&) = default;
};

inline constexpr const char* kProfileListOrderKey = "VNK_LIST_ORDER";
inline constexpr size_t LIST_ORDER_SIZE = 2;
inline constexpr size_t LIST_ORDER_BY = 0;
inline constexpr size_t LIST_ORDER_REVERSED = 1;

// The order the profile holds; address order when it holds none.
ListOrder LoadListOrder(ProfileStore& profile);
// Stores the order; fails, with the system's reason, when the profile could
// not be written (what is stored is then as it was).
FsStatus SaveListOrder(ProfileStore& profile, const ListOrder& order);

// The order that sorting by `chosen` while `current` is in force gives: by it
// ascending, or `current` turned round when it sorts by it already.  Address
// order is never turned round.
ListOrder NextListOrder(const ListOrder& current, SortBy chosen);

}  // namespace vnk

#endif  // VNK_CORE_LIST_ORDER_H_
