#include "program/column_text.h"

#include <cstdio>

namespace vnk {

namespace {

// Decimal digits of v behind *out, at least `width` of them, padded in
// front with `pad`.
void PutDecimal(std::string* out, uint64_t v, int width, char pad = '0') {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = n; i < width; ++i) out->push_back(pad);
  while (n > 0) out->push_back(digits[--n]);
}

}  // namespace

std::string_view AddressText(const NetAddress& a, std::string* out) {
  out->clear();
  PutDecimal(out, a.net, 1);
  out->push_back('/');
  PutDecimal(out, a.node, 1);
  if (a.point != 0) {
    out->push_back('.');
    PutDecimal(out, a.point, 1);
  }
  return *out;
}

std::string_view DateText(const FileDateTime& when, std::string* out) {
  out->clear();
  int year = int(when.year) - 1900;
  if (year < 0) {  // no date known: what printf makes of it
    char text[16];
    snprintf(text, sizeof text, "%02d%02d%02d", year, when.month, when.day);
    out->assign(text);
    return *out;
  }
  PutDecimal(out, uint64_t(year), 2);
  PutDecimal(out, when.month, 2);
  PutDecimal(out, when.day, 2);
  return *out;
}

std::string_view TimeText(const FileDateTime& when, std::string* out) {
  out->clear();
  PutDecimal(out, when.hour % 100u, 2);
  PutDecimal(out, when.minute % 100u, 2);
  return *out;
}

std::string_view SizeText(uint64_t size, std::string* out) {
  out->clear();
  PutDecimal(out, size, 7, ' ');
  return *out;
}

}  // namespace vnk
