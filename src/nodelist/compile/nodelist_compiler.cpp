#include "nodelist/compile/nodelist_compiler.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <thread>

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

// (Appended piece by piece: "text" + std::string gives GCC 12 a false
// -Wrestrict, GCC bug 105651.)
std::string AddressText(uint16_t zone, uint16_t net, uint16_t node, uint16_t point = 0) {
  std::string s = std::to_string(zone);
  s += ':';
  s += std::to_string(net);
  s += '/';
  s += std::to_string(node);
  if (point != 0) {
    s += '.';
    s += std::to_string(point);
  }
  return s;
}

// Keeps the issue list and the skipped count in step: one fault is one entry left out. Findings
// that only alter an entry, such as a cut name, are pushed directly with skipped false and do not
// count here.
void Fault(ParsedNodelist* parsed, std::string_view fileName, size_t line, std::string text) {
  parsed->issues.push_back({std::string(fileName), line, std::move(text), true});
  ++parsed->skipped;
}

// The view points into parsed.sources, so it holds only until a further source is added. An index
// out of range gives an empty name.
std::string_view SourceName(const ParsedNodelist& parsed, const CompiledNode& n) {
  return n.source < parsed.sources.size() ? std::string_view(parsed.sources[n.source])
                                          : std::string_view();
}

}  // namespace

std::string FormatIssue(const CompileIssue& issue) {
  std::string s = issue.file;
  if (issue.line != 0) {
    s += ':';
    s += std::to_string(issue.line);
  }
  s += ": ";
  s += issue.text;
  if (issue.skipped) s += "; entry skipped";
  return s;
}

namespace {

// The length of the record laid out at `p`.
size_t RecordLength(const uint8_t* p) {
  return DAT_FIXED_SIZE + size_t(p[DAT_PHONE_LENGTH]) + p[DAT_PASSWORD_LENGTH] +
         p[DAT_PACKED_LENGTH];
}

uint64_t AddressOrder(uint16_t zone, uint16_t net, uint16_t node, uint16_t point) {
  return (uint64_t(zone) << 48) | (uint64_t(net) << 32) | (uint64_t(node) << 16) | point;
}

// The fields of a record that do not come from the entry's texts.
struct EntryPlace {
  uint16_t zone = 0, net = 0, node = 0, hub = 0, flags = 0, point = 0;
};

// `field` as its record field holds it: at most `limit` characters, up to a
// zero byte, each "_" of a name a blank; a cut is noted.  Gives the length.
size_t CopyField(std::string_view field, size_t limit, bool name, char* out, const char* what,
                 std::string_view fileName, size_t line, std::vector<CompileIssue>* issues) {
  const size_t n = std::min(field.size(), limit);
  const char* in = field.data();
  size_t i = 0;
  // Eight bytes at a time while neither a zero byte nor the end is near.
  constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Full, kHighs = 0x8080808080808080ull;
  const auto bytesEqual = [](uint64_t word, uint8_t c) {  // 0x80 in each byte that is `c`
    const uint64_t x = word ^ (0x0101010101010101ull * c);
    return ~(((x & kLows) + kLows) | x) & kHighs;
  };
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    memcpy(&word, in + i, 8);
    if (bytesEqual(word, 0) != 0) break;
    if (name) {
      const uint64_t underscores = (bytesEqual(word, '_') >> 7) * 0xFF;
      word = (word & ~underscores) | (underscores & (0x0101010101010101ull * ' '));
    }
    memcpy(out + i, &word, 8);
  }
  for (; i < n; ++i) {
    const char c = in[i];
    if (c == '\0') break;
    out[i] = name && c == '_' ? ' ' : c;
  }
  if (field.size() > limit)
    issues->push_back({std::string(fileName), line,
                       std::string(what) + " cut to " + std::to_string(limit) + " characters",
                       false});
  return i;
}

