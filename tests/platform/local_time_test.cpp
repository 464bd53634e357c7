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

// Times around switches to and from summer time, every 61 seconds,
// and anywhere in 1902 to 2038, in no order: 2024-03-31 01:00 UTC
// (Berlin forward), 2024-10-27 01:00 UTC (back); 2024-04-06 15:00 UTC and
// 2024-10-05 15:30 UTC (Lord Howe, half an hour).
std::vector<int64_t> Times() {
  const int64_t switches[] = {1711846800, 1729990800, 1712415600, 1728142200};
  std::vector<int64_t> seconds;
  for (int64_t s : switches)
    for (int64_t t = s - 2 * 3600; t <= s + 2 * 3600; t += 61) seconds.push_back(t);
  std::mt19937_64 random(42);
  for (int i = 0; i < 2000; ++i)
    seconds.push_back(int64_t(random() % (int64_t(1) << 33)) - (int64_t(1) << 31));
  std::shuffle(seconds.begin(), seconds.end(), random);
  return seconds;
}

// The converter gives what the C library gives, second by second across
// the switches to and from summer time (of whole hours, half an hour, and
// in zones whose offset is not a whole hour), in any order of the times.
TEST_F(ZoneTest, ConvertsAsTheCLibraryDoes) {
  for (const char* zone : {"UTC", "Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns",
                           "Asia/Kathmandu"}) {
    SCOPED_TRACE(zone);
    Use(zone);
    LocalTimeConverter times;
    for (int64_t t : Times()) ASSERT_EQ(Text(times.Convert(t)), Text(LocalDateTime(t))) << t;
  }
}

// Back from local time: what the C library gives, for the times of files
// around the same switches and anywhere; and the time between two local
// times is the real time between, across a switch too.
TEST_F(ZoneTest, ConvertsBackAsTheCLibraryDoes) {
  for (const char* zone : {"UTC", "Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns"}) {
    SCOPED_TRACE(zone);
    Use(zone);
    LocalSecondsConverter back;
    for (int64_t t : Times()) {
      const FileDateTime local = LocalDateTime(t);
      const int64_t s = back.Convert(local);
      // In the hour a switch back repeats, either of its two times.
      ASSERT_EQ(Text(LocalDateTime(s)), Text(local)) << t;
      bool repeated = false;
      for (int64_t d : {-3600, -1800, 1800, 3600})
        repeated |= Text(LocalDateTime(t + d)) == Text(local);
      if (!repeated) {
        ASSERT_EQ(s, t) << Text(local);
      }
    }
  }

  struct Case {
    const char* zone;
    FileDateTime earlier, later;
    int64_t seconds;
  } cases[] = {
      {"UTC", {2025, 12, 20, 8, 0, 0}, {2025, 12, 22, 10, 40, 0}, 2 * 86400 + 2 * 3600 + 40 * 60},
      {"UTC", {2024, 2, 28, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}, 2 * 86400},  // a leap year
      {"UTC", {2023, 2, 28, 0, 0, 0}, {2023, 3, 1, 0, 0, 0}, 86400},
      {"UTC", {2025, 12, 31, 23, 59, 59}, {2026, 1, 1, 0, 0, 5}, 6},
      {"Europe/Berlin", {2024, 3, 31, 1, 30, 0}, {2024, 3, 31, 3, 30, 0}, 3600},
      {"Europe/Berlin", {2024, 10, 27, 1, 30, 0}, {2024, 10, 27, 3, 30, 0}, 3 * 3600},
      {"Europe/Berlin", {2024, 1, 15, 12, 0, 0}, {2024, 7, 15, 12, 0, 0}, 182 * 86400 - 3600},
  };
  for (const Case& c : cases) {
    Use(c.zone);
    LocalSecondsConverter back;
    EXPECT_EQ(back.Convert(c.later) - back.Convert(c.earlier), c.seconds)
        << c.zone << " " << Text(c.earlier) << " " << Text(c.later);
  }
}

}  // namespace
}  // namespace vnk
