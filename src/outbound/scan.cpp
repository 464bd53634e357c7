#include "outbound/scan.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/address.h"
#include "outbound/column_text.h"
#include "outbound/flow_line.h"
#include "outbound/list_display.h"
#include "outbound/list_reader.h"
#include "outbound/outbound_list.h"
#include "outbound/point_dirs.h"
#include "platform/byte_order.h"
#include "platform/file_system.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

template <size_t N>
void SetFixedText(char (&field)[N], const char* text) {
  size_t n = strnlen(text, N - 1);
  memcpy(field, text, n);
  field[n] = '\0';
}

constexpr size_t kMaxTriesText = 255;

// A listed entry of `list` for one line, linked behind `after`, with its row.
OutboundEntry* NewListedEntry(OutboundList& entries, OutboundEntry* list, OutboundEntry* after,
                              uint32_t type, std::string_view line) {
  auto e = std::make_unique<OutboundEntry>();
  e->address = list->address;
  e->typeWord = type;
  e->parent = list;
  e->listedPath.assign(line);
  OutboundEntry* x = entries.InsertBehind(after, std::move(e));
  CreateRecord(x);
  return x;
}

// One file as the directory search gave it, classified and keyed, until
// its entry is made.
struct FoundFile {
  std::string name;
  std::string pointDir;  // the point directory holding it, or empty
  const char* typeName = nullptr;
  uint64_t size = 0;
  NetAddress address;
  FileDateTime lastWrite;
  uint32_t typeWord = 0;
};

std::unique_ptr<OutboundEntry> MakeFileEntry(FoundFile&& f) {
  auto e = std::make_unique<OutboundEntry>();
  e->name = std::move(f.name);
  e->pointDir = std::move(f.pointDir);
  e->typeWord = f.typeWord;
  e->typeName = f.typeName;
  e->lastWrite = f.lastWrite;
  e->size = f.size;
  e->address = f.address;
  return e;
}

void SetNotApplicable(OutboundEntry* entry) {
  SetFixedText(entry->record->addressText, StringResource(IDS_NOT_APPLICABLE));
}

// The path of an entry's file.
std::string EntryPath(const ScanPlace& place, const OutboundEntry& entry) {
  return JoinPath(EntryDirectory(place.dir, entry), entry.name);
}

}  // namespace

void SetFileTexts(OutboundEntry* entry) {
  EntryRecord* r = entry->record;
  FormatDateText(entry->lastWrite, r->dateText);
  FormatTimeText(entry->lastWrite, r->timeText);
  FormatSizeText(entry->size, r->sizeText);
}

namespace {

// The size column of an entry that is not what it seems, and its state.
void MarkEntry(OutboundEntry* entry, ListedState state, int text) {
  entry->state = state;
  SetFixedText(entry->record->sizeText, StringResource(text));
}

// A list or counter that exists but could not be read says so; one that is
// gone since the directory was read shows as it was found.
void MarkUnreadable(OutboundEntry* entry, const FsStatus& open) {
  if (open.code() != FsCode::kNotFound) MarkEntry(entry, ListedState::kUnreadable, IDS_UNREADABLE);
}

// Up to `n` bytes of the start of a counter's file; false when it cannot be
// opened (the entry then says it is unreadable) or read.
bool ReadHead(const ScanPlace& place, OutboundEntry* entry, uint8_t* bytes, size_t n,
              size_t* got) {
  FsStatus open;
  std::unique_ptr<File> f =
      place.fs.Open(EntryPath(place, *entry), OpenMode::kRead, Sharing::kDenyNone, &open);
  if (!f) {
    MarkUnreadable(entry, open);
    return false;
  }
  return bool(f->Read(bytes, n, got));
}

// Reads the lines of a list behind it; `each` completes each listed entry.
template <typename EachFn>
void ReadListEntries(const ScanPlace& place, OutboundList& entries, OutboundEntry* list,
                     uint32_t type, EachFn each) {
  SetFileTexts(list);
  OutboundEntry* last = list;
  if (list->size == 0) return;  // a poll: no lines (nothing to open)
  bool cut = false;
  uint32_t lineIndex = 0;
  FsStatus open = ReadListLines(place.fs, EntryPath(place, *list), [&](const ListReadLine& line) {
    if (!line.cut && IsBlankListLine(line.content)) {  // no file: no row, kept in the file
      ++lineIndex;
      return;
    }
    OutboundEntry* x = NewListedEntry(entries, list, last, type, line.content);
    x->lineIndex = lineIndex++;
    last = x;
    if (line.cut) {
      cut = true;
      MarkEntry(x, ListedState::kLineCut, IDS_LINE_CUT);
      return;
    }
    each(x, line.content);
  });
  if (!open) MarkUnreadable(list, open);
  if (cut) list->state = ListedState::kHasCutLine;
}

}  // namespace