// An entry's record as BuildDatRecord lays out the NodeRecord the entry
// makes, and its sysop key.
struct LaidOut {
  uint8_t record[DAT_RECORD_MAX_SIZE];
  uint8_t length = 0;
  char key[NODE_SYSOP_NAME_SIZE + 2];
  uint8_t keyLength = 0;  // 0: no sysop name
};

// Lays out the record of an entry line: names, phone and baud rate cut to
// their fields, CM as NODE_CM, the rest from `place`; and MakeSysopKey of
// the sysop name as the list spells it.  Findings go to *issues.
void LayOut(const EntryLine& e, EntryPlace place, std::string_view fileName, size_t line,
            std::vector<CompileIssue>* issues, LaidOut* out) {
  constexpr size_t kSystem = NODE_SYSTEM_NAME_SIZE - 1, kSysop = NODE_SYSOP_NAME_SIZE - 1,
                   kLocation = NODE_LOCATION_SIZE - 1, kPhone = NODE_PHONE_SIZE - 1;
  char names[kSystem + kSysop + kLocation];
  const size_t system = CopyField(e.systemName, kSystem, true, names, "system name", fileName,
                                  line, issues);
  char location[kLocation];
  const size_t locationLength = CopyField(e.location, kLocation, true, location, "location",
                                          fileName, line, issues);
  const size_t sysop = CopyField(e.sysopName, kSysop, true, names + system, "sysop name",
                                 fileName, line, issues);
  memcpy(names + system + sysop, location, locationLength);
  uint8_t* record = out->record;
  const size_t phone = CopyField(e.phone, kPhone, false,
                                 reinterpret_cast<char*>(record) + DAT_FIXED_SIZE, "phone",
                                 fileName, line, issues);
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
  if (e.continuousMail) place.flags |= NODE_CM;

  PutU16(record + DAT_ZONE, place.zone);
  PutU16(record + DAT_NET, place.net);
  PutU16(record + DAT_NODE, place.node);
  PutU16(record + DAT_HUB, place.hub);
  PutI16(record + DAT_CALL_COST, 0);
  PutI16(record + DAT_USER_COST, 0);
  PutU16(record + DAT_FLAGS, place.flags);
  record[DAT_MODEM_TYPE] = 0;
  record[DAT_PHONE_LENGTH] = uint8_t(phone);
  record[DAT_PASSWORD_LENGTH] = 0;
  record[DAT_SYSTEM_LENGTH] = uint8_t(system);
  record[DAT_SYSOP_LENGTH] = uint8_t(sysop);
  record[DAT_LOCATION_LENGTH] = uint8_t(locationLength);
  record[DAT_BAUD] = uint8_t(baud / DAT_BAUD_UNIT);
  const uint8_t packed = PackText(std::string_view(names, system + sysop + locationLength),
                                  record + DAT_FIXED_SIZE + phone);
  record[DAT_PACKED_LENGTH] = packed;
  out->length = uint8_t(DAT_FIXED_SIZE + phone + packed);

  out->keyLength = 0;
  if (sysop == 0) return;
  // MakeSysopKey of the name: the words around its last blank turned
  // round, capitalised.
  const char* name = names + system;
  char* key = out->key;
  size_t length = 0, space = sysop;
  while (space > 0 && name[space - 1] != ' ') --space;
  if (space == 0) {
    memcpy(key, name, sysop);
    length = sysop;
  } else {  // name[space - 1] is the last blank
    memcpy(key, name + space, sysop - space);
    length = sysop - space;
    key[length++] = ',';
    key[length++] = ' ';
    memcpy(key + length, name, space - 1);
    length += space - 1;
  }
  key[length] = '\0';
  CapitalizeWords(key);
  out->keyLength = uint8_t(length);
}

