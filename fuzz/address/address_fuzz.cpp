// Fuzz target of the address texts and the outbound names: the input as a
// typed address, as a file name of the outbound, and as an outbound
// directory.
//
// A crash, a sanitizer report, or a text that does not come back as the
// address it was read as is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/address.h"
#include "core/entry_types.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vnk::NetAddress own{2, 250, 7, 0};

  // A typed address that is taken reads back from its own text.
  vnk::NetAddress a;
  if (vnk::ParseAddress(text, &a)) {
    std::string again = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" +
                        std::to_string(a.node) + "." + std::to_string(a.point);
    vnk::NetAddress b;
    Check(vnk::ParseAddress(again, &b) && b == a);
    Check(vnk::FormatNetNode(a).size() <= 11);
    std::string shown = vnk::FormatAddress(a);
    Check(shown.empty() == (a.zone == 0 && a.net == 0 && a.node == 0));
  }

  // A file name: the address it stands for names the file again, for a
  // bundle and for any other object.
  for (uint32_t type : {uint32_t(vnk::TYPE_PACKET), uint32_t(vnk::TYPE_ARCMAIL)}) {
    vnk::NetAddress n = vnk::AddressFromHexName(text, type, own);
    Check(n.zone == own.zone && n.point == 0);
    std::string name = type == vnk::TYPE_ARCMAIL ? vnk::ArcMailName(n, ".su0", own)
                                                 : vnk::OutboundFileName(n.net, n.node, ".out");
    Check(name.size() == 12);
    Check(vnk::AddressFromHexName(name, type, own) == n);
  }

  // An outbound directory: its base and its extension make it up again.
  bool hasDot = false;
  std::string ext = vnk::OutboundExtension(text, &hasDot);
  std::string base = vnk::BaseOutbound(text);
  Check(base + (hasDot ? "." + ext : std::string()) == text);
  uint16_t zone = 0;
  (void)vnk::ZoneOfOutbound(text, &zone);
  return 0;
}
