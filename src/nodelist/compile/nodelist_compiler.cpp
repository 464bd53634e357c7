#include "nodelist/compile/nodelist_compiler.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <limits>

#include "btree/bulk_build.h"
#include "nodelist/compile/archive_input.h"
#include "nodelist/compile/compile_text.h"
#include "nodelist/compile/nodediff.h"
#include "nodelist/install.h"
#include "nodelist/nodelist_problem.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/packed_text.h"
#include "platform/byte_order.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

constexpr size_t kPointKeyLength = 8;

std::string AddressText(uint16_t zone, uint16_t net, uint16_t node, uint16_t point = 0) {
  std::string s = std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
  if (point != 0) s += "." + std::to_string(point);
  return s;
}

// Copies `text` into a record field of N bytes (N - 1 characters), each
// "_" of a name as a blank, noting a cut.
template <size_t N>
void SetField(char (&field)[N], std::string_view text, bool name, const char* what,
              std::string_view fileName, size_t line, std::vector<CompileIssue>* issues) {
  const size_t n = std::min(text.size(), N - 1);
  for (size_t i = 0; i < n; ++i) field[i] = name && text[i] == '_' ? ' ' : text[i];
  field[n] = '\0';
  if (text.size() > N - 1)
    issues->push_back({std::string(fileName), line,
                       std::string(what) + " cut to " + std::to_string(N - 1) + " characters",
                       false});
}

// The fields every record takes from its entry line.
void FillRecord(const EntryLine& e, std::string_view fileName, size_t line, NodeRecord* r,
                std::vector<CompileIssue>* issues) {
  SetField(r->systemName, e.systemName, true, "system name", fileName, line, issues);
  SetField(r->location, e.location, true, "location", fileName, line, issues);
  SetField(r->sysopName, e.sysopName, true, "sysop name", fileName, line, issues);
  SetField(r->phone, e.phone, false, "phone", fileName, line, issues);
  uint32_t baud = e.baud;
  if (!e.baudValid) {
    issues->push_back({std::string(fileName), line, "the baud rate is not a number; 0 stored", false});
  } else if (baud > COMPILED_BAUD_MAX) {
    issues->push_back({std::string(fileName), line,
                       "baud rate " + std::to_string(baud) + " stored as " +
                           std::to_string(COMPILED_BAUD_MAX),
                       false});
    baud = COMPILED_BAUD_MAX;
  }
  r->baudRate = uint16_t(baud);
  if (e.continuousMail) r->flags |= NODE_CM;
}

void Fault(ParsedNodelist* parsed, std::string_view fileName, size_t line, std::string text) {
  parsed->issues.push_back({std::string(fileName), line, std::move(text), true});
  ++parsed->skipped;
}

std::string_view SourceName(const ParsedNodelist& parsed, const CompiledNode& n) {
  return n.source < parsed.sources.size() ? std::string_view(parsed.sources[n.source])
                                          : std::string_view();
}

uint64_t AddressOrder(const CompiledNode& n) {
  const NodeRecord& r = n.record;
  return (uint64_t(r.zone) << 48) | (uint64_t(r.net) << 32) | (uint64_t(r.node) << 16) | n.point;
}

uint8_t Fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// Sysop keys are ordered as DefaultCompare orders them (letters folded,
// bytes unsigned, the shorter of two otherwise equal keys first), which
// SysopKeyCompare searches correctly.

}  // namespace

std::string FormatIssue(const CompileIssue& issue) {
  std::string s = issue.file;
  if (issue.line != 0) s += ":" + std::to_string(issue.line);
  s += ": " + issue.text;
  if (issue.skipped) s += "; entry skipped";
  return s;
}

namespace {

// Appends MakeSysopKey(name) to *arena without a string of its own: the
// name (at most NODE_SYSOP_NAME_SIZE - 1 characters) as the nodelist spells
// it, the words around its last blank swapped, capitalised.  So the name as
// it is typed to look it up, and as the editor stores it, forms the same
// key, symbols and all ('Bondugin, Alexander V.').
void AppendSysopKey(const char* name, std::string* arena) {
  const size_t n = strnlen(name, NODE_SYSOP_NAME_SIZE - 1);
  char key[NODE_SYSOP_NAME_SIZE + 2];
  size_t length = 0;
  size_t space = n;
  while (space > 0 && name[space - 1] != ' ') --space;
  if (space == 0) {
    memcpy(key, name, n);
    length = n;
  } else {  // name[space - 1] is the last blank
    memcpy(key, name + space, n - space);
    length = n - space;
    key[length++] = ',';
    key[length++] = ' ';
    memcpy(key + length, name, space - 1);
    length += space - 1;
  }
  key[length] = '\0';
  CapitalizeWords(key);
  arena->append(key, length);
}

}  // namespace

