#include "outbound/point_dirs.h"

#include <cstdio>

#include "core/address.h"
#include "outbound/outbound_entry.h"
#include "platform/hex.h"

namespace vnk {

// "139c0002.pnt" gives net 0x139c (5020) and node 2. The outputs are written only on success.
bool ParsePointDirName(std::string_view name, uint16_t* net, uint16_t* node) {
  if (name.size() != 8 + POINT_DIR_EXTENSION.size()) return false;
  if (!IsHexText(name.substr(0, 8)) || !EqualsNoCase(name.substr(8), POINT_DIR_EXTENSION))
    return false;
  *net = LeadingHex16(name.substr(0, 4));
  *node = LeadingHex16(name.substr(4, 4));
  return true;
}

std::string PointDirName(uint16_t net, uint16_t node) {
  // Two 16-bit numbers need at most eight hex digits; with ".pnt" and the terminator that is 13
  // bytes.
  char buf[16];
  snprintf(buf, sizeof buf, "%04x%04x.pnt", net, node);
  return buf;
}

bool ParsePointFileName(std::string_view name, uint16_t* point) {
  if (!IsNodeFileName(name) || name.substr(0, 4) != "0000") return false;
  uint16_t p = LeadingHex16(name.substr(4, 4));
  // Point 0 is the node itself, so "00000000.out" is refused while "00000007.out" gives point 7.
  if (p == 0) return false;
  *point = p;
  return true;
}

std::string AddressFileName(const NetAddress& address, std::string_view extension) {
  if (address.point != 0) return OutboundFileName(0, address.point, extension);
  return OutboundFileName(address.net, address.node, extension);
}

std::string EntryDirectory(const std::string& outboundDir, const OutboundEntry& entry) {
  // A listed entry has no pointDir of its own, so its list's is used; without a parent the result
  // is the outbound directory.
  const OutboundEntry& owner =
      IsListedEntry(entry) && entry.parent != nullptr ? *entry.parent : entry;
  if (owner.pointDir.empty()) return outboundDir;
  return JoinPath(outboundDir, owner.pointDir);
}

std::string PointDirOnDisk(FileSystem& fs, const std::string& outboundDir,
                           const NetAddress& address) {
  std::string name = PointDirName(address.net, address.node);
  std::string found;
  // The directory test keeps a plain file of that name from being taken for the point directory.
  if (fs.FindNameNoCase(outboundDir, name, &found) && fs.DirectoryExists(JoinPath(outboundDir, found)))
    return found;
  return name;
}

std::string AddressDirectory(FileSystem& fs, const std::string& outboundDir,
                             const NetAddress& address) {
  if (address.point == 0) return outboundDir;
  return JoinPath(outboundDir, PointDirOnDisk(fs, outboundDir, address));
}

bool IsPointDirCandidate(std::string_view name) {
  return name.size() >= POINT_DIR_EXTENSION.size() &&
         EqualsNoCase(name.substr(name.size() - POINT_DIR_EXTENSION.size()), POINT_DIR_EXTENSION);
}

namespace {

bool IsLink(FileSystem& fs, const std::string& path) {
  FileInfo info;
  return fs.GetLinkInfo(path, &info) && info.isLink;
}

// Makes the directory `dir` like `like` unless it exists; a directory made
// meanwhile (by a mailer) is as good.  A name that is something else, a
// link that leads nowhere too, is the failure (kLink for a link).
FsStatus MakeDirectoryUnlessThere(FileSystem& fs, const std::string& dir,
                                  const std::string& like) {
  if (fs.DirectoryExists(dir)) return FsStatus();
  FsStatus st = fs.MakeDirectory(dir, like);
  if (st.code() != FsCode::kExists) return st;
  if (fs.DirectoryExists(dir)) return FsStatus();
  return IsLink(fs, dir) ? FsStatus(FsCode::kLink) : st;
}

}  // namespace

FsStatus MakeAddressDirectory(FileSystem& fs, const std::string& outboundDir,
                              const NetAddress& address, std::string* dir) {
  *dir = AddressDirectory(fs, outboundDir, address);
  if (address.point == 0) return FsStatus();
  // Nothing is written into a point directory that is a link (one made
  // meanwhile is refused when its flag is taken: NodeLock).
  if (IsLink(fs, *dir)) return FsStatus(FsCode::kLink);
  return MakeDirectoryUnlessThere(fs, *dir, outboundDir);
}

FsStatus MakeZoneOutbound(FileSystem& fs, const std::string& outboundDir, uint16_t zone,
                          uint16_t ownZone, std::string* dir) {
  uint16_t shown = ownZone;
  const OutboundZone kind = ZoneOfOutbound(outboundDir, &shown);
  if ((kind == OutboundZone::kOwnZone || kind == OutboundZone::kZone) && shown == zone) {
    *dir = outboundDir;
    return FsStatus();
  }
  *dir = ZoneOutboundName(outboundDir, zone, ownZone);
  // A zone's outbound is an outbound as the one shown: one that is a link to
  // a directory is used as the zone dialog shows it.
  return MakeDirectoryUnlessThere(fs, *dir, outboundDir);
}

}  // namespace vnk
