#include "outbound/column_text.h"

#include <cstdio>

namespace vnk {

namespace {

// Decimal digits of v at p, at least `width` of them (zero-padded); returns
// the end.
char* PutDecimal(char* p, uint64_t v, int width) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = n; i < width; ++i) *p++ = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

}  // namespace

void FormatAddressText(const NetAddress& a, char (&out)[18]) {
  char* p = PutDecimal(out, a.net, 1);
  *p++ = '/';
  p = PutDecimal(p, a.node, 1);
  if (a.point != 0) {
    *p++ = '.';
    p = PutDecimal(p, a.point, 1);
  }
  *p = '\0';
}

void FormatDateText(const FileDateTime& when, char (&out)[12]) {
  int year = int(when.year) - 1900;
  if (year < 0) {  // no date known: what printf makes of it
    snprintf(out, sizeof out, "%02d%02d%02d", year, when.month, when.day);
    return;
  }
  char* p = PutDecimal(out, uint64_t(year), 2);
  p = PutDecimal(p, when.month, 2);
  p = PutDecimal(p, when.day, 2);
  *p = '\0';
}

void FormatTimeText(const FileDateTime& when, char (&out)[6]) {
  char* p = PutDecimal(out, when.hour % 100u, 2);
  p = PutDecimal(p, when.minute % 100u, 2);
  *p = '\0';
}

void FormatSizeText(uint64_t size, char (&out)[21]) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = char('0' + size % 10);
    size /= 10;
  } while (size != 0);
  char* p = out;
  for (int i = n; i < 7; ++i) *p++ = ' ';
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
}

}  // namespace vnk