void ParseNodelistText(std::string_view text, std::string_view fileName, ParsedNodelist* parsed) {
  const std::vector<std::string_view> lines = SplitNodelistLines(text);
  uint16_t zone = 0, net = 0, hub = 0;
  size_t zoneIndex = std::numeric_limits<size_t>::max();  // the Zone record's place
  const uint16_t source = uint16_t(parsed->sources.size());
  parsed->sources.emplace_back(fileName);
  EntryLine e;
  std::string problem;
  parsed->nodes.reserve(parsed->nodes.size() + lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t lineNumber = i + 1;
    const LineKind kind = ParseEntryLine(lines[i], &e, &problem);
    if (kind == LineKind::kComment || kind == LineKind::kBlank) continue;
    if (kind == LineKind::kFault) {
      Fault(parsed, fileName, lineNumber, problem);
      continue;
    }
    CompiledNode n;
    NodeRecord& r = n.record;
    switch (e.keyword) {
      case EntryKeyword::kZone:
        zone = net = e.number;
        hub = 0;
        r.flags = NODE_ZONE;
        break;
      case EntryKeyword::kRegion:
      case EntryKeyword::kHost:
        if (zone == 0) {
          Fault(parsed, fileName, lineNumber, "entry before the first Zone line");
          continue;
        }
        net = e.number;
        hub = 0;
        r.flags = e.keyword == EntryKeyword::kRegion ? NODE_REGION : NODE_HOST;
        break;
      case EntryKeyword::kHub:
        hub = e.number;
        r.flags = NODE_HUB;
        break;
      case EntryKeyword::kPoint:
      case EntryKeyword::kBoss:
        Fault(parsed, fileName, lineNumber, "a pointlist line in a nodelist");
        continue;
      default:
        break;
    }
    if (zone == 0) {
      Fault(parsed, fileName, lineNumber, "entry before the first Zone line");
      continue;
    }
    if (e.keyword == EntryKeyword::kDown) {
      ++parsed->down;
      continue;
    }
    const bool isNet = e.keyword == EntryKeyword::kZone || e.keyword == EntryKeyword::kRegion ||
                       e.keyword == EntryKeyword::kHost;
    // A Region numbered as its Zone is the Zone's own address.
    if (e.keyword == EntryKeyword::kRegion && e.number == zone && zoneIndex < parsed->nodes.size() &&
        parsed->nodes[zoneIndex].record.zone == zone) {
      parsed->nodes[zoneIndex].record.flags |= NODE_REGION;
      continue;
    }
    r.zone = zone;
    r.net = net;
    r.node = isNet ? 0 : e.number;
    r.hub = isNet ? 0 : hub;
    FillRecord(e, fileName, lineNumber, &r, &parsed->issues);
    n.line = uint32_t(lineNumber);
    n.source = source;
    n.order = uint32_t(parsed->nodes.size());
    if (e.keyword == EntryKeyword::kZone) zoneIndex = parsed->nodes.size();
    parsed->nodes.push_back(n);
  }
}

