/*
 * Converts between UTC seconds and local calendar fields, in both directions. LocalDateTime and
 * LocalSeconds ask the C library each time. The two converters keep a table with one entry per
 * hour, so further values from a known hour need only arithmetic. An hour whose two ends disagree
 * on the offset is marked uneven, and its values go to the C library one by one.
 */
#include "platform/local_time.h"

#include <ctime>

namespace vnk {

namespace {

constexpr int64_t kHour = 3600;

// Rounds down, for positive b, so times before 1970 land in the right hour or day: -1 over 3600
// gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// The offset of local time from UTC at `seconds`, or false.
bool OffsetAt(int64_t seconds, int64_t* offset) {
  const time_t t = time_t(seconds);
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr) return false;
  *offset = tm.tm_gmtoff;
  return true;
}

// The civil date of a day number (days since 1970-01-01), proleptic
// Gregorian calendar.
void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
  // Counts from 1 March of year 0, so a leap day falls at the end of its year. Day 0 becomes
  // 719468: era 4, year 369 of it, day 306, which is 1 January 1970.
  days += 719468;
  const int64_t era = FloorDiv(days, 146097);
  const unsigned doe = unsigned(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = int64_t(yoe) + era * 400 + (*month <= 2 ? 1 : 0);
}

// Days from 1970-01-01 to a civil date, proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February belong to the year that began the March before.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

// A local date and time as seconds on a clock without time zones.
int64_t ClockSeconds(const FileDateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + int64_t(t.hour) * kHour +
         int64_t(t.minute) * 60 + t.second;
}

}  // namespace

FileDateTime LocalDateTime(int64_t seconds) {
  FileDateTime d;
  const time_t t = time_t(seconds);
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr) return d;
  d.year = uint16_t(tm.tm_year + 1900);
  d.month = uint8_t(tm.tm_mon + 1);
  d.day = uint8_t(tm.tm_mday);
  d.hour = uint8_t(tm.tm_hour);
  d.minute = uint8_t(tm.tm_min);
  d.second = uint8_t(tm.tm_sec);
  return d;
}

int64_t LocalSeconds(const FileDateTime& when) {
  struct tm tm = {};
  tm.tm_year = when.year - 1900;
  tm.tm_mon = when.month - 1;
  tm.tm_mday = when.day;
  tm.tm_hour = when.hour;
  tm.tm_min = when.minute;
  tm.tm_sec = when.second;
  // Lets mktime decide whether daylight saving applies.
  tm.tm_isdst = -1;
  return int64_t(mktime(&tm));
}

int64_t LocalSecondsConverter::Convert(const FileDateTime& when) {
  // Out-of-range fields are left to mktime to normalize. 31 April passes, and both ways count it
  // as 1 May.
  if (when.month < 1 || when.month > 12 || when.day < 1 || when.day > 31 || when.hour > 23 ||
      when.minute > 59 || when.second > 59)
    return LocalSeconds(when);
  const int64_t clock = ClockSeconds(when);
  const int64_t hour = FloorDiv(clock, kHour);
  auto it = hours_.find(hour);
  if (it == hours_.end()) {
    // Bounds the table; dropped hours are simply worked out again.
    if (hours_.size() >= kMostHours) hours_.clear();
    FileDateTime start = when;
    start.minute = 0;
    start.second = 0;
    FileDateTime end = start;
    end.minute = 59;
    end.second = 59;
    const int64_t first = LocalSeconds(start), last = LocalSeconds(end);
    // Even means that mktime succeeded and the hour's first and last seconds lie 3599 apart, so
    // one offset serves the whole hour.
    it = hours_.emplace(hour, Hour{hour * kHour - first, first != -1 && last - first == kHour - 1})
             .first;
  }
  const Hour& h = it->second;
  if (!h.even) return LocalSeconds(when);
  return clock - h.offset;
}

FileDateTime LocalTimeConverter::Convert(int64_t seconds) {
  const int64_t hour = FloorDiv(seconds, kHour);
  auto it = hours_.find(hour);
  if (it == hours_.end()) {
    if (hours_.size() >= kMostHours) hours_.clear();
    int64_t first = 0, last = 0;
    const bool known = OffsetAt(hour * kHour, &first) && OffsetAt(hour * kHour + kHour - 1, &last);
    it = hours_.emplace(hour, Hour{int32_t(first), known && first == last}).first;
  }
  const Hour& h = it->second;
  if (!h.even) return LocalDateTime(seconds);
  const int64_t local = seconds + h.offset;
  const int64_t days = FloorDiv(local, 86400);
  // Within 0 to 86399 even for negative times: local -1 is day -1, 23:59:59.
  const int64_t inDay = local - days * 86400;
  int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days, &year, &month, &day);
  if (year < 0 || year > 65535) return LocalDateTime(seconds);
  FileDateTime d;
  d.year = uint16_t(year);
  d.month = uint8_t(month);
  d.day = uint8_t(day);
  d.hour = uint8_t(inDay / 3600);
  d.minute = uint8_t(inDay / 60 % 60);
  d.second = uint8_t(inDay % 60);
  return d;
}

}  // namespace vnk
