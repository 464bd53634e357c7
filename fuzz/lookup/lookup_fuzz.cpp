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
//
// Besides, the same input garbles a sound nodelist (Garbled below): a few
// dozen nodes and points, their names from a table, are laid out with both
// indexes built bottom-up, and the input's bytes behind those that chose
// the nodes garble the index bytes, four at a time: which file, the
// offset (two bytes), and what the byte there is exclusive-ored with.  When the indexes still
// pass the structure checker, every lookup runs over them, and a record
// given for another address (or for a name that is not the one looked up)
// is a finding too.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <algorithm>
#include <vector>

#include "btree/bulk_build.h"
#include "btree/checker.h"
#include "nodelist/node_record.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/session.h"
#include "platform/byte_order.h"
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

// ---- A sound nodelist, garbled ----------------------------------------------------------

// No name here is another's words turned round, so that a record can only
// be named by the keys of its own name.
const char* const kNames[] = {"John Smith",   "Johnny Smith", "Mary Jones",  "Ann Lee",
                              "Lee Ann Brown", "Pat Smithers", "Kim O'Brien", "Bob Stone",
                              "Eve Marsh",    "Sysop",        "Ivan Petrov", "Olga Ivanova"};

// The words of a name or key as the packed text reads them, joined by one
// blank: what a name in some turn must begin with.
std::string Words(std::string_view text) {
  std::string out;
  bool blank = true;
  for (char c : text) {
    const char u = c >= 'a' && c <= 'z' ? char(c - 32) : c;
    const bool kept = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '\'';
    if (kept) {
      if (blank && !out.empty()) out.push_back(' ');
      out.push_back(u);
    }
    blank = !kept;
  }
  return out;
}

// Whether the name, turned round at one of its words (or not), begins with
// the words of `searched`.
bool NameBegins(const std::string& name, const std::string& searched) {
  const std::string words = Words(name), wanted = Words(searched);
  std::vector<size_t> starts = {0};
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == ' ') starts.push_back(i + 1);
  for (size_t start : starts) {
    const std::string turned =
        start == 0 ? words : words.substr(start) + " " + words.substr(0, start - 1);
    if (turned.compare(0, wanted.size(), wanted) == 0) return true;
  }
  return false;
}

struct Made {
  uint16_t zone, net, node, point;
  const char* name;
};

