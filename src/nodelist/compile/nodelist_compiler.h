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

// A node or point read from the input, its record laid out already.
struct CompiledNode {
  // Zone, net, node and point, 16 bits each from the top: the order of
  // NODEX.DAT.
  uint64_t address = 0;
  uint32_t record = 0;    // where its record begins in ParsedNodelist::records
  uint32_t line = 0;      // where it was read (from 1)
  uint32_t index = 0;     // its place in the input: in ParsedNodelist::nodes as read
  uint32_t key = 0;       // where its sysop key begins in ParsedNodelist::keys
  uint8_t keyLength = 0;  // 0: no sysop name
  uint8_t source = 0;     // which file: an index into ParsedNodelist::sources

  uint16_t zone() const { return uint16_t(address >> 48); }
  uint16_t net() const { return uint16_t(address >> 32); }
  uint16_t node() const { return uint16_t(address >> 16); }
  uint16_t point() const { return uint16_t(address); }
};

struct ParsedNodelist {
  std::vector<CompiledNode> nodes;   // in input order
  std::vector<uint8_t> records;      // each node's record as BuildDatRecord lays it out
  std::string keys;                  // each node's sysop key (MakeSysopKey of its name)
  std::vector<std::string> sources;  // the names of the files read
  size_t down = 0;
  size_t skipped = 0;  // entries left out for a fault
  std::vector<CompileIssue> issues;

  // Room for the entries of a list of `textBytes` (touching no memory).
  void Reserve(uint64_t textBytes);
  // The record of `n` as NODEX.DAT holds it (read back: names in capitals
  // and blanks where the packed text has no symbol, capitalised words).
  NodeRecord Record(const CompiledNode& n) const;
  std::string_view SysopKey(const CompiledNode& n) const { return {keys.data() + n.key, n.keyLength}; }
};

// Reads the entry lines of a text nodelist that arrives in pieces (Add as
// often as it takes, then End): each joins parsed->nodes as it is read.
// The list's CRC is checked on the way (Crc, after End).
class NodelistTextReader {
 public:
  NodelistTextReader(std::string_view fileName, ParsedNodelist* parsed);
  NodelistTextReader(const NodelistTextReader&) = delete;
  NodelistTextReader& operator=(const NodelistTextReader&) = delete;

  void Add(std::string_view piece);
  void End();
  CrcCheck Crc() const { return split_.Crc(); }

 private:
  void Line(std::string_view line);

  ParsedNodelist* parsed_;
  std::string fileName_;
  uint8_t source_;
  NodelistLineSplitter split_;
  size_t lineNumber_ = 0;
  uint16_t zone_ = 0, net_ = 0, hub_ = 0;
  size_t zoneNode_;  // the Zone entry's place in parsed->nodes
};

// Reads every entry line of a whole text nodelist into parsed->nodes.
void ParseNodelistText(std::string_view text, std::string_view fileName, ParsedNodelist* parsed);
// Reads a Boss-format pointlist: its points join parsed->nodes.
void ParsePointlistText(std::string_view text, std::string_view fileName, ParsedNodelist* parsed);

// NODEX.DAT as its records (the records kept, in their order) and the
// bytes of the two indexes.
struct NodelistImages {
  std::vector<uint32_t> dat;  // offsets in ParsedNodelist::records
  uint64_t datSize = 0;       // bytes
  std::vector<uint8_t> addressIndex;
  std::vector<uint8_t> sysopIndex;
  size_t nodes = 0;   // records written, points not counted
  size_t points = 0;
};

// The three files, as BuildNodelistImages hands them on (the numbers of
// nodelist/install.h).
enum NodelistImageFile : int {
  NODELIST_IMAGE_DAT = 0,
  NODELIST_IMAGE_ADDRESS_INDEX = 1,
  NODELIST_IMAGE_SYSOP_INDEX = 2,
};

// Orders parsed->nodes, drops duplicates and orphaned points (reported in
// parsed->issues and counted as skipped), lays out NODEX.DAT and builds
// both indexes, each on a thread of its own.  `ready` (when given) runs on
// the calling thread for each file as soon as it is complete, NODEX.DAT
// (images->dat) first, while the others are still being built.  False with
// *error set when an index cannot be built.  parsed->nodes is used up.
[[nodiscard]] bool BuildNodelistImages(ParsedNodelist* parsed, NodelistImages* images,
                                       std::string* error,
                                       const std::function<void(int which)>& ready = {});

// Hands NODEX.DAT to `write` in pieces, in order; false as soon as `write`
// gives false.
[[nodiscard]] bool WriteNodelistDat(const ParsedNodelist& parsed, const NodelistImages& images,
                                    const std::function<bool(const uint8_t*, size_t)>& write);

struct CompileNodelistRequest {
  std::string nodelist;                // the text list, or a ZIP holding it
  std::vector<std::string> nodediffs;  // applied in this order
  std::string pointlist;               // empty: none
  std::string outDir;                  // where the three files go
  bool ignoreCrc = false;              // compile a list whose CRC does not match
  // When given (seconds since 1970): the hidden temporaries that a killed
  // run left in the list's directory (where the lists nodediffs make are
  // written) and in `outDir` are removed first, once older than
  // TEMPORARY_ABANDONED_AFTER_SECONDS and held by no writer.
  int64_t now = 0;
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