void ParsePointlistText(std::string_view text, std::string_view fileName, ParsedNodelist* parsed) {
  const std::vector<std::string_view> lines = SplitNodelistLines(text);
  bool haveBoss = false;
  uint16_t zone = 0, net = 0, node = 0;
  const uint16_t source = uint16_t(parsed->sources.size());
  parsed->sources.emplace_back(fileName);
  EntryLine e;
  std::string problem;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t lineNumber = i + 1;
    const LineKind kind = ParseEntryLine(lines[i], &e, &problem);
    if (kind == LineKind::kComment || kind == LineKind::kBlank) continue;
    if (kind == LineKind::kFault) {
      Fault(parsed, fileName, lineNumber, problem);
      continue;
    }
    switch (e.keyword) {
      case EntryKeyword::kBoss:
        haveBoss = e.bossZone != 0;
        zone = e.bossZone;
        net = e.bossNet;
        node = e.bossNode;
        if (!haveBoss) Fault(parsed, fileName, lineNumber, "Boss in zone 0");
        continue;
      case EntryKeyword::kPoint:
      case EntryKeyword::kNone:
      case EntryKeyword::kPvt:
      case EntryKeyword::kHold:
        break;
      case EntryKeyword::kDown:
        ++parsed->down;
        continue;
      default:
        Fault(parsed, fileName, lineNumber, "not a point entry");
        continue;
    }
    if (!haveBoss) {
      Fault(parsed, fileName, lineNumber, "point before the first Boss line");
      continue;
    }
    if (e.number == 0) {
      Fault(parsed, fileName, lineNumber, "point number 0");
      continue;
    }
    CompiledNode n;
    n.record.zone = zone;
    n.record.net = net;
    n.record.node = node;
    n.record.hub = e.number;
    n.point = e.number;
    FillRecord(e, fileName, lineNumber, &n.record, &parsed->issues);
    n.line = uint32_t(lineNumber);
    n.source = source;
    n.order = uint32_t(parsed->nodes.size());
    parsed->nodes.push_back(n);
  }
}

