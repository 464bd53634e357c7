/*
 * Checks the string resources by id: their texts, lengths that fit a buffer with its closing zero,
 * and the answers for unknown ids.
 */
#include "resources/string_table.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace vnk {
namespace {

TEST(StringTable, HoldsTheFourStrings) {
  ASSERT_NE(LoadStringResource(3001), nullptr);
  EXPECT_STREQ(LoadStringResource(3001), "Vornak");
  EXPECT_STREQ(LoadStringResource(3003), "VNK.HLP");
  EXPECT_STREQ(LoadStringResource(3004), "Vornak Help");

  const char* title = LoadStringResource(3002);
  ASSERT_NE(title, nullptr);
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(std::string(title).rfind("Vornak ", 0), 0u) << title;
  EXPECT_GT(std::strlen(title), std::strlen("Vornak ")) << "no version mark";
}

TEST(StringTable, TextsFitTheBuffersTheyAreLoadedInto) {
  EXPECT_LE(std::strlen(LoadStringResource(3001)), 59u);
  EXPECT_LE(std::strlen(LoadStringResource(3002)), 59u);
  EXPECT_LE(std::strlen(LoadStringResource(3003)), 19u);
  EXPECT_LE(std::strlen(LoadStringResource(3004)), 19u);
}

TEST(StringTable, UnknownIdGivesNull) {
  EXPECT_EQ(LoadStringResource(3000), nullptr);
  EXPECT_EQ(LoadStringResource(3049), nullptr);
  // StringResource gives an empty string where LoadStringResource gives null.
  EXPECT_STREQ(StringResource(3049), "");
  EXPECT_EQ(LoadStringResource(4001), nullptr);
}

}  // namespace
}  // namespace vnk
