// The list's order, kept in the profile beside the configuration record.
#include "core/list_order.h"

#include <gtest/gtest.h>

#include <string>

#include "core/config_record.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

// Adds nothing to the base; it only gives these tests a suite name of their own.
class ListOrderTest : public test::PlatformTest {};

TEST_F(ListOrderTest, TheOrderIsStoredBesideTheRecordWhichKeepsItsBytes) {
  ConfigRecord record;
  SetFirstRunDefaults(&record, 120, 40);
  SetConfigText(record.outboundDir, "/var/spool/ftn/out");
  ASSERT_TRUE(SaveConfig(profile, record).ok());
  std::string before;
  ASSERT_TRUE(profile.Query("VNK", "VNK_CONFIG", &before));

  EXPECT_EQ(LoadListOrder(profile), ListOrder{});  // none stored: address order
  ASSERT_TRUE(SaveListOrder(profile, ListOrder{SortBy::kSize, true}).ok());
  std::string stored;
  ASSERT_TRUE(profile.Query("VNK", "VNK_LIST_ORDER", &stored));
  // The first byte is the key, 3 for kSize, and the second is 1 for reversed.
  EXPECT_EQ(stored, std::string("\x03\x01", 2));
  EXPECT_EQ(LoadListOrder(profile), (ListOrder{SortBy::kSize, true}));

  std::string after;
  ASSERT_TRUE(profile.Query("VNK", "VNK_CONFIG", &after));
  // Equality with the earlier bytes shows that saving the order rewrites nothing in the record's
  // value.
  EXPECT_EQ(after, before);
  EXPECT_EQ(after.size(), CONFIG_RECORD_SIZE);
  ConfigRecord loaded;
  EXPECT_TRUE(LoadConfig(profile, &loaded));
}

TEST_F(ListOrderTest, AValueThatIsNoOrderReadsAsAddressOrder) {
  // In turn: a key of 5, a direction that is neither 0 nor 1, one byte too few, one too many, and
  // address order reversed. Explicit lengths are needed because several values contain NULs.
  for (const std::string& value : {std::string("\x05\x00", 2), std::string("\x02\x02", 2),
                                   std::string("\x02", 1), std::string("\x02\x00\x00", 3),
                                   std::string("\x00\x01", 2)}) {
    ASSERT_TRUE(profile.Write("VNK", "VNK_LIST_ORDER", value).ok());
    EXPECT_EQ(LoadListOrder(profile), ListOrder{}) << value.size();
  }
}

// Needs no profile, as the next order follows from the current one and the chosen key alone.
// Choosing size twice gives ascending, then reversed; choosing name after that starts ascending
// again, so the direction does not carry over.
TEST(NextListOrder, AKeyAscendsThenTurnsRoundAndAddressIsNeverReversed) {
  struct Case {
    ListOrder now;
    SortBy chosen;
    ListOrder next;
  } cases[] = {
      {{}, SortBy::kSize, {SortBy::kSize, false}},
      {{SortBy::kSize, false}, SortBy::kSize, {SortBy::kSize, true}},
      {{SortBy::kSize, true}, SortBy::kSize, {SortBy::kSize, false}},
      {{SortBy::kSize, true}, SortBy::kName, {SortBy::kName, false}},
      {{SortBy::kDate, true}, SortBy::kAddress, {}},
      {{}, SortBy::kAddress, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(NextListOrder(c.now, c.chosen), c.next);
}

}  // namespace
}  // namespace vnk