bool BuildNodelistImages(ParsedNodelist* parsed, NodelistImages* images, std::string* error) {
  std::vector<CompiledNode>& all = parsed->nodes;
  struct Slot {
    uint64_t address;
    uint32_t order;
    uint32_t index;
  };
  std::vector<Slot> slots(all.size());
  for (size_t i = 0; i < all.size(); ++i)
    slots[i] = {AddressOrder(all[i]), all[i].order, uint32_t(i)};
  std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) {
    return a.address != b.address ? a.address < b.address : a.order < b.order;
  });

  // The records kept, in address order, with their offsets.
  images->dat.clear();
  images->dat.reserve(all.size() * DAT_RECORD_MAX_SIZE);  // untouched room costs nothing
  images->nodes = images->points = 0;
  std::vector<uint8_t> addressKeys;
  addressKeys.reserve(all.size() * kPointKeyLength);
  std::vector<IndexBulkEntry> addressEntries;
  addressEntries.reserve(all.size());
  std::vector<size_t> keyOffsets;
  keyOffsets.reserve(all.size());
  std::string sysopText;  // every sysop key, one after the other
  sysopText.reserve(all.size() * (NODE_SYSOP_NAME_SIZE + 1));
  struct SysopSlot {
    uint64_t prefix;  // the first 8 bytes of the folded key, big-endian, zero-filled
    uint32_t offset;
    uint16_t length;
    int32_t ref;
  };
  std::vector<SysopSlot> sysops;
  sysops.reserve(all.size());

  const CompiledNode* kept = nullptr;     // the last record kept
  uint64_t lastNode = ~uint64_t(0);       // address of the last node kept (point 0)
  for (const Slot& s : slots) {
    CompiledNode& n = all[s.index];
    auto address = [&n] {
      return AddressText(n.record.zone, n.record.net, n.record.node, n.point);
    };
    if (kept != nullptr && AddressOrder(*kept) == s.address) {
      Fault(parsed, SourceName(*parsed, n), n.line,
            "duplicate of " + address() + " (" + std::string(SourceName(*parsed, *kept)) + " line " +
                std::to_string(kept->line) + ")");
      continue;
    }
    if (n.point != 0 && (s.address & ~uint64_t(0xFFFF)) != lastNode) {
      Fault(parsed, SourceName(*parsed, n), n.line,
            "the boss of " + address() + " is not in the nodelist");
      continue;
    }
    if (images->dat.size() > size_t(std::numeric_limits<int32_t>::max()) - DAT_RECORD_MAX_SIZE) {
      *error = CompileText(IDS_COMPILE_DAT_TOO_BIG);
      return false;
    }
    n.record.datOffset = int32_t(images->dat.size());
    uint8_t buffer[DAT_RECORD_MAX_SIZE];
    uint16_t length = 0;
    BuildDatRecord(n.record, buffer, &length);
    images->dat.insert(images->dat.end(), buffer, buffer + length);

    keyOffsets.push_back(addressKeys.size());
    AddressKey key = MakeAddressKey(n.record.zone, n.record.net, n.record.node);
    addressKeys.insert(addressKeys.end(), key.begin(), key.end());
    uint8_t point[2];
    PutU16(point, n.point);
    addressKeys.insert(addressKeys.end(), point, point + 2);
    addressEntries.push_back(
        {nullptr, int16_t(n.point != 0 ? kPointKeyLength : ADDRESS_KEY_LENGTH), n.record.datOffset});

    if (n.record.sysopName[0] != '\0') {
      const size_t at = sysopText.size();
      AppendSysopKey(n.record.sysopName, &sysopText);
      sysops.push_back({0, uint32_t(at), uint16_t(sysopText.size() - at), n.record.datOffset});
    }
    if (n.point != 0)
      ++images->points;
    else
      ++images->nodes, lastNode = s.address;
    kept = &n;
  }
  // The key buffer no longer grows: point the entries at their keys.
  for (size_t i = 0; i < addressEntries.size(); ++i)
    addressEntries[i].key = addressKeys.data() + keyOffsets[i];

  // The keys folded once, so that the sort compares plain bytes (the
  // order of DefaultCompare), most often only their first eight.  Keys hold
  // no zero byte, so the zero-filled prefix of a shorter key sorts first.
  std::string folded = sysopText;
  for (char& c : folded) c = char(Fold(uint8_t(c)));
  for (SysopSlot& slot : sysops) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i)
      prefix = (prefix << 8) | (i < slot.length ? uint8_t(folded[slot.offset + i]) : 0);
    slot.prefix = prefix;
  }
  std::sort(sysops.begin(), sysops.end(), [&](const SysopSlot& a, const SysopSlot& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (a.length > 8 || b.length > 8) {
      const std::string_view x(folded.data() + a.offset, a.length);
      const std::string_view y(folded.data() + b.offset, b.length);
      const int c = x.compare(y);
      if (c != 0) return c < 0;
    } else if (a.length != b.length) {
      return a.length < b.length;
    }
    return a.ref < b.ref;
  });
  folded.clear();
  folded.shrink_to_fit();
  std::vector<IndexBulkEntry> sysopEntries;
  sysopEntries.reserve(sysops.size());
  for (const SysopSlot& s : sysops)
    sysopEntries.push_back({reinterpret_cast<const uint8_t*>(sysopText.data()) + s.offset,
                            int16_t(s.length), s.ref});

  if (IndexBulkBuild(addressEntries.data(), addressEntries.size(), COMPILED_INDEX_BLOCK_SIZE,
                     AddressKeyCompare, &images->addressIndex) != INDEX_BULK_OK) {
    *error = CompileText(IDS_COMPILE_ADDRESS_INDEX);
    return false;
  }
  if (IndexBulkBuild(sysopEntries.data(), sysopEntries.size(), COMPILED_INDEX_BLOCK_SIZE,
                     SysopKeyCompare, &images->sysopIndex) != INDEX_BULK_OK) {
    *error = CompileText(IDS_COMPILE_SYSOP_INDEX);
    return false;
  }
  return true;
}

namespace {

// What the compile says of an install that did not succeed.
std::string InstallFailure(const InstallResult& r, const std::string& dir) {
  switch (r.status) {
    case InstallStatus::kDone: return "";
    case InstallStatus::kBusy: return CompileText(IDS_COMPILE_INSTALL_BUSY, dir);
    case InstallStatus::kForeign: return Filled(IDS_NL_FOREIGN_FILE, {NODELIST_INSTALL_RECORD});
    case InstallStatus::kCannotWrite: return CompileText(IDS_COMPILE_CANNOT_WRITE, r.file);
    case InstallStatus::kCannotMove:
      return CompileText(IDS_COMPILE_OLD_KEPT, CompileText(IDS_COMPILE_CANNOT_MOVE, r.file));
    case InstallStatus::kCannotRename:
      return CompileText(IDS_COMPILE_OLD_KEPT, CompileText(IDS_COMPILE_CANNOT_RENAME, r.file, r.to));
    case InstallStatus::kCannotUndo: return CompileText(IDS_COMPILE_CANNOT_RESTORE, dir);
  }
  return "";
}

bool WriteAll(File& file, const std::vector<uint8_t>& bytes) {
  return bytes.empty() || file.Write(bytes.data(), bytes.size());
}

}  // namespace