// Adds the node of a laid-out record (its address from `place`).
void Append(const uint8_t* record, uint8_t length, const char* key, uint8_t keyLength,
            const EntryPlace& place, size_t line, uint8_t source, ParsedNodelist* parsed) {
  CompiledNode n;
  n.address = AddressOrder(place.zone, place.net, place.node, place.point);
  n.record = uint32_t(parsed->records.size());
  n.line = uint32_t(line);
  n.index = uint32_t(parsed->nodes.size());
  n.source = source;
  parsed->records.insert(parsed->records.end(), record, record + length);
  if (keyLength != 0) {
    n.key = uint32_t(parsed->keys.size());
    n.keyLength = keyLength;
    parsed->keys.append(key, keyLength);
  }
  parsed->nodes.push_back(n);
}

uint8_t SourceOf(ParsedNodelist* parsed, std::string_view fileName) {
  parsed->sources.emplace_back(fileName);
  return uint8_t(std::min<size_t>(parsed->sources.size() - 1, 255));
}

}  // namespace

void ParsedNodelist::Reserve(uint64_t textBytes) {
  // No entry line is shorter than 20 bytes; a record and a key take less
  // than the line they come from.
  nodes.reserve(nodes.size() + size_t(textBytes / 20));
  records.reserve(records.size() + size_t(textBytes));
  keys.reserve(keys.size() + size_t(textBytes / 2));
}

NodeRecord ParsedNodelist::Record(const CompiledNode& n) const {
  NodeRecord r;
  if (n.record < records.size())
    (void)DecodeDatRecord(records.data() + n.record, records.size() - n.record, &r);
  return r;
}

NodelistTextReader::NodelistTextReader(std::string_view fileName, ParsedNodelist* parsed)
    : parsed_(parsed), fileName_(fileName), source_(SourceOf(parsed, fileName)),
      zoneNode_(std::numeric_limits<size_t>::max()) {}

void NodelistTextReader::Add(std::string_view piece) {
  split_.Add(piece, [this](std::string_view line) { Line(line); });
}

void NodelistTextReader::End() {
  split_.End([this](std::string_view line) { Line(line); });
}

void NodelistTextReader::Line(std::string_view line) {
  const size_t lineNumber = ++lineNumber_;
  EntryLine e;
  std::string problem;
  const LineKind kind = ParseEntryLine(line, &e, &problem);
  if (kind == LineKind::kComment || kind == LineKind::kBlank) return;
  if (kind == LineKind::kFault) {
    Fault(parsed_, fileName_, lineNumber, problem);
    return;
  }
  EntryPlace place;
  switch (e.keyword) {
    case EntryKeyword::kZone:
      zone_ = net_ = e.number;
      hub_ = 0;
      place.flags = NODE_ZONE;
      break;
    case EntryKeyword::kRegion:
    case EntryKeyword::kHost:
      if (zone_ == 0) {
        Fault(parsed_, fileName_, lineNumber, "entry before the first Zone line");
        return;
      }
      net_ = e.number;
      hub_ = 0;
      place.flags = e.keyword == EntryKeyword::kRegion ? NODE_REGION : NODE_HOST;
      break;
    case EntryKeyword::kHub:
      hub_ = e.number;
      place.flags = NODE_HUB;
      break;
    case EntryKeyword::kPoint:
    case EntryKeyword::kBoss:
      Fault(parsed_, fileName_, lineNumber, "a pointlist line in a nodelist");
      return;
    default:
      break;
  }
  if (zone_ == 0) {
    Fault(parsed_, fileName_, lineNumber, "entry before the first Zone line");
    return;
  }
  if (e.keyword == EntryKeyword::kDown) {
    ++parsed_->down;
    return;
  }
  const bool isNet = e.keyword == EntryKeyword::kZone || e.keyword == EntryKeyword::kRegion ||
                     e.keyword == EntryKeyword::kHost;
  // A Region numbered as its Zone is the Zone's own address.
  if (e.keyword == EntryKeyword::kRegion && e.number == zone_ &&
      zoneNode_ < parsed_->nodes.size() && parsed_->nodes[zoneNode_].zone() == zone_) {
    uint8_t* zoneRecord = parsed_->records.data() + parsed_->nodes[zoneNode_].record;
    PutU16(zoneRecord + DAT_FLAGS, uint16_t(GetU16(zoneRecord + DAT_FLAGS) | NODE_REGION));
    return;
  }
  place.zone = zone_;
  place.net = net_;
  place.node = isNet ? 0 : e.number;
  place.hub = isNet ? 0 : hub_;
  if (e.keyword == EntryKeyword::kZone) zoneNode_ = parsed_->nodes.size();
  LaidOut laid;
  LayOut(e, place, fileName_, lineNumber, &parsed_->issues, &laid);
  Append(laid.record, laid.length, laid.key, laid.keyLength, place, lineNumber, source_, parsed_);
}

