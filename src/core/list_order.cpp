/*
 * Reads and writes the list's sort order as two profile bytes, and works out the order that
 * follows when a sort is chosen.
 */
#include "core/list_order.h"

#include <string>
#include <string_view>

#include "core/config_record.h"
#include "platform/profile.h"

namespace vnk {

ListOrder LoadListOrder(ProfileStore& profile) {
  std::string value;
  ListOrder order;
  if (!profile.Query(kProfileApplication, kProfileListOrderKey, &value) ||
      value.size() != LIST_ORDER_SIZE)
    return order;
  // Read as unsigned, so that a byte of 0x80 or more fails the range check instead of passing as
  // negative.
  const uint8_t by = uint8_t(value[LIST_ORDER_BY]);
  const uint8_t reversed = uint8_t(value[LIST_ORDER_REVERSED]);
  if (by >= SORT_BY_COUNT || reversed > 1) return order;
  order.by = SortBy(by);
  order.reversed = reversed == 1 && order.by != SortBy::kAddress;
  return order;
}

FsStatus SaveListOrder(ProfileStore& profile, const ListOrder& order) {
  const char bytes[LIST_ORDER_SIZE] = {char(order.by), char(order.reversed ? 1 : 0)};
  return profile.Write(kProfileApplication, kProfileListOrderKey,
                       std::string_view(bytes, sizeof bytes));
}

ListOrder NextListOrder(const ListOrder& current, SortBy chosen) {
  if (chosen == SortBy::kAddress) return ListOrder{};
  // Choosing size while size ascending is in force gives it reversed; choosing it again gives
  // ascending.
  if (current.by == chosen) return ListOrder{chosen, !current.reversed};
  return ListOrder{chosen, false};
}

}  // namespace vnk
