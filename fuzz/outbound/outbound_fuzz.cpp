// Fuzz target of the outbound scan: the input names and fills the files
// of an outbound in memory, point directories among them, and the scan
// reads it.
//
// Input: records of a name length byte, the name (a "/" in it puts the
// file into a directory of the outbound: a point directory when it is
// named as one), a contents length byte (two bytes, little-endian, when
// the first is 0xFF) and the contents; what is left over is no record.
//
// A crash, a sanitizer report, links that are not sound, entries that
// stand out of key order, or an entry of a point that lies in no point
// directory and is neither a line, a tick nor a bundle is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/memory_file_system.h"
#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"
#include "outbound/point_dirs.h"
#include "outbound/scan.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vnk::fuzz::MemoryFileSystem fs;
  fs.MakeDir("out");
  size_t at = 0;
  int files = 0;
  while (at < size && files < 64) {
    size_t nameLength = data[at++];
    if (nameLength == 0 || at + nameLength > size) break;
    std::string name(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    if (at >= size) break;
    size_t length = data[at++];
    if (length == 0xFF) {
      if (at + 2 > size) break;
      length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
      at += 2;
    }
    if (at + length > size) length = size - at;
    std::string_view bytes(reinterpret_cast<const char*>(data + at), length);
    at += length;
    // No empty parts, no "." or ".." parts, at most one directory.
    size_t slash = name.find('/');
    if (slash == 0 || name.back() == '/' || (slash != std::string::npos &&
                                             name.find('/', slash + 1) != std::string::npos))
      continue;
    if (name == "." || name == ".." || name.rfind("./", 0) == 0 || name.rfind("../", 0) == 0)
      continue;
    fs.Put("out/" + name, bytes);
    ++files;
  }

  vnk::OutboundList list;
  vnk::ScanPlace place{fs, "out", vnk::NetAddress{2, 250, 7, 0}};
  if (vnk::ScanOutbound(place, &list) != vnk::ScanStatus::kListed) return 0;
  Check(list.CheckLinks());
  vnk::EntryKey last;
  for (const vnk::OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    if (vnk::IsListedEntry(*e)) continue;
    vnk::EntryKey key = vnk::SortKey(*e);
    Check(!(key < last));
    last = key;
    const uint32_t type = vnk::TypeBits(e->typeWord);
    if (e->address.point != 0 && type != vnk::TYPE_TICK && type != vnk::TYPE_ARCMAIL) {
      uint16_t net = 0, node = 0;
      Check(vnk::ParsePointDirName(e->pointDir, &net, &node));
      Check(net == e->address.net && node == e->address.node);
    }
  }
  return 0;
}
