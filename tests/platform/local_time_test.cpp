#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace vnk {
namespace {

std::string Text(const FileDateTime& d) {
  char text[32];
  snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", d.year, d.month, d.day, d.hour,
           d.minute, d.second);
  return text;
}

// The time zone of the process for the test's life.
class ZoneTest : public ::testing::Test {
 protected:
  void Use(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneTest() override {
    unsetenv("TZ");
    tzset();
  }
};

// The converter gives what the C library gives, second by second across
// the switches to and from summer time (of whole hours, half an hour, and
// in zones whose offset is not a whole hour), in any order of the times.
TEST_F(ZoneTest, ConvertsAsTheCLibraryDoes) {
  // 2024-03-31 01:00 UTC (Berlin forward), 2024-10-27 01:00 UTC (back);
  // 2024-04-06 15:00 UTC and 2024-10-05 15:30 UTC (Lord Howe, half an hour).
  const int64_t switches[] = {1711846800, 1729990800, 1712415600, 1728142200};
  for (const char* zone : {"UTC", "Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns",
                           "Asia/Kathmandu"}) {
    SCOPED_TRACE(zone);
    Use(zone);
    LocalTimeConverter times;
    std::vector<int64_t> seconds;
    for (int64_t s : switches)
      for (int64_t t = s - 2 * 3600; t <= s + 2 * 3600; t += 61) seconds.push_back(t);
    std::mt19937_64 random(42);
    for (int i = 0; i < 2000; ++i)
      seconds.push_back(int64_t(random() % (int64_t(1) << 33)) - (int64_t(1) << 31));
    std::shuffle(seconds.begin(), seconds.end(), random);
    for (int64_t t : seconds) ASSERT_EQ(Text(times.Convert(t)), Text(LocalDateTime(t))) << t;
  }
}

}  // namespace
}  // namespace vnk
