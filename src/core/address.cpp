#include "core/address.h"

#include <algorithm>
#include <cstdio>

#include "core/entry_types.h"
#include "platform/file_system.h"
#include "platform/hex.h"

namespace vnk {

namespace {

// A part of an address: decimal digits only, empty is 0, at most 65535.
bool DecimalPart(std::string_view part, uint16_t* value) {
  uint32_t v = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
    // Checked after each digit, so v is at most 655359 before the test and a text of any length
    // cannot overflow it. "65536" fails on its last digit, with *value untouched.
    if (v > 0xFFFF) return false;
  }
  *value = uint16_t(v);
  return true;
}

// Where the zone extension's "." is, or npos.
size_t ExtensionDot(std::string_view dir) {
  size_t slash = dir.find_last_of('/');
  // The search starts behind the last slash: in "/home/.mail/out.002" the dot of ".mail" is passed
  // over and the one before "002" is found.
  size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  return dir.find('.', start);
}

}  // namespace

std::string FormatAddress(const NetAddress& a) {
  if (a.zone == 0 && a.net == 0 && a.node == 0) return std::string();
  char buf[24];
  snprintf(buf, sizeof buf, "%u:%u/%u", a.zone, a.net, a.node);
  return buf;
}

std::string FormatNetNode(const NetAddress& a) {
  // Exactly enough for "65535/65535" and its NUL.
  char buf[12];
  snprintf(buf, sizeof buf, "%u/%u", a.net, a.node);
  return buf;
}

std::string FormatAddressWithPoint(const NetAddress& a) {
  std::string text = FormatAddress(a);
  // Appended piece by piece: "." + std::string gives GCC 12 a false
  // -Wrestrict (GCC bug 105651).
  if (a.point != 0) {
    text += '.';
    text += std::to_string(a.point);
  }
  return text;
}

bool ParseAddress(std::string_view text, NetAddress* address) {
  // Filled part by part and copied out only when the whole text has parsed.
  NetAddress a;
  size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    if (!DecimalPart(text.substr(0, colon), &a.zone)) return false;
    text.remove_prefix(colon + 1);
  }
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  if (!DecimalPart(text.substr(0, slash), &a.net)) return false;
  text.remove_prefix(slash + 1);
  // Looked for only behind the slash; a dot before it stays in the net part, where DecimalPart
  // rejects it.
  size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    if (!DecimalPart(text.substr(0, dot), &a.node)) return false;
    if (!DecimalPart(text.substr(dot + 1), &a.point)) return false;
  } else {
    if (!DecimalPart(text, &a.node)) return false;
  }
  *address = a;
  return true;
}

NetAddress AddressFromHexName(std::string_view name, uint32_t typeWord, const NetAddress& own) {
  uint16_t first = LeadingHex16(name.substr(0, 4));
  // The size test is needed because substr throws when its start lies beyond the end, as with a
  // name of three characters.
  uint16_t second = name.size() > 4 ? LeadingHex16(name.substr(4, 4)) : 0;
  NetAddress a;
  a.zone = own.zone;
  if (TypeBits(typeWord) & TYPE_ARCMAIL) {
    // The cast wraps modulo 65536, which undoes ArcMailName: from own net 310, net 315 is written
    // as FFFB (-5), and 310 - 0xFFFB wraps back to 315.
    a.net = uint16_t(own.net - first);
    a.node = uint16_t(own.node - second);
  } else {
    a.net = first;
    a.node = second;
  }
  return a;
}

std::string OutboundFileName(uint16_t net, uint16_t node, std::string_view extension) {
  char buf[9];
  snprintf(buf, sizeof buf, "%04X%04X", net, node);
  return std::string(buf) + std::string(extension);
}

std::string ArcMailName(const NetAddress& destination, std::string_view extension,
                        const NetAddress& own) {
  return OutboundFileName(uint16_t(own.net - destination.net),
                          uint16_t(own.node - destination.node), extension);
}

std::string BaseOutbound(std::string_view outboundDir) {
  size_t dot = ExtensionDot(outboundDir);
  // Without an extension dot is npos, and substr then takes the whole text.
  return std::string(outboundDir.substr(0, dot));
}

std::string OutboundExtension(std::string_view outboundDir, bool* hasDot) {
  size_t dot = ExtensionDot(outboundDir);
  *hasDot = dot != std::string_view::npos;
  if (!*hasDot) return std::string();
  return std::string(outboundDir.substr(dot + 1));
}

std::string ZoneOutboundName(std::string_view dir, uint16_t zone, uint16_t ownZone) {
  std::string result = BaseOutbound(dir.substr(0, 255));
  if (zone != ownZone) {
    char ext[8];
    snprintf(ext, sizeof ext, ".%03x", zone);
    result += ext;
  }
  return result;
}

bool ZoneOutboundDir(FileSystem& fs, std::string* dir, uint16_t zone, uint16_t ownZone) {
  std::string result = ZoneOutboundName(*dir, zone, ownZone);
  if (!fs.DirectoryExists(result)) return false;
  *dir = result;
  return true;
}

namespace {

// Orders the base outbound first, then the zones by number (the
// extension of the last part of the path: a parent may hold a dot too).
bool ZoneOrder(const std::string& a, const std::string& b) {
  size_t da = ExtensionDot(a), db = ExtensionDot(b);
  if ((da == std::string::npos) != (db == std::string::npos)) return da == std::string::npos;
  if (da == std::string::npos) return a < b;
  uint32_t za = LeadingHex16(std::string_view(a).substr(da + 1));
  uint32_t zb = LeadingHex16(std::string_view(b).substr(db + 1));
  if (za != zb) return za < zb;
  return a < b;
}

}  // namespace

std::vector<std::string> ZoneOutbounds(FileSystem& fs, std::string_view dir) {
  std::string base = BaseOutbound(dir);
  size_t slash = base.find_last_of('/');
  // A relative outbound keeps relative paths: the parent is then the
  // working directory.
  std::string parent = slash == std::string::npos ? std::string() : base.substr(0, slash);
  std::string baseName = slash == std::string::npos ? base : base.substr(slash + 1);
  if (slash == 0) parent = std::string("/");  // = "/" gives GCC 12 a false -Wrestrict (GCC bug 105651)

  std::vector<std::string> names;
  if (auto search = fs.Search(parent, baseName + "*", SearchKind::kDirectories)) {
    FileInfo info;
    while (search->Next(&info)) {
      const std::string& name = info.name;
      if (EqualsNoCase(name, baseName)) {
        names.push_back(name);
      } else if (name.size() > baseName.size() + 1 && name[baseName.size()] == '.' &&
                 EqualsNoCase(name.substr(0, baseName.size()), baseName) &&
                 IsHexText(name.substr(baseName.size() + 1)) &&
                 name.find('.', baseName.size() + 1) == std::string::npos) {
        names.push_back(name);
      }
    }
  }
  std::sort(names.begin(), names.end(), ZoneOrder);
  std::vector<std::string> dirs;
  for (const std::string& name : names) dirs.push_back(JoinPath(parent, name));
  return dirs;
}

OutboundZone ZoneOfOutbound(std::string_view outboundDir, uint16_t* zone) {
  bool hasDot = false;
  std::string ext = OutboundExtension(outboundDir, &hasDot);
  if (!hasDot) return OutboundZone::kOwnZone;
  if (!IsHexText(ext)) return OutboundZone::kBadExtension;
  if (ext.empty()) return OutboundZone::kKeep;
  *zone = LeadingHex16(ext);  // every character is a digit: the whole extension
  return OutboundZone::kZone;
}

}  // namespace vnk
