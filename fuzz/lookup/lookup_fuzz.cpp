// Fuzz target of the lookups over damaged nodelist files: the input holds
// NODEX.NDX, SYSOP.NDX and NODEX.DAT (two 16-bit little-endian lengths,
// then the three files), put in a file system in memory; a nodelist
// session looks addresses up and walks a net and a sysop name over them.
//
//   OFFSET WIDTH FIELD
//        0     2 n   length of NODEX.NDX
//        2     2 s   length of SYSOP.NDX
//        4     n NODEX.NDX
//      4+n     s SYSOP.NDX
//    4+n+s  rest NODEX.DAT
//
// A second session looks the same addresses up while the first holds a
// cursor open.  A crash, a sanitizer report, a walk that does not end, a
// result that is not one of the statuses a lookup gives, or two sessions
// that answer the same lookup differently is a finding.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "nodelist/nodelist_keys.h"
#include "nodelist/session.h"
#include "support/memory_file_system.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

constexpr int kMostSteps = 100000;  // far more entries than the files can hold

bool IsLookupStatus(vnk::NodelistStatus s) {
  using S = vnk::NodelistStatus;
  return s == S::kListed || s == S::kNotListed || s == S::kNoIndex || s == S::kIndexBusy ||
         s == S::kDamaged || s == S::kNoDataFile || s == S::kDataSeekFailed ||
         s == S::kDataReadFailed;
}

void Walk(vnk::NodelistSession& session, vnk::NodelistResult opened,
          std::unique_ptr<vnk::NodelistCursor> cursor, vnk::NodeRecord* r) {
  Check(IsLookupStatus(opened.status));
  if (opened.status != vnk::NodelistStatus::kListed) {
    Check(cursor == nullptr);
    return;
  }
  int steps = 0;
  vnk::NodelistResult next;
  do {
    Check(++steps < kMostSteps);
    next = session.NextNodeRecord(*cursor, r);
    Check(IsLookupStatus(next.status));
  } while (next.status == vnk::NodelistStatus::kListed);
  session.CloseNodeCursor(std::move(cursor));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t n = size_t(data[0] | (data[1] << 8));
  const size_t s = size_t(data[2] | (data[3] << 8));
  if (4 + n + s > size) return 0;
  const char* p = reinterpret_cast<const char*>(data) + 4;
  vnk::fuzz::MemoryFileSystem fs;
  fs.Put("/nl/NODEX.NDX", std::string_view(p, n));
  fs.Put("/nl/SYSOP.NDX", std::string_view(p + n, s));
  fs.Put("/nl/NODEX.DAT", std::string_view(p + n + s, size - 4 - n - s));

  vnk::NodelistSession session(fs), second(fs);
  const std::string dir = "/nl";
  const vnk::NetAddress addresses[] = {{2, 250, 7, 0}, {2, 250, 1, 0}, {1, 1, 1, 0},
                                       {65535, 65535, 65535, 0}};
  for (vnk::NetAddress a : addresses) {
    vnk::NodelistResult r = session.FindNodeAddress(dir, a);
    Check(IsLookupStatus(r.status));
  }
  vnk::NodeRecord record;
  std::unique_ptr<vnk::NodelistCursor> cursor;
  vnk::AddressKey net = vnk::MakeAddressKey(2, 250, 0);
  vnk::NodelistResult opened =
      session.OpenAddressCursor(dir, net.data(), vnk::ADDRESS_KEY_NET_LENGTH, &record, &cursor);
  for (vnk::NetAddress a : addresses) {
    const vnk::NodelistResult one = session.FindNodeAddress(dir, a);
    const vnk::NodelistResult two = second.FindNodeAddress(dir, a);
    Check(one.status == two.status && one.reference == two.reference &&
          one.engineCode == two.engineCode && one.engineSite == two.engineSite);
  }
  Walk(session, opened, std::move(cursor), &record);
  opened = session.OpenSysopCursor(dir, "Smith", &record, &cursor);
  Walk(session, opened, std::move(cursor), &record);
  return 0;
}