void ReadAttachList(const ScanPlace& place, OutboundList& entries, OutboundEntry* list) {
  FileInfo info;
  ReadListEntries(place, entries, list, TYPE_ATTACHED_FILE,
                  [&](OutboundEntry* x, std::string_view line) {
    std::string_view path = FlowLinePath(line);
    // Only a regular file is a file to send: a FIFO, a device or /proc
    // entry shows what it is, and a clean-up of missing files leaves it.
    if (!path.empty() && place.fs.GetInfo(std::string(path), &info) &&
        info.kind != FileKind::kDirectory) {
      if (info.kind == FileKind::kOther) {
        MarkEntry(x, ListedState::kNotAFile, IDS_NOT_A_FILE);
        return;
      }
      x->name = std::move(info.name);
      x->lastWrite = info.lastWrite;
      x->size = info.size;
      SetFileTexts(x);
    } else {
      MarkEntry(x, ListedState::kMissing, IDS_MISSING);
    }
  });
}

void ReadRequestList(const ScanPlace& place, OutboundList& entries, OutboundEntry* request) {
  ReadListEntries(place, entries, request, TYPE_REQUESTED_FILE,
                  [](OutboundEntry*, std::string_view) {});
}

void ReadNoConnectCount(const ScanPlace& place, OutboundEntry* counter) {
  SetFileTexts(counter);
  uint8_t bytes[NOCONNECT_READ_SIZE];
  size_t got = 0;
  // Fewer than two bytes: no count is known, the row keeps the plain name.
  if (!ReadHead(place, counter, bytes, sizeof bytes, &got) || got < sizeof bytes) return;
  EntryRecord* r = counter->record;
  char tries[32];
  snprintf(tries, sizeof tries, StringResource(IDS_TRIES), int(GetI16(bytes + NOCONNECT_TRIES)));
  r->triesText = counter->name;
  r->triesText += tries;
  if (r->triesText.size() > kMaxTriesText) r->triesText.resize(kMaxTriesText);
}

void ReadConnectTries(const ScanPlace& place, OutboundEntry* tries) {
  SetFileTexts(tries);
  uint8_t bytes[TRIES_COMMENT + 255];
  size_t got = 0;
  if (!ReadHead(place, tries, bytes, sizeof bytes, &got) || got < TRIES_COMMENT) return;
  size_t length = std::min<size_t>(bytes[TRIES_COMMENT_LENGTH], got - TRIES_COMMENT);
  std::string comment(reinterpret_cast<const char*>(bytes + TRIES_COMMENT), length);
  for (char& c : comment)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';  // text only
  char counts[64];
  snprintf(counts, sizeof counts, StringResource(IDS_CONNECT_TRIES),
           unsigned(GetU16(bytes + TRIES_GOOD)), unsigned(GetU16(bytes + TRIES_BAD)));
  EntryRecord* r = tries->record;
  r->triesText = tries->name;
  r->triesText += counts;
  if (!comment.empty()) {
    r->triesText += ' ';
    r->triesText += comment;
  }
  if (r->triesText.size() > kMaxTriesText) r->triesText.resize(kMaxTriesText);
}

void ReadHoldTime(const ScanPlace& place, OutboundEntry* hold) {
  SetFileTexts(hold);
  uint8_t bytes[64];
  size_t got = 0;
  if (!ReadHead(place, hold, bytes, sizeof bytes, &got)) return;
  size_t i = 0;
  while (i < got && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
  int64_t until = 0;
  size_t digits = 0;
  for (; i < got && bytes[i] >= '0' && bytes[i] <= '9' && digits < 18; ++i, ++digits)
    until = until * 10 + (bytes[i] - '0');
  if (digits == 0) return;  // no time: the plain name
  time_t t = time_t(until);
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr) return;
  FileDateTime when;
  when.year = uint16_t(tm.tm_year + 1900);
  when.month = uint8_t(tm.tm_mon + 1);
  when.day = uint8_t(tm.tm_mday);
  when.hour = uint8_t(tm.tm_hour);
  when.minute = uint8_t(tm.tm_min);
  char date[12], clock[6], text[64];
  FormatDateText(when, date);
  FormatTimeText(when, clock);
  snprintf(text, sizeof text, StringResource(IDS_HELD_UNTIL), date, clock);
  hold->record->triesText = hold->name + text;
}

uint16_t OutboundEntryZone(const std::string& dir, const NetAddress& ownAddress) {
  uint16_t zone = 0;
  if (ZoneOfOutbound(dir, &zone) == OutboundZone::kZone) return zone;
  return ownAddress.zone;
}

