// The engine's two key orders against the rules they are defined by, byte
// by byte and field by field, and searches under them against a sorted
// model.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "index_test_util.h"

namespace vnk::test {
namespace {

// DefaultCompare as its rule says: an empty key first; then byte by byte,
// unsigned, A to Z folded to a to z; then the shorter key first.
int DefaultRule(const std::string& a, const std::string& b) {
  if (a.empty()) return b.empty() ? 0 : -1;
  if (b.empty()) return 1;
  auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const int x = fold(uint8_t(a[i])), y = fold(uint8_t(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// WordCompare as its rule says: four 16-bit little-endian words, a missing
// byte 0, bytes from 8 on not looked at.
int WordRule(const std::string& a, const std::string& b) {
  auto byte = [](const std::string& k, size_t i) { return i < k.size() ? uint8_t(k[i]) : 0; };
  for (size_t w = 0; w < 8; w += 2) {
    const int x = byte(a, w) | (byte(a, w + 1) << 8), y = byte(b, w) | (byte(b, w + 1) << 8);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int16_t Apply(IndexCompare order, const std::string& a, const std::string& b) {
  return order(reinterpret_cast<const uint8_t*>(a.data()), int16_t(a.size()),
               reinterpret_cast<const uint8_t*>(b.data()), int16_t(b.size()));
}

// Keys of the bytes the orders treat alike or apart: the letters and their
// neighbours in ASCII, zero and bytes of 0x80 and up; often one key is the
// other with another letter case or cut short.
std::pair<std::string, std::string> RandomPair(std::mt19937& rng, size_t maxLength) {
  static const char alphabet[] = "AZaz@[`{Mm09 \x00\x01\x7f\x80\xc1\xe0\xff";
  auto key = [&](size_t length) {
    std::string k;
    for (size_t i = 0; i < length; ++i) k += alphabet[rng() % (sizeof alphabet - 1)];
    return k;
  };
  std::string a = key(rng() % (maxLength + 1)), b;
  switch (rng() % 4) {
    case 0: b = key(rng() % (maxLength + 1)); break;
    case 1:  // another letter case here and there
      b = a;
      for (char& c : b)
        if (rng() % 2 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 0x20;
      break;
    case 2: b = a.substr(0, rng() % (a.size() + 1)); break;  // a prefix
    default:  // one byte changed
      b = a;
      if (!b.empty()) b[rng() % b.size()] = alphabet[rng() % (sizeof alphabet - 1)];
  }
  return {a, b};
}

// The orders, each with its rule and the longest keys to try it with.
struct Order {
  const char* name;
  IndexCompare order;
  int (*rule)(const std::string&, const std::string&);
  size_t maxLength;
};
const Order kOrders[] = {{"DefaultCompare", DefaultCompare, DefaultRule, 40},
                         {"WordCompare", WordCompare, WordRule, 11}};

TEST(KeyOrderTest, EachOrderFollowsItsRule) {
  std::mt19937 rng(7);
  for (const Order& c : kOrders) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 50000; ++i) {
      const auto [a, b] = RandomPair(rng, c.maxLength);
      ASSERT_EQ(Apply(c.order, a, b), c.rule(a, b)) << testing::PrintToString(a) << " vs "
                                                    << testing::PrintToString(b);
      ASSERT_EQ(Apply(c.order, b, a), -c.rule(a, b));
    }
  }
}

class KeyOrderSearchTest : public IndexTest {};

// Finds in an index of several levels under each order land where a lower
// bound in the sorted model lands.
TEST_F(KeyOrderSearchTest, FindsLandAsInTheSortedModel) {
  std::mt19937 rng(11);
  for (const Order& c : kOrders) {
    SCOPED_TRACE(c.name);
    IndexHandle* h = Create(std::string(c.name) + ".ndx", 128, c.order);
    ASSERT_NE(h, nullptr);
    std::vector<std::pair<std::string, int32_t>> model;
    for (int i = 0; i < 600; ++i) {
      std::string k = RandomPair(rng, c.maxLength).first;
      if (c.order == WordCompare) k.resize(rng() % 2 ? 6 : 8, '\0');  // addresses, with a point or not
      const int32_t ref = int32_t(rng() % 50);
      auto same = [&](const auto& e) { return c.rule(e.first, k) == 0 && e.second == ref; };
      if (std::any_of(model.begin(), model.end(), same)) continue;
      ASSERT_EQ(Insert(h, k, ref), 1);
      model.emplace_back(k, ref);
    }
    auto less = [&](const std::pair<std::string, int32_t>& x, const std::pair<std::string, int32_t>& y) {
      const int o = c.rule(x.first, y.first);
      return o != 0 ? o < 0 : x.second < y.second;
    };
    std::sort(model.begin(), model.end(), less);
    for (int i = 0; i < 2000; ++i) {
      std::string probe = i % 2 ? model[rng() % model.size()].first : RandomPair(rng, c.maxLength).first;
      const int32_t wanted = int32_t(rng() % 50);
      const auto at = std::lower_bound(model.begin(), model.end(), std::pair{probe, wanted}, less);
      int32_t ref = wanted;
      const IndexResult r = engine_.IndexFindExact(h, probe.data(), int16_t(probe.size()), &ref);
      if (at == model.end()) {
        EXPECT_EQ(r, INDEX_AFTER_LAST) << testing::PrintToString(probe);
        continue;
      }
      EXPECT_EQ(ref, at->second) << testing::PrintToString(probe);
      EXPECT_EQ(r, c.rule(at->first, probe) == 0 && at->second == wanted ? INDEX_FOUND : INDEX_OTHER_KEY);
    }
    EXPECT_INDEX_SOUND(engine_, h);
  }
}

}  // namespace
}  // namespace vnk::test
