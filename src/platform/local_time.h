// Seconds since 1970 (UTC) as a broken-down local date and time, without a
// call of localtime per file.  The C library's conversion looks the time
// zone up and takes a lock each time, and a scan converts the times of a
// million files, on several threads; the offset of local time from UTC,
// though, changes only a few times a year.  So a converter asks the C
// library once per hour of the times it is given, whatever their order (at
// the hour's first and last second), and does the rest by arithmetic when
// the offset is the same at both ends; an hour in which the offset changes (a switch to or from
// summer time) is converted second by second by the C library.  The result
// is exactly what localtime gives.
//
// A converter is one thread's: give each thread its own.
#ifndef VNK_PLATFORM_LOCAL_TIME_H_
#define VNK_PLATFORM_LOCAL_TIME_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/file_system.h"

namespace vnk {

class LocalTimeConverter {
 public:
  // The local date and time of `seconds`; all zero when the C library has
  // none for it.
  FileDateTime Convert(int64_t seconds);

 private:
  // The offset of an hour (seconds / 3600) seen.
  struct Hour {
    int32_t offset = 0;  // seconds east of UTC
    bool even = false;   // the same offset all through the hour
  };
  // The hours seen, up to a bound (then it starts again).
  static constexpr size_t kMostHours = size_t(1) << 16;
  std::unordered_map<int64_t, Hour> hours_;
};

// The local date and time of `seconds` by the C library (localtime_r).
FileDateTime LocalDateTime(int64_t seconds);

// The other way: the seconds since 1970 (UTC) of a local date and time, by
// the C library (mktime).  In the hour a switch from summer time repeats,
// the C library picks one of the two.
int64_t LocalSeconds(const FileDateTime& when);

// LocalSeconds for many times: the C library is asked once per local hour
// of the times given (its first and last second), and the rest is
// arithmetic when the two are 3599 seconds apart (the hour has one offset
// from UTC); an hour a switch to or from summer time cuts is converted
// second by second by the C library.  So the time between two local times
// is the real time between, across those switches too.
//
// A converter is one thread's: give each thread its own.
class LocalSecondsConverter {
 public:
  int64_t Convert(const FileDateTime& when);

 private:
  // The offset of a local hour (its seconds on a clock without time
  // zones, / 3600) seen.
  struct Hour {
    int64_t offset = 0;  // seconds east of UTC
    bool even = false;   // the same offset all through the hour
  };
  static constexpr size_t kMostHours = size_t(1) << 16;
  std::unordered_map<int64_t, Hour> hours_;
};

}  // namespace vnk

#endif  // VNK_PLATFORM_LOCAL_TIME_H_