void ParseNodelistText(std::string_view text, std::string_view fileName, ParsedNodelist* parsed) {
  NodelistTextReader reader(fileName, parsed);
  reader.Add(text);
  reader.End();
}

void ParsePointlistText(std::string_view text, std::string_view fileName, ParsedNodelist* parsed) {
  const std::vector<std::string_view> lines = SplitNodelistLines(text);
  bool haveBoss = false;
  uint16_t zone = 0, net = 0, node = 0;
  const uint8_t source = SourceOf(parsed, fileName);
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
    EntryPlace place;
    place.zone = zone;
    place.net = net;
    place.node = node;
    place.hub = place.point = e.number;
    LaidOut laid;
    LayOut(e, place, fileName, lineNumber, &parsed->issues, &laid);
    Append(laid.record, laid.length, laid.key, laid.keyLength, place, lineNumber, source, parsed);
  }
}

namespace {

// A sysop entry while SYSOP.NDX is put in order: the first sixteen bytes
// of its folded key, big-endian and zero-filled, decide most comparisons.
struct SysopSlot {
  uint64_t prefix[2];
  uint32_t key;  // in ParsedNodelist::keys
  uint8_t length;
  int32_t ref;
};

// Folds ASCII letters only: 'A' (65) becomes 'a' (97), and bytes from 128 up stay as they are
// whatever the locale.
uint8_t Fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// Sysop keys in the order of DefaultCompare (letters folded, bytes
// unsigned, the shorter of two otherwise equal keys first), which
// SysopKeyCompare searches correctly, equal keys by `ref`.  (Keys
// hold no zero byte, so the zero-filled prefix of a shorter key sorts
// first.)  A large list is sorted in parts on threads of their own, which
// are then merged.
void SortSysopSlots(const std::string& keys, std::vector<SysopSlot>* slots) {
  const auto* k = reinterpret_cast<const uint8_t*>(keys.data());
  for (SysopSlot& slot : *slots) {
    for (size_t half = 0; half < 2; ++half) {
      uint64_t prefix = 0;
      for (size_t i = half * 8; i < half * 8 + 8; ++i)
        prefix = (prefix << 8) | (i < slot.length ? Fold(k[slot.key + i]) : 0);
      slot.prefix[half] = prefix;
    }
  }
  const auto before = [k](const SysopSlot& a, const SysopSlot& b) {
    if (a.prefix[0] != b.prefix[0]) return a.prefix[0] < b.prefix[0];
    if (a.prefix[1] != b.prefix[1]) return a.prefix[1] < b.prefix[1];
    const size_t n = std::min(a.length, b.length);
    for (size_t i = 16; i < n; ++i) {
      const uint8_t x = Fold(k[a.key + i]), y = Fold(k[b.key + i]);
      if (x != y) return x < y;
    }
    if (a.length != b.length) return a.length < b.length;
    return a.ref < b.ref;
  };
  constexpr size_t kParallelFrom = 50000;
  const size_t parts = slots->size() < kParallelFrom
                           ? 1
                           : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<size_t> bounds;
  for (size_t i = 0; i <= parts; ++i) bounds.push_back(slots->size() * i / parts);
  const auto part = [&](size_t i) { return slots->begin() + std::ptrdiff_t(bounds[i]); };
  // Each part (the first on this thread), then neighbours merged in rounds.
  std::vector<std::thread> sorting;
  for (size_t i = 1; i < parts; ++i)
    sorting.emplace_back([&, i] { std::sort(part(i), part(i + 1), before); });
  std::sort(part(0), part(1), before);
  for (std::thread& t : sorting) t.join();
  for (size_t width = 1; width < parts; width *= 2) {
    std::vector<std::thread> merging;
    for (size_t i = 0; i + width < parts; i += 2 * width) {
      const size_t end = std::min(i + 2 * width, parts);
      merging.emplace_back([&, i, end, width] {
        std::inplace_merge(part(i), part(i + width), part(end), before);
      });
    }
    for (std::thread& t : merging) t.join();
  }
}

}  // namespace

