#include "core/address.h"

#include <cstdio>

#include "core/entry_types.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/ui.h"
#include "resources/vnk_rc.h"
#include "core/config_record.h"
#include "core/messages.h"

namespace vnk {

uint16_t currentZone = 0;

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leading hex digits of one group of the name, modulo 65536.
uint16_t HexGroup(std::string_view group) {
  uint32_t v = 0;
  for (char c : group) {
    int h = HexValue(c);
    if (h < 0) break;
    v = ((v << 4) | uint32_t(h)) & 0xFFFF;
  }
  return uint16_t(v);
}

// A part of an address: decimal digits only, empty is 0, modulo 65536.
bool DecimalPart(std::string_view part, uint16_t* value) {
  uint32_t v = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    v = (v * 10 + uint32_t(c - '0')) & 0xFFFF;
  }
  *value = uint16_t(v);
  return true;
}

// Where the zone extension's "." is, or npos.
size_t ExtensionDot(std::string_view dir) {
  size_t slash = dir.find_last_of('/');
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
  char buf[12];
  snprintf(buf, sizeof buf, "%u/%u", a.net, a.node);
  return buf;
}

bool ParseAddress(std::string_view text, NetAddress* address) {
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

NetAddress AddressFromHexName(std::string_view name, uint32_t typeWord) {
  uint16_t first = HexGroup(name.substr(0, 4));
  uint16_t second = name.size() > 4 ? HexGroup(name.substr(4, 4)) : 0;
  NetAddress a;
  a.zone = config.ownAddress.zone;
  if (TypeBits(typeWord) & TYPE_ARCMAIL) {
    a.net = uint16_t(config.ownAddress.net - first);
    a.node = uint16_t(config.ownAddress.node - second);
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

std::string ArcMailName(const NetAddress& destination, std::string_view extension) {
  return OutboundFileName(uint16_t(config.ownAddress.net - destination.net),
                          uint16_t(config.ownAddress.node - destination.node), extension);
}

std::string BaseOutbound(std::string_view outboundDir) {
  size_t dot = ExtensionDot(outboundDir);
  return std::string(outboundDir.substr(0, dot));
}

std::string OutboundExtension(std::string_view outboundDir, bool* hasDot) {
  size_t dot = ExtensionDot(outboundDir);
  *hasDot = dot != std::string_view::npos;
  if (!*hasDot) return std::string();
  return std::string(outboundDir.substr(dot + 1));
}

bool ZoneOutboundDir(std::string* dir, uint16_t zone) {
  std::string result = BaseOutbound(std::string_view(*dir).substr(0, 255));
  if (zone != config.ownAddress.zone) {
    char ext[8];
    snprintf(ext, sizeof ext, ".%03x", zone);
    result += ext;
  }
  if (!DirectoryExists(result)) return false;
  *dir = result;
  return true;
}

bool SetCurrentZone(std::string_view outboundDir) {
  bool hasDot = false;
  std::string ext = OutboundExtension(outboundDir, &hasDot);
  if (!hasDot) {
    currentZone = config.ownAddress.zone;
    return true;
  }
  for (char c : ext) {
    if (HexValue(c) < 0) {
      ShowMessage(HWND_DESKTOP, nullptr, MSG_BAD_OUTBOUND_EXTENSION, MB_OK | MB_ERROR);
      return false;
    }
  }
  if (ext.empty()) return true;
  uint32_t v = 0;
  for (char c : ext) v = ((v << 4) | uint32_t(HexValue(c))) & 0xFFFF;
  currentZone = uint16_t(v);
  return true;
}

bool DirectoryExists(const std::string& path) { return Fs().DirectoryExists(path); }

}  // namespace vnk
