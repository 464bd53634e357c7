// Writes small Version 7 nodelists for tests: NODEX.DAT and both indexes
// in one directory, from a list of node records, the way a nodelist
// compiler would.
//
//   std::vector<test::NodelistEntry> nodes = {
//       test::Node(2, 250, 7, "John Smith"), test::Node(2, 250, 8, "Mary Jones")};
//   ASSERT_TRUE(test::WriteNodelist(dir.path(), nodes));
//   // nodes[i].record.datOffset now holds each record's offset.
//
// NODEX.DAT holds the records in list order (BuildDatRecord, or the
// entry's own bytes).  NODEX.NDX gets one key per entry, SYSOP.NDX one per
// entry with a sysop name, each carrying the record's offset; equal keys
// are allowed in both.  The indexes are built by an engine of the writer's
// own.
//
// Options give what other compilers write: 8-byte address keys with the
// point, sysop keys in another letter case, file names in another case.
// Keys are inserted in a compiler's order: addresses by zone, net, node and
// point; sysop keys by their full text ignoring case, a shorter key before
// the longer ones it begins.
#ifndef VNK_TESTS_NODELIST_NODELIST_WRITER_H_
#define VNK_TESTS_NODELIST_NODELIST_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "nodelist/node_record.h"

namespace vnk::test {

// One record of a nodelist to write.
struct NodelistEntry {
  NodelistEntry() = default;
  NodelistEntry(const NodeRecord& r) : record(r) {}  // NOLINT: implicit on purpose

  NodeRecord record;  // its datOffset is set by WriteNodelist
  uint16_t point = 0;  // only in 8-byte address keys
  // When not empty, written to NODEX.DAT instead of the record's layout
  // (records that break the rules); the keys still come from `record`.
  std::string datBytes;
  bool inSysopIndex = true;  // and a sysop key is written only for a name
};

enum class SysopKeyCase {
  kAsFormed,  // MakeSysopKey's text: "Smith, John"
  kUpper,     // "SMITH, JOHN"
  kLower,     // "smith, john"
};

struct NodelistFileNames {
  std::string dat = "NODEX.DAT";
  std::string addressIndex = "NODEX.NDX";
  std::string sysopIndex = "SYSOP.NDX";
};
// The names compilers on Linux write.
NodelistFileNames LinuxCompilerNames();

struct NodelistWriterOptions {
  bool addressKeysWithPoint = false;  // 8-byte keys: zone, net, node, point
  SysopKeyCase sysopKeyCase = SysopKeyCase::kAsFormed;
  NodelistFileNames names;
  int16_t blockSize = 512;  // of both index files
  // Both indexes laid out as an independent compiler lays them out instead
  // of by the engine: every key in its own copy (equal neighbours too),
  // runs of equal keys in shuffled reference order (by `foreignSeed`),
  // and at the right edge of each index level with three blocks or more
  // below it a block with no entry besides its lower pointer and
  // keyAreaOffset 0.  Leaves hold at most `foreignLeafEntries` entries.
  bool foreignLayout = false;
  uint32_t foreignSeed = 1;
  int foreignLeafEntries = 8;
};

// Writes the three files into `dir` (replacing files of those names) and
// sets each entry's record.datOffset.  False when the engine refused a step.
[[nodiscard]] bool WriteNodelist(const std::string& dir, std::vector<NodelistEntry>& entries,
                                 const NodelistWriterOptions& options = {});

// Writes an index file that holds no entry (its control block alone).
[[nodiscard]] bool WriteEmptyIndex(const std::string& path, int16_t blockSize = 512);

// The levels field of an index file's control block (0 when unreadable).
int16_t IndexLevels(const std::string& path);

// Every field of a record on one line, for comparisons:
// "2:250/7 hub 100 cost -5/12 flags 0011 modem 255 baud 9600
//  |sysop|system|phone|location|password| at 123".
std::string DescribeNode(const NodeRecord& r);

// A record with the usual fields filled: phone "1-555-0100", baud 9600,
// system name "<sysop>'s BBS" cut to fit, location "Testville".
NodeRecord Node(uint16_t zone, uint16_t net, uint16_t node, const std::string& sysop);

}  // namespace vnk::test

#endif  // VNK_TESTS_NODELIST_NODELIST_WRITER_H_