namespace {

// The first attached file of each name (lower-cased), in list order.
using AttachedNames = std::unordered_map<std::string, const OutboundEntry*>;

void NoteAttachedFile(const OutboundEntry* e, AttachedNames* attached) {
  if (TypeBits(e->typeWord) == TYPE_ATTACHED_FILE && !e->name.empty())
    attached->try_emplace(ToLowerAscii(e->name), e);
}

void PlaceTicksBy(OutboundList& entries, const AttachedNames& attached, TickList* ticks) {
  // The tick found last comes first.
  for (auto it = ticks->rbegin(); it != ticks->rend(); ++it) {
    std::unique_ptr<OutboundEntry>& tick = *it;
    if (!attached.empty()) {
      auto found = attached.find(ToLowerAscii(tick->name));
      if (found != attached.end()) tick->address = found->second->address;
    }
    OutboundEntry* x = entries.InsertSorted(std::move(tick));
    CreateRecord(x);
    SetFileTexts(x);
    if (x->address.zone == 0 && x->address.net == 0 && x->address.node == 0) SetNotApplicable(x);
  }
  ticks->clear();
}

// True when the attached file `attached` is the bundle's own file: the same
// file where the file system tells identities, else the same name (which
// brought them together).
bool SameFile(const ScanPlace& place, const OutboundEntry& bundle, const OutboundEntry& attached) {
  FileInfo a, b;
  if (!place.fs.GetInfo(EntryPath(place, bundle), &a)) return false;
  if (!place.fs.GetInfo(std::string(FlowLinePath(attached.listedPath)), &b)) return false;
  if ((a.inode == 0 && a.device == 0) || (b.inode == 0 && b.device == 0)) return true;
  return a.device == b.device && a.inode == b.inode;
}

// A hash of a name without regard to ASCII letter case (FNV-1a).
uint64_t NameHash(std::string_view name) {
  uint64_t h = 0xcbf29ce484222325u;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    h = (h ^ uint8_t(c)) * 0x100000001b3u;
  }
  return h;
}

// Puts every bundle that an attach list names under that list's node or
// point (the first list in list order that names it).
void AttributeBundles(const ScanPlace& place, OutboundList& entries,
                      const std::vector<OutboundEntry*>& bundles, const AttachedNames& attached) {
  if (attached.empty()) return;
  // Most bundles are named by no list: a bit per hash of the attached
  // names lets them pass without a look-up.
  constexpr size_t kBits = size_t(1) << 16;
  std::vector<uint64_t> filter(kBits / 64);
  for (const auto& [name, e] : attached) {
    uint64_t h = NameHash(name) & (kBits - 1);
    filter[h / 64] |= uint64_t(1) << (h % 64);
  }
  std::vector<std::pair<OutboundEntry*, NetAddress>> moves;
  for (OutboundEntry* bundle : bundles) {
    uint64_t h = NameHash(bundle->name) & (kBits - 1);
    if ((filter[h / 64] & (uint64_t(1) << (h % 64))) == 0) continue;
    auto found = attached.find(ToLowerAscii(bundle->name));
    if (found == attached.end()) continue;
    const OutboundEntry* file = found->second;
    if (file->address == bundle->address || !SameFile(place, *bundle, *file)) continue;
    moves.emplace_back(bundle, file->address);
  }
  for (auto& [bundle, address] : moves) {
    std::unique_ptr<OutboundEntry> e = entries.Unlink(bundle);
    e->address = address;
    OutboundEntry* x = entries.InsertSorted(std::move(e));
    SetAddressText(x);
  }
}

}  // namespace

void PlaceTicks(OutboundList& entries, TickList* ticks) {
  if (ticks->empty()) return;
  AttachedNames attached;
  for (const OutboundEntry* e = entries.front(); e != nullptr; e = e->next)
    NoteAttachedFile(e, &attached);
  PlaceTicksBy(entries, attached, ticks);
}

bool CompleteEntries(const ScanPlace& place, OutboundList& entries, TickList* ticks) {
  // Listed entries are linked in behind their list while this walk is on it;
  // they come with their rows and are passed over, the attached files noted
  // for the bundles and the ticks.
  AttachedNames attached;
  std::vector<OutboundEntry*> bundles;
  const size_t total = place.progress ? entries.size() : 0;
  size_t done = 0;
  for (OutboundEntry* e = entries.front(); e != nullptr; e = e->next) {
    if (e->record != nullptr) {
      NoteAttachedFile(e, &attached);
      continue;
    }
    if (place.progress && ++done % place.progressStep == 0 && !place.progress(done, total))
      return false;
    CreateRecord(e);
    switch (TypeBits(e->typeWord)) {
      case TYPE_ARCMAIL:
        bundles.push_back(e);
        SetFileTexts(e);
        break;
      case TYPE_BUSY:
      case TYPE_CALL_BUSY:
      case TYPE_PACKET:
        SetFileTexts(e);
        break;
      case TYPE_TRIES:
        ReadConnectTries(place, e);
        break;
      case TYPE_HELD:
        ReadHoldTime(place, e);
        break;
      case TYPE_ATTACH_LIST:
        ReadAttachList(place, entries, e);
        break;
      case TYPE_REQUEST:
        ReadRequestList(place, entries, e);
        break;
      case TYPE_NO_CONNECT:
        ReadNoConnectCount(place, e);
        break;
      case TYPE_ATTACHED_FILE:
      case TYPE_REQUESTED_FILE:
        break;
      default:  // bad zone, other
        SetNotApplicable(e);
        SetFileTexts(e);
        if (!e->pointDir.empty()) e->record->triesText = JoinPath(e->pointDir, e->name);
        break;
    }
  }
  AttributeBundles(place, entries, bundles, attached);
  PlaceTicksBy(entries, attached, ticks);
  return true;
}

