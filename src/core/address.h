// Network addresses and outbound naming.
//
// Every file in an outbound belongs to a node, named twice: by the file name
// (net and node in eight hex digits) and by the directory (one outbound per
// zone).  The own zone's directory is the base outbound; zone z's lies beside
// it as "<base>.zzz" (three or more lower-case hex digits).  The zone
// extension starts at the first "." of the directory's last path component,
// so directories above the outbound may have dots in their names (hidden
// directories are common on Linux).
//
// ArcMail bundles carry, instead of the destination, the difference between
// the own address and the destination: "%04X%04X" of (own net - net) and
// (own node - node), modulo 65536, then the bundle's day extension.
#ifndef VNK_CORE_ADDRESS_H_
#define VNK_CORE_ADDRESS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/net_address.h"

namespace vnk {

class FileSystem;

// "%d:%d/%d" of zone, net and node; empty when all three are 0.  The point
// is never shown.
std::string FormatAddress(const NetAddress& address);
// "%d/%d" of net and node (at most 11 characters).
std::string FormatNetNode(const NetAddress& address);
// The address as the operator types it: FormatAddress, and ".%d" of the
// point behind it when there is one.
std::string FormatAddressWithPoint(const NetAddress& address);

// Parses [zone ":"] net "/" node ["." point].  Each part holds decimal
// digits only (empty counts as 0) and is at most 65535: a larger number is
// no address (it would otherwise be stored as another).  A text without a
// zone gives zone 0: callers apply their own default.  False on any other
// text; *address is then unspecified.
bool ParseAddress(std::string_view text, NetAddress* address);

// The address an outbound file name stands for: the first two groups of
// four characters read as hex (leading hex digits, either case; a group that
// does not start with one gives 0), the own zone, point 0.  For an ArcMail
// bundle (TYPE_ARCMAIL in typeWord) the groups are the differences from the
// own address `own`.
NetAddress AddressFromHexName(std::string_view name, uint32_t typeWord, const NetAddress& own);

// "%04X%04X" of net and node followed by `extension` (".flo", ".REQ", ...).
std::string OutboundFileName(uint16_t net, uint16_t node, std::string_view extension);
// "%04X%04X" of (own net - net) and (own node - node), modulo 65536,
// followed by `extension` (everything from the old name's first ".").
std::string ArcMailName(const NetAddress& destination, std::string_view extension,
                        const NetAddress& own);

// The base outbound of an outbound directory: the text up to the first "."
// of its last path component.
std::string BaseOutbound(std::string_view outboundDir);
// The zone extension of an outbound directory without its "." (empty when
// there is none); *hasDot tells whether there was a "." at all.
std::string OutboundExtension(std::string_view outboundDir, bool* hasDot);

// The outbound of zone `zone` beside the outbound `dir`: the base for the
// own zone `ownZone`, else "<base>.%03x", whether or not it exists.
std::string ZoneOutboundName(std::string_view dir, uint16_t zone, uint16_t ownZone);
// ZoneOutboundName of `*dir`.  When that directory exists *dir becomes it
// and the result is true; otherwise *dir is left as it was.
bool ZoneOutboundDir(FileSystem& fs, std::string* dir, uint16_t zone, uint16_t ownZone);

// The outbounds of every zone beside the outbound `dir`, as they are on
// disk: the base outbound itself first (when it exists), then each sibling
// directory "<base>.<hex>" (the base's name in any letter case), by zone.
std::vector<std::string> ZoneOutbounds(FileSystem& fs, std::string_view dir);

// What the extension of an outbound directory says about its zone.
enum class OutboundZone {
  kOwnZone,       // no extension: the base outbound, the own zone
  kZone,          // a hex extension: that zone (modulo 65536)
  kKeep,          // an empty extension (the text ends with "."): no zone given
  kBadExtension,  // an extension that is not hex
};
OutboundZone ZoneOfOutbound(std::string_view outboundDir, uint16_t* zone);

}  // namespace vnk

#endif  // VNK_CORE_ADDRESS_H_
