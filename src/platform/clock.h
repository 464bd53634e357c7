// The clock the program reads (the poll packet's date, update-request time
// stamps).  Tests give a fixed one.
#ifndef VNK_PLATFORM_CLOCK_H_
#define VNK_PLATFORM_CLOCK_H_

#include <ctime>

namespace vnk {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970-01-01 00:00 UTC.
  virtual time_t Now() = 0;
};

class SystemClock : public Clock {
 public:
  time_t Now() override { return time(nullptr); }
};

}  // namespace vnk

#endif  // VNK_PLATFORM_CLOCK_H_