void Garbled(const uint8_t* data, size_t size) {
  if (size < 2) return;
  // The nodes: each a node of its own, or a point of the node before it.
  const size_t count = 1 + data[0] % 48;
  const int16_t blockSize = data[1] % 2 == 0 ? 64 : 512;
  std::vector<Made> made;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = 2 + i < size ? data[2 + i] : uint8_t(i * 37);
    const char* name = kNames[b % std::size(kNames)];
    if (b >= 0xC0 && !made.empty() && made.back().point < 9) {
      Made p = made.back();
      p.point = uint16_t(p.point + 1);
      p.name = name;
      made.push_back(p);
    } else {
      made.push_back({uint16_t(1 + i % 2), uint16_t(250 + i % 3), uint16_t(1 + i), 0, name});
    }
  }
  std::sort(made.begin(), made.end(), [](const Made& a, const Made& b) {
    return std::tie(a.zone, a.net, a.node, a.point) < std::tie(b.zone, b.net, b.node, b.point);
  });
  std::string dat;
  std::vector<std::vector<uint8_t>> addressKeys, sysopKeys;
  std::vector<int32_t> refs;
  for (const Made& m : made) {
    vnk::NodeRecord r;
    r.zone = m.zone, r.net = m.net, r.node = m.node, r.hub = m.point, r.baudRate = 9600;
    snprintf(r.sysopName, sizeof r.sysopName, "%s", m.name);
    uint8_t bytes[vnk::DAT_RECORD_MAX_SIZE];
    uint16_t length = 0;
    vnk::BuildDatRecord(r, bytes, &length);
    refs.push_back(int32_t(dat.size()));
    dat.append(reinterpret_cast<const char*>(bytes), length);
    const vnk::AddressKey a = vnk::MakeAddressKey(m.zone, m.net, m.node);
    std::vector<uint8_t> key(a.begin(), a.end());
    if (m.point != 0) key.insert(key.end(), {uint8_t(m.point), uint8_t(m.point >> 8)});
    addressKeys.push_back(key);
    const std::string name = vnk::MakeSysopKey(m.name);
    sysopKeys.push_back(std::vector<uint8_t>(name.begin(), name.end()));
  }
  std::vector<vnk::IndexBulkEntry> address, sysop;
  for (size_t i = 0; i < made.size(); ++i) {
    address.push_back({addressKeys[i].data(), int16_t(addressKeys[i].size()), refs[i]});
    sysop.push_back({sysopKeys[i].data(), int16_t(sysopKeys[i].size()), refs[i]});
  }
  std::sort(sysop.begin(), sysop.end(), [](const vnk::IndexBulkEntry& a, const vnk::IndexBulkEntry& b) {
    const int c = vnk::SysopKeyOrder(a.key, a.keyLength, b.key, b.keyLength);
    return c != 0 ? c < 0 : a.dataRef < b.dataRef;
  });
  std::vector<uint8_t> files[2];
  Check(vnk::IndexBulkBuild(address.data(), address.size(), blockSize, vnk::AddressKeyCompare,
                            &files[0]) == vnk::INDEX_BULK_OK);
  Check(vnk::IndexBulkBuild(sysop.data(), sysop.size(), blockSize, vnk::SysopKeyCompare,
                            &files[1]) == vnk::INDEX_BULK_OK);
  // The garbles; the control blocks are left alone.
  for (size_t at = 2 + count; at + 3 < size; at += 4) {
    std::vector<uint8_t>& f = files[data[at] & 1];
    const size_t offset = size_t(data[at + 1] | (data[at + 2] << 8)) % f.size();
    if (offset >= size_t(blockSize)) f[offset] ^= data[at + 3];
  }
  const bool sound =
      vnk::IndexCheckImage(files[0].data(), files[0].size(), vnk::AddressKeyCompare).ok() &&
      vnk::IndexCheckImage(files[1].data(), files[1].size(), vnk::SysopKeyCompare).ok();

  vnk::fuzz::MemoryFileSystem fs;
  fs.Put("/g/NODEX.NDX", std::string_view(reinterpret_cast<const char*>(files[0].data()), files[0].size()));
  fs.Put("/g/SYSOP.NDX", std::string_view(reinterpret_cast<const char*>(files[1].data()), files[1].size()));
  fs.Put("/g/NODEX.DAT", dat);
  vnk::NodelistSession session(fs);
  vnk::NodeRecord r;
  std::unique_ptr<vnk::NodelistCursor> cursor;
  // Every record a walk gives must be one of what it was opened for.
  auto walk = [&](vnk::NodelistResult opened, auto isWanted) {
    Check(IsLookupStatus(opened.status));
    if (!opened.listed()) return;
    int steps = 0;
    vnk::NodelistResult next = opened;
    do {
      Check(++steps < kMostSteps);
      Check(!sound || isWanted(r));
      next = session.NextNodeRecord(*cursor, &r);
      Check(IsLookupStatus(next.status));
    } while (next.listed());
    session.CloseNodeCursor(std::move(cursor));
  };
  for (const Made& m : made) {
    const vnk::AddressKey key = vnk::MakeAddressKey(m.zone, m.net, m.node);
    for (uint16_t length : {vnk::ADDRESS_KEY_NET_LENGTH, vnk::ADDRESS_KEY_LENGTH}) {
      walk(session.OpenAddressCursor("/g", key.data(), length, &r, &cursor),
           [&](const vnk::NodeRecord& got) {
             return got.zone == m.zone && got.net == m.net &&
                    (length == vnk::ADDRESS_KEY_NET_LENGTH || got.node == m.node);
           });
    }
    (void)session.FindNodeAddress("/g", {m.zone, m.net, m.node, 0});
  }
  for (const char* name : kNames) {
    walk(session.OpenSysopCursor("/g", name, &r, &cursor), [&](const vnk::NodeRecord& got) {
      return NameBegins(got.sysopName, vnk::MakeSysopKey(name));
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Garbled(data, size);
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