bool BuildNodelistImages(ParsedNodelist* parsed, NodelistImages* images, std::string* error,
                         const std::function<void(int which)>& ready) {
  std::vector<CompiledNode>& all = parsed->nodes;
  // The sysop keys are put in order at once, on a thread of their own, by
  // their text and the node's place in the input; their data references,
  // known once NODEX.DAT is laid out, take the place of the latter then.
  std::vector<SysopSlot> sysops;
  sysops.reserve(all.size());
  for (const CompiledNode& n : all)
    if (n.keyLength != 0) sysops.push_back({{0, 0}, n.key, n.keyLength, int32_t(n.index)});
  std::vector<int32_t> refOf(all.size(), -1);  // by place in the input; -1: left out
  std::promise<bool> laidOut;  // refOf is filled (true), or the work given up (false)
  int16_t sysopBuilt = 0;
  std::thread sysopThread([&, refsKnown = laidOut.get_future()]() mutable {
    SortSysopSlots(parsed->keys, &sysops);
    if (!refsKnown.get()) return;
    // The references in, the entries left out gone, and equal keys in the
    // order of their references.
    size_t kept = 0;
    for (SysopSlot& slot : sysops) {
      slot.ref = refOf[size_t(slot.ref)];
      if (slot.ref >= 0) sysops[kept++] = slot;
    }
    sysops.resize(kept);
    const auto* k = reinterpret_cast<const uint8_t*>(parsed->keys.data());
    const auto sameKey = [k](const SysopSlot& a, const SysopSlot& b) {
      return a.prefix[0] == b.prefix[0] && a.prefix[1] == b.prefix[1] && a.length == b.length &&
             (a.length <= 16 || std::equal(k + a.key + 16, k + a.key + a.length, k + b.key + 16,
                                           [](uint8_t x, uint8_t y) { return Fold(x) == Fold(y); }));
    };
    for (auto run = sysops.begin(); run != sysops.end();) {
      auto next = run + 1;
      while (next != sysops.end() && sameKey(*run, *next)) ++next;
      if (next - run > 1)
        std::sort(run, next, [](const SysopSlot& a, const SysopSlot& b) { return a.ref < b.ref; });
      run = next;
    }
    std::vector<IndexBulkEntry> entries(sysops.size());
    for (size_t i = 0; i < sysops.size(); ++i)
      entries[i] = {k + sysops[i].key, int16_t(sysops[i].length), sysops[i].ref};
    std::vector<SysopSlot>().swap(sysops);
    sysopBuilt = IndexBulkBuild(entries.data(), entries.size(), COMPILED_INDEX_BLOCK_SIZE,
                                SysopKeyCompare, &images->sysopIndex);
  });
  struct Joined {
    std::thread& thread;
    std::promise<bool>* unblock = nullptr;
    ~Joined() {
      if (unblock != nullptr) unblock->set_value(false);
      if (thread.joinable()) thread.join();
    }
  } joinSysop{sysopThread, &laidOut};

  // In address order; the earlier of two equal addresses (its record was
  // laid out first) stays first.
  std::sort(all.begin(), all.end(), [](const CompiledNode& a, const CompiledNode& b) {
    return a.address != b.address ? a.address < b.address : a.record < b.record;
  });
  // The records kept, in address order, with their offsets, and the keys
  // of NODEX.NDX.
  images->dat.clear();
  images->dat.reserve(all.size());
  images->datSize = 0;
  images->nodes = images->points = 0;
  std::vector<uint8_t> addressKeys;  // 8 bytes each: zone, net, node, point
  addressKeys.reserve(all.size() * kPointKeyLength);
  std::vector<IndexBulkEntry> address;
  address.reserve(all.size());
  const CompiledNode* kept = nullptr;  // the last record kept
  uint64_t lastNode = ~uint64_t(0);    // address of the last node kept (point 0)
  for (const CompiledNode& n : all) {
    auto text = [&n] { return AddressText(n.zone(), n.net(), n.node(), n.point()); };
    if (kept != nullptr && kept->address == n.address) {
      Fault(parsed, SourceName(*parsed, n), n.line,
            "duplicate of " + text() + " (" + std::string(SourceName(*parsed, *kept)) +
                " line " + std::to_string(kept->line) + ")");
      continue;
    }
    if (n.point() != 0 && (n.address & ~uint64_t(0xFFFF)) != lastNode) {
      Fault(parsed, SourceName(*parsed, n), n.line,
            "the boss of " + text() + " is not in the nodelist");
      continue;
    }
    if (images->datSize > uint64_t(std::numeric_limits<int32_t>::max()) - DAT_RECORD_MAX_SIZE) {
      *error = CompileText(IDS_COMPILE_DAT_TOO_BIG);
      return false;
    }
    const int32_t ref = int32_t(images->datSize);
    refOf[n.index] = ref;
    images->dat.push_back(n.record);
    images->datSize += RecordLength(parsed->records.data() + n.record);
    uint8_t key[kPointKeyLength];
    PutU16(key + ADDRESS_KEY_ZONE, n.zone());
    PutU16(key + ADDRESS_KEY_NET, n.net());
    PutU16(key + ADDRESS_KEY_NODE, n.node());
    PutU16(key + ADDRESS_KEY_POINT, n.point());
    addressKeys.insert(addressKeys.end(), key, key + kPointKeyLength);
    address.push_back({nullptr, int16_t(n.point() != 0 ? kPointKeyLength : ADDRESS_KEY_LENGTH), ref});
    if (n.point() != 0)
      ++images->points;
    else
      ++images->nodes, lastNode = n.address;
    kept = &n;
  }
  joinSysop.unblock = nullptr;
  laidOut.set_value(true);
  // What is left of the nodes is not needed any more.
  std::vector<CompiledNode>().swap(all);
  // The key buffer no longer grows: point the entries at their keys.
  for (size_t i = 0; i < address.size(); ++i) address[i].key = addressKeys.data() + i * kPointKeyLength;

  // Both indexes at once, each on a thread of its own, while NODEX.DAT is
  // handed on.
  int16_t addressBuilt = 0;
  std::thread addressThread([&] {
    addressBuilt = IndexBulkBuild(address.data(), address.size(), COMPILED_INDEX_BLOCK_SIZE,
                                  AddressKeyCompare, &images->addressIndex);
  });
  Joined joinAddress{addressThread};
  if (ready) ready(NODELIST_IMAGE_DAT);
  addressThread.join();
  if (addressBuilt != INDEX_BULK_OK) {
    *error = CompileText(IDS_COMPILE_ADDRESS_INDEX);
    return false;
  }
  if (ready) ready(NODELIST_IMAGE_ADDRESS_INDEX);
  sysopThread.join();
  if (sysopBuilt != INDEX_BULK_OK) {
    *error = CompileText(IDS_COMPILE_SYSOP_INDEX);
    return false;
  }
  if (ready) ready(NODELIST_IMAGE_SYSOP_INDEX);
  return true;
}

