// The nodelist compiler: turns a text nodelist (with the week's nodediffs
// applied to it, and a pointlist beside it) into the Version 7 nodelist
// this program and other software read: NODEX.DAT, NODEX.NDX and
// SYSOP.NDX (node_record.h, nodelist_keys.h, btree/format.h).
//
// What is compiled:
//   - one record per entry line, Down entries left out: zone, net, node
//     (0 for Zone, Region and Host entries, whose number is the net), hub
//     (the node number of the Hub entry a node is listed under, the hub's
//     own for the hub, 0 outside a hub), NODE_ZONE, NODE_REGION, NODE_HOST
//     or NODE_HUB by keyword and NODE_CM for a CM flag, phone, baud rate
//     (up to 65400), system name, location and sysop name (underscores as
//     blanks, each cut to its record field);
//   - one record per point of the pointlist (Boss format) whose boss is a
//     compiled node: the boss's zone, net and node, the point number in the
//     hub field, keyed in NODEX.NDX by 8 bytes (zone, net, node, point);
//   - NODEX.DAT holds the records in address order, each node before its
//     points, so that equal address keys (a node and its points) run in
//     data-reference order with the node first;
//   - NODEX.NDX: one key per record, each address once (a later duplicate
//     is reported and skipped; a Region entry with its Zone's number adds
//     its flag to the Zone record); SYSOP.NDX: MakeSysopKey of the sysop
//     name as the nodelist spells it (as it is typed to find it), for every
//     record with one, equal names in data-reference order.  Both are built bottom-up
//     (btree/bulk_build.h) in blocks of 512 bytes.
//
// Faults in the input are reported with file and line.  An entry that
// cannot be read is skipped; a name too long for its field is cut.  (These
// findings are formed here, filled with what the line held; the one-line
// reasons a compile fails with come from the string table, compile_text.h.)  A
// nodelist whose CRC does not match, a nodediff that does not fit its list
// or yields a list whose CRC does not match, and every read or write
// failure end the compile with the nodelist directory untouched.
#ifndef VNK_NODELIST_COMPILE_NODELIST_COMPILER_H_
#define VNK_NODELIST_COMPILE_NODELIST_COMPILER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/compile/nodelist_text.h"
#include "nodelist/node_record.h"

namespace vnk {

class FileSystem;

// Block size of the indexes written: the engine's default pool reads them.
inline constexpr int16_t COMPILED_INDEX_BLOCK_SIZE = 512;
// The highest baud rate a record holds (its byte is the rate / 300).
inline constexpr uint32_t COMPILED_BAUD_MAX = uint32_t(DAT_BAUD_MAX) * DAT_BAUD_UNIT;

// One finding in the input: "NODELIST.122:57: too few fields (5 of at least 7)".
struct CompileIssue {
  std::string file;
  size_t line = 0;  // from 1; 0 for the file as a whole
  std::string text;
  bool skipped = false;  // the entry was left out
};
std::string FormatIssue(const CompileIssue& issue);

// A node or point read from the input.
struct CompiledNode {
  NodeRecord record;
  uint16_t point = 0;  // points only
  uint32_t line = 0;   // where it was read
  uint16_t source = 0; // which file: an index into ParsedNodelist::sources
  uint32_t order = 0;  // input order: the earlier of two duplicates is kept
};

struct ParsedNodelist {
  std::vector<CompiledNode> nodes;
  std::vector<std::string> sources;  // the names of the files read
  size_t down = 0;
  size_t skipped = 0;  // entries left out for a fault
  std::vector<CompileIssue> issues;
};

// Reads every entry line of a text nodelist into parsed->nodes.
void ParseNodelistText(std::string_view text, std::string_view fileName, ParsedNodelist* parsed);
// Reads a Boss-format pointlist: its points join parsed->nodes.
void ParsePointlistText(std::string_view text, std::string_view fileName, ParsedNodelist* parsed);

// The bytes of the three files.
struct NodelistImages {
  std::vector<uint8_t> dat;
  std::vector<uint8_t> addressIndex;
  std::vector<uint8_t> sysopIndex;
  size_t nodes = 0;   // records written, points not counted
  size_t points = 0;
};

// Orders parsed->nodes, drops duplicates and orphaned points (reported in
// parsed->issues and counted as skipped) and lays out the three files.
// False with *error set when an index cannot be built.
[[nodiscard]] bool BuildNodelistImages(ParsedNodelist* parsed, NodelistImages* images,
                                       std::string* error);

// Puts the three files into `dir` under the names the directory uses for
// them (any letter case; NODEX.DAT, NODEX.NDX, SYSOP.NDX when new), all
// three or none, and so that an install cut off is finished or undone by
// the next lookup or compile (nodelist/install.h).  False with *error set;
// the old files are then in place.
[[nodiscard]] bool InstallNodelistFiles(FileSystem& fs, const std::string& dir,
                                        const NodelistImages& images, std::string* error);

struct CompileNodelistRequest {
  std::string nodelist;                // the text list, or a ZIP holding it
  std::vector<std::string> nodediffs;  // applied in this order
  std::string pointlist;               // empty: none
  std::string outDir;                  // where the three files go
  bool ignoreCrc = false;              // compile a list whose CRC does not match
};

struct CompileNodelistSummary {
  size_t nodes = 0, points = 0, down = 0, skipped = 0;
  CrcCheck crc;                        // of the list compiled
  std::string listCompiled;            // its name
  std::vector<std::string> listsWritten;  // paths of the lists the nodediffs made
  std::vector<CompileIssue> issues;
  std::string failure;                 // why the compile failed: one line
};

// 0..1 as the work goes on; called often, cheaply.
using CompileProgress = std::function<void(double fraction)>;

// Reads the inputs (a ZIP archive is opened), applies each nodediff in turn
// (writing the new list next to the old one, as NodediffResultName names
// it, atomically, and going on from it), checks the CRC, reads the
// pointlist, builds the three files and installs them in request.outDir.
// True on success; false with summary->failure set, the nodelist directory
// as it was.
[[nodiscard]] bool CompileNodelist(FileSystem& fs, const CompileNodelistRequest& request,
                                   CompileNodelistSummary* summary,
                                   const CompileProgress& progress = {});

}  // namespace vnk

#endif  // VNK_NODELIST_COMPILE_NODELIST_COMPILER_H_