bool InstallNodelistFiles(FileSystem& fs, const std::string& dir, const NodelistImages& images,
                          std::string* error) {
  NodelistInstall install(fs, dir);
  InstallResult r = install.Begin();
  if (r.done()) {
    const std::vector<uint8_t>* bytes[INSTALL_FILE_COUNT] = {&images.dat, &images.addressIndex,
                                                             &images.sysopIndex};
    for (int i = 0; i < INSTALL_FILE_COUNT && r.done(); ++i)
      if (!WriteAll(install.NewFile(i), *bytes[i]))
        r = {InstallStatus::kCannotWrite, install.NewFilePath(i), ""};
    if (r.done()) r = install.Commit();
  }
  if (r.done()) return true;
  *error = InstallFailure(r, dir);
  return false;
}

bool CompileNodelist(FileSystem& fs, const CompileNodelistRequest& request,
                     CompileNodelistSummary* summary, const CompileProgress& progress) {
  auto report = [&](double f) {
    if (progress) progress(f);
  };
  auto fail = [&](std::string why) {
    summary->failure = std::move(why);
    return false;
  };
  report(0);
  if (!fs.DirectoryExists(request.outDir))
    return fail(CompileText(IDS_COMPILE_NO_OUT_DIR, request.outDir));

  std::string listName, list, error;
  if (!ReadNodelistInput(fs, request.nodelist, &listName, &list, &error)) return fail(error);
  const size_t slash = request.nodelist.find_last_of('/');
  const std::string listDir = slash == std::string::npos ? "" : request.nodelist.substr(0, slash);

  for (const std::string& diffPath : request.nodediffs) {
    std::string diffName, diff;
    if (!ReadNodelistInput(fs, diffPath, &diffName, &diff, &error)) return fail(error);
    std::string next;
    NodediffProblem problem;
    if (!ApplyNodediff(list, diff, &next, &problem))
      return fail(diffName + (problem.line != 0 ? ":" + std::to_string(problem.line) : "") + ": " +
                  problem.text);
    const CrcCheck check = CheckNodelistCrc(next);
    if (!check.ok() && !request.ignoreCrc)
      return fail(CompileText(IDS_COMPILE_DIFF_CRC, diffName, DescribeCrc(check)));
    std::string newName = NodediffResultName(listName, diffName);
    if (EqualsNoCase(newName, listName))
      return fail(CompileText(IDS_COMPILE_DIFF_SAME_NAME, diffName, listName));
    std::string existing;
    if (fs.FindNameNoCase(listDir, newName, &existing)) newName = existing;
    const std::string newPath = JoinPath(listDir, newName);
    if (!fs.ReplaceContents(newPath, next)) return fail(CompileText(IDS_COMPILE_CANNOT_WRITE, newPath));
    summary->listsWritten.push_back(newPath);
    list = std::move(next);
    listName = newName;
  }
  report(0.1);

  summary->listCompiled = listName;
  summary->crc = CheckNodelistCrc(list);
  if (summary->crc.status == CrcStatus::kMismatch && !request.ignoreCrc)
    return fail(listName + ": " + DescribeCrc(summary->crc));

  ParsedNodelist parsed;
  ParseNodelistText(list, listName, &parsed);
  list.clear();
  list.shrink_to_fit();
  report(0.4);
  if (!request.pointlist.empty()) {
    std::string pointName, points;
    if (!ReadNodelistInput(fs, request.pointlist, &pointName, &points, &error)) return fail(error);
    ParsePointlistText(points, pointName, &parsed);
  }
  report(0.5);

  NodelistImages images;
  if (!BuildNodelistImages(&parsed, &images, &error)) return fail(error);
  report(0.8);
  summary->nodes = images.nodes;
  summary->points = images.points;
  summary->down = parsed.down;
  summary->skipped = parsed.skipped;
  summary->issues = std::move(parsed.issues);
  if (images.nodes == 0) return fail(CompileText(IDS_COMPILE_NO_NODES, listName));
  if (!InstallNodelistFiles(fs, request.outDir, images, &error)) return fail(error);
  report(1);
  return true;
}

}  // namespace vnk
