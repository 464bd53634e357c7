// Point directories.  The files of a point lie in a directory of their own
// inside the outbound of its zone: "<net><node>.pnt", eight hex digits of
// the point's node and the extension ".pnt" (either letter case), and in it
// each file is named by the point, "0000<point>" in eight hex digits, and
// its extension, exactly as a node's file in the outbound:
//
//   outbound/139c0002.pnt/00000007.dlo   a direct poll for 2:5020/2.7
//   outbound/139c0001.pnt/00000007.out   a netmail packet for 2:5020/1.7
//   outbound/139c0001.pnt/00000007.bsy   the busy flag of 2:5020/1.7
//
// The rule for every path Vornak builds for an address: a node's files
// (point 0) lie in its zone's outbound, a point's in that outbound's point
// directory of its node, found in any letter case and created as
// "%04x%04x.pnt" (lower case, as mailers create it) when a file is first
// written for the point.
#ifndef VNK_OUTBOUND_POINT_DIRS_H_
#define VNK_OUTBOUND_POINT_DIRS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/net_address.h"
#include "platform/file_system.h"

namespace vnk {

struct OutboundEntry;

// The extension of point directories, lower case.
inline constexpr std::string_view POINT_DIR_EXTENSION = ".pnt";

// True when `name` is a point directory's name: eight hex digits and
// ".pnt" in either case; *net and *node get the digits.
bool ParsePointDirName(std::string_view name, uint16_t* net, uint16_t* node);
// "%04x%04x.pnt" of net and node.
std::string PointDirName(uint16_t net, uint16_t node);
// True when `name` is a point's file name inside a point directory: "0000"
// and four hex digits of a point other than 0, then an extension; *point
// gets the point.
bool ParsePointFileName(std::string_view name, uint16_t* point);

// The name of a file of `address` in its directory: "%04X%04X" of net and
// node for a node, of 0 and the point for a point, then `extension`.
std::string AddressFileName(const NetAddress& address, std::string_view extension);

// The directory of an entry's file: `outboundDir`, or its point directory
// inside it.  A listed entry's is its list's.
std::string EntryDirectory(const std::string& outboundDir, const OutboundEntry& entry);

// The name, as on disk, of the point directory of `address`'s node inside
// `outboundDir` (found in any letter case), or PointDirName when there is
// none yet.
std::string PointDirOnDisk(FileSystem& fs, const std::string& outboundDir,
                           const NetAddress& address);
// The directory where the files of `address` lie in the outbound
// `outboundDir` of its zone: the outbound itself for a node (point 0), its
// point directory (PointDirOnDisk) for a point, whether or not that exists.
std::string AddressDirectory(FileSystem& fs, const std::string& outboundDir,
                             const NetAddress& address);
// AddressDirectory, made when it is a point's and does not exist yet (with
// the permissions of `outboundDir`, never through a link).  *dir gets it; a
// failure to make it is the result, and kLink when the point directory is
// a symbolic link (nothing is written into one).
FsStatus MakeAddressDirectory(FileSystem& fs, const std::string& outboundDir,
                              const NetAddress& address, std::string* dir);

// The outbound of zone `zone` for a file written from the outbound
// `outboundDir` (the one shown; `ownZone` is the own address's): that
// outbound itself when it serves the zone, else the zone's beside it
// (ZoneOutboundName).  A zone outbound that does not exist yet is made, as
// mailers and tossers make it, with the permissions and group of
// `outboundDir`, never through a link.  *dir gets it; a failure to make it
// is the result, and kLink when its name is a symbolic link that leads
// nowhere (nothing is made through one); a link to a directory is the
// zone's outbound, as the zone dialog shows it.
FsStatus MakeZoneOutbound(FileSystem& fs, const std::string& outboundDir, uint16_t zone,
                          uint16_t ownZone, std::string* dir);

// True when a directory of that name is read as a point directory: its
// name ends with ".pnt" in either case.
bool IsPointDirCandidate(std::string_view name);

}  // namespace vnk

#endif  // VNK_OUTBOUND_POINT_DIRS_H_