bool WriteNodelistDat(const ParsedNodelist& parsed, const NodelistImages& images,
                      const std::function<bool(const uint8_t*, size_t)>& write) {
  std::vector<uint8_t> buffer;
  constexpr size_t kPiece = 256 * 1024;
  buffer.reserve(kPiece + DAT_RECORD_MAX_SIZE);
  for (uint32_t at : images.dat) {
    const uint8_t* record = parsed.records.data() + at;
    buffer.insert(buffer.end(), record, record + RecordLength(record));
    if (buffer.size() >= kPiece) {
      if (!write(buffer.data(), buffer.size())) return false;
      buffer.clear();
    }
  }
  return buffer.empty() || write(buffer.data(), buffer.size());
}

static_assert(int(NODELIST_IMAGE_DAT) == INSTALL_DAT &&
              int(NODELIST_IMAGE_ADDRESS_INDEX) == INSTALL_ADDRESS_INDEX &&
              int(NODELIST_IMAGE_SYSOP_INDEX) == INSTALL_SYSOP_INDEX);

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

enum class Streamed { kDone, kNotPlain, kFailed };

// Reads the list at `path` as it comes, in pieces, when it is a plain text
// file (no archive): it is never held whole.  kNotPlain when it begins as a
// ZIP archive (nothing read into `parsed` then).
Streamed StreamList(FileSystem& fs, const std::string& path, ParsedNodelist* parsed,
                    std::string* name, CrcCheck* crc, std::string* error,
                    const std::function<void(double)>& report) {
  std::unique_ptr<File> file = fs.Open(path, OpenMode::kRead);
  int64_t size = 0;
  if (!file || !file->Size(&size)) {
    *error = CompileText(IDS_COMPILE_CANNOT_READ, path);
    return Streamed::kFailed;
  }
  constexpr size_t kPiece = size_t(1) << 20;
  std::vector<char> piece(kPiece);
  size_t got = 0;
  if (!file->Read(piece.data(), piece.size(), &got)) {
    *error = CompileText(IDS_COMPILE_CANNOT_READ, path);
    return Streamed::kFailed;
  }
  if (LooksLikeZip(std::string_view(piece.data(), got))) return Streamed::kNotPlain;
  const size_t slash = path.find_last_of('/');
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
  parsed->Reserve(uint64_t(size));
  NodelistTextReader reader(*name, parsed);
  uint64_t read = 0;
  while (got > 0) {
    reader.Add(std::string_view(piece.data(), got));
    read += got;
    if (size > 0) report(0.1 + 0.4 * std::min(1.0, double(read) / double(size)));
    if (!file->Read(piece.data(), piece.size(), &got)) {
      *error = CompileText(IDS_COMPILE_CANNOT_READ, path);
      return Streamed::kFailed;
    }
  }
  reader.End();
  *crc = reader.Crc();
  return Streamed::kDone;
}

}  // namespace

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
  if (request.now != 0) {
    // What an earlier run killed in the middle of a rewrite left; a
    // directory that cannot be swept is the compile's to report as it goes.
    const size_t slash = request.nodelist.find_last_of('/');
    const std::string inputDir = slash == std::string::npos ? "" : request.nodelist.substr(0, slash);
    const int64_t before = request.now - TEMPORARY_ABANDONED_AFTER_SECONDS;
    (void)fs.RemoveAbandonedTemporaries(request.outDir, before);
    if (inputDir != request.outDir) (void)fs.RemoveAbandonedTemporaries(inputDir, before);
  }

  ParsedNodelist parsed;
  std::string listName, error;
  CrcCheck crc;
  Streamed streamed = Streamed::kNotPlain;
  if (request.nodediffs.empty()) {
    streamed = StreamList(fs, request.nodelist, &parsed, &listName, &crc, &error, report);
    if (streamed == Streamed::kFailed) return fail(error);
  }
  if (streamed == Streamed::kNotPlain) {
    // An archive, or a list the nodediffs change first: held whole.
    std::string list;
    if (!ReadNodelistInput(fs, request.nodelist, &listName, &list, &error)) return fail(error);
    const size_t slash = request.nodelist.find_last_of('/');
    const std::string listDir = slash == std::string::npos ? "" : request.nodelist.substr(0, slash);
    for (const std::string& diffPath : request.nodediffs) {
      std::string diffName, diff;
      if (!ReadNodelistInput(fs, diffPath, &diffName, &diff, &error)) return fail(error);
      std::string next;
      NodediffProblem problem;
      if (!ApplyNodediff(list, diff, &next, &problem))
        return fail(diffName + (problem.line != 0 ? ":" + std::to_string(problem.line) : "") +
                    ": " + problem.text);
      const CrcCheck check = CheckNodelistCrc(next);
      if (!check.ok() && !request.ignoreCrc)
        return fail(CompileText(IDS_COMPILE_DIFF_CRC, diffName, DescribeCrc(check)));
      std::string newName = NodediffResultName(listName, diffName);
      if (EqualsNoCase(newName, listName))
        return fail(CompileText(IDS_COMPILE_DIFF_SAME_NAME, diffName, listName));
      std::string existing;
      if (fs.FindNameNoCase(listDir, newName, &existing)) newName = existing;
      const std::string newPath = JoinPath(listDir, newName);
      if (!fs.ReplaceContents(newPath, next))
        return fail(CompileText(IDS_COMPILE_CANNOT_WRITE, newPath));
      summary->listsWritten.push_back(newPath);
      list = std::move(next);
      listName = newName;
    }
    report(0.1);
    parsed.Reserve(list.size());
    NodelistTextReader reader(listName, &parsed);
    reader.Add(list);
    reader.End();
    crc = reader.Crc();
  }
  report(0.5);
  summary->listCompiled = listName;
  summary->crc = crc;
  if (summary->crc.status == CrcStatus::kMismatch && !request.ignoreCrc)
    return fail(listName + ": " + DescribeCrc(summary->crc));
  if (!request.pointlist.empty()) {
    std::string pointName, points;
    if (!ReadNodelistInput(fs, request.pointlist, &pointName, &points, &error)) return fail(error);
    ParsePointlistText(points, pointName, &parsed);
  }
  report(0.6);

  // The new files: NODEX.DAT is written while both indexes are built.
  NodelistInstall install(fs, request.outDir);
  InstallResult installed = install.Begin();
  if (!installed.done()) return fail(InstallFailure(installed, request.outDir));
  // Each file written and forced to the disk as soon as it is complete,
  // while the rest is still being built.
  NodelistImages images;
  int unwritten = -1;  // the first file that could not be written
  const bool built = BuildNodelistImages(&parsed, &images, &error, [&](int which) {
    if (unwritten >= 0) return;
    File& file = install.NewFile(which);
    const bool written =
        which == NODELIST_IMAGE_DAT
            ? WriteNodelistDat(parsed, images,
                               [&](const uint8_t* bytes, size_t n) { return bool(file.Write(bytes, n)); })
            : WriteAll(file, which == NODELIST_IMAGE_ADDRESS_INDEX ? images.addressIndex
                                                                   : images.sysopIndex);
    if (!written || !file.Flush()) unwritten = which;
  });
  if (!built) return fail(error);
  report(0.9);
  summary->nodes = images.nodes;
  summary->points = images.points;
  summary->down = parsed.down;
  summary->skipped = parsed.skipped;
  summary->issues = std::move(parsed.issues);
  if (images.nodes == 0) return fail(CompileText(IDS_COMPILE_NO_NODES, listName));
  if (unwritten >= 0) return fail(CompileText(IDS_COMPILE_CANNOT_WRITE, install.NewFilePath(unwritten)));
  installed = install.Commit();
  if (!installed.done()) return fail(InstallFailure(installed, request.outDir));
  report(1);
  return true;
}

}  // namespace vnk