ScanStatus ScanOutbound(const ScanPlace& place, OutboundList* list) {
  TickList ticks;
  list->Clear();

  // An empty directory name names no outbound (it is not the working
  // directory).
  const std::string& dir = place.dir;
  std::unique_ptr<DirectorySearch> search;
  // One pass over the directory gives its files and its point directories.
  if (!dir.empty()) search = place.fs.Search(dir, "*.*", SearchKind::kFilesAndDirectories);
  if (!search && !dir.empty()) {
    FileInfo info;
    if (place.fs.GetInfo(dir, &info) && info.kind != FileKind::kDirectory)
      return ScanStatus::kNotDirectory;
  }
  const uint16_t zone = OutboundEntryZone(dir, place.ownAddress);
  std::vector<FoundFile> found;
  // One file: classified, given its address (a point's from its directory
  // and name), put with the ticks or the others.
  auto take = [&](FileInfo& info, std::string* pointDir, const NetAddress* point) {
    FoundFile f;
    f.typeWord = ClassifyName(info.name, &f.typeName);
    if (pointDir != nullptr && point == nullptr && f.typeWord != TYPE_TICK) {
      f.typeWord = TYPE_OTHER;  // not named as a point's file
      f.typeName = OutboundTypeTable[OUTBOUND_TYPE_COUNT - 1].typeName;
    }
    f.name = std::move(info.name);
    if (pointDir != nullptr) f.pointDir = *pointDir;
    f.lastWrite = info.lastWrite;
    f.size = info.size;
    if (f.typeWord == TYPE_TICK) {  // no address and no place yet
      ticks.push_back(MakeFileEntry(std::move(f)));
      return;
    }
    if (TypeBits(f.typeWord) != TYPE_OTHER) {
      if (point != nullptr) {
        f.address = *point;
      } else {
        f.address = AddressFromHexName(f.name, f.typeWord, place.ownAddress);
      }
      f.address.zone = zone;
    }
    found.push_back(std::move(f));
  };
  std::vector<std::string> pointDirs;
  if (search) {
    FileInfo info;
    size_t read = 0;
    while (search->Next(&info)) {
      if (place.progress && ++read % place.progressStep == 0 && !place.progress(read, 0))
        return ScanStatus::kStopped;
      if (!info.isDirectory) {
        take(info, nullptr, nullptr);
      } else if (IsPointDirCandidate(info.name)) {
        pointDirs.push_back(std::move(info.name));
      }
    }
    search.reset();
  }
  ForEachPointFile(place.fs, dir, pointDirs, [&](PointFile& p) {
    take(p.info, &p.dir, p.named ? &p.address : nullptr);
  });

  // The entries are made in the order they will stand in (the order that
  // putting them in by key one by one, as found, gives), so that the passes
  // over the list that follow walk memory in order.
  // The key's address, and its rank with the place found: two words.
  std::vector<std::pair<uint64_t, uint64_t>> order;
  order.reserve(found.size());
  for (uint32_t i = 0; i < found.size(); ++i) {
    EntryKey key = SortKey(found[i].address, found[i].typeWord);
    order.emplace_back(key.address, (uint64_t(key.rank) << 32) | i);
  }
  std::sort(order.begin(), order.end());
  std::vector<std::unique_ptr<OutboundEntry>> entries;
  entries.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + 8 < order.size()) __builtin_prefetch(&found[uint32_t(order[i + 8].second)]);
    entries.push_back(MakeFileEntry(std::move(found[uint32_t(order[i].second)])));
  }
  std::vector<FoundFile>().swap(found);
  std::vector<std::pair<uint64_t, uint64_t>>().swap(order);
  list->InsertSortedAll(&entries);

  if (list->empty()) return ScanStatus::kEmpty;  // ticks alone do not count; they are dropped
  if (!CompleteEntries(place, *list, &ticks)) {
    list->Clear();
    return ScanStatus::kStopped;
  }
  return ScanStatus::kListed;
}

}  // namespace vnk
