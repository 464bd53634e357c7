#include "outbound/scan.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/address.h"
#include "outbound/column_text.h"
#include "outbound/list_display.h"
#include "outbound/list_reader.h"
#include "outbound/outbound_list.h"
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
  const char* typeName = nullptr;
  uint64_t size = 0;
  uint64_t key = 0;  // SortKey of its address and type
  FileDateTime lastWrite;
  uint32_t typeWord = 0;
};

std::unique_ptr<OutboundEntry> MakeFileEntry(FoundFile&& f) {
  auto e = std::make_unique<OutboundEntry>();
  e->name = std::move(f.name);
  e->shownName.assign(e->name);
  LowerExtension(&e->shownName);
  e->typeWord = f.typeWord;
  e->typeName = f.typeName;
  e->lastWrite = f.lastWrite;
  e->size = f.size;
  e->address = NetAddress{uint16_t(f.key >> 48), uint16_t(f.key >> 32), uint16_t(f.key >> 16), 0};
  return e;
}

void SetNotApplicable(OutboundEntry* entry) {
  SetFixedText(entry->record->addressText, StringResource(IDS_NOT_APPLICABLE));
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

// Reads the lines of a list behind it; `each` completes each listed entry.
template <typename EachFn>
void ReadListEntries(const ScanPlace& place, OutboundList& entries, OutboundEntry* list,
                     uint32_t type, EachFn each) {
  SetFileTexts(list);
  OutboundEntry* last = list;
  bool cut = false;
  FsStatus open = ReadListLines(place.fs, JoinPath(place.dir, list->name),
                                [&](const ListReadLine& line) {
    OutboundEntry* x = NewListedEntry(entries, list, last, type, line.content);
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
    std::string_view path = line;
    if (!path.empty() && (path[0] == '^' || path[0] == '#')) path.remove_prefix(1);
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
  FsStatus open;
  std::unique_ptr<File> f =
      place.fs.Open(JoinPath(place.dir, counter->name), OpenMode::kRead, Sharing::kDenyNone, &open);
  if (!f) {
    MarkUnreadable(counter, open);
    return;
  }
  uint8_t bytes[NOCONNECT_READ_SIZE];
  size_t got = 0;
  // Fewer than two bytes: no count is known, the row keeps the plain name.
  if (!f->Read(bytes, sizeof bytes, &got) || got < sizeof bytes) return;
  EntryRecord* r = counter->record;
  char tries[32];
  snprintf(tries, sizeof tries, StringResource(IDS_TRIES), int(GetI16(bytes + NOCONNECT_TRIES)));
  r->triesText = counter->shownName;
  r->triesText += tries;
  if (r->triesText.size() > kMaxTriesText) r->triesText.resize(kMaxTriesText);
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
  // for the ticks.
  AttachedNames attached;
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
      case TYPE_BUSY:
      case TYPE_ARCMAIL:
      case TYPE_PACKET:
        SetFileTexts(e);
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
        break;
    }
  }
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
  if (!dir.empty()) search = place.fs.Search(dir, "*.*", SearchKind::kFiles);
  if (!search && !dir.empty()) {
    FileInfo info;
    if (place.fs.GetInfo(dir, &info) && info.kind != FileKind::kDirectory)
      return ScanStatus::kNotDirectory;
  }
  std::vector<FoundFile> found;
  if (search) {
    FileInfo info;
    std::string shown;
    size_t read = 0;
    while (search->Next(&info)) {
      if (place.progress && ++read % place.progressStep == 0 && !place.progress(read, 0))
        return ScanStatus::kStopped;
      FoundFile f;
      shown.assign(info.name);
      LowerExtension(&shown);
      f.typeWord = ClassifyName(shown, &f.typeName);
      f.name = std::move(info.name);
      f.lastWrite = info.lastWrite;
      f.size = info.size;
      if (f.typeWord == TYPE_TICK) {  // no address and no place yet
        f.key = 0;
        ticks.push_back(MakeFileEntry(std::move(f)));
        continue;
      }
      NetAddress a;
      if (TypeBits(f.typeWord) != TYPE_OTHER)
        a = AddressFromHexName(f.name, f.typeWord, place.ownAddress);
      f.key = SortKey(a, f.typeWord);
      found.push_back(std::move(f));
    }
    search.reset();
  }

  // The entries are made in the order they will stand in (the order that
  // putting them in by key one by one, as found, gives), so that the passes
  // over the list that follow walk memory in order.
  std::vector<std::pair<uint64_t, uint32_t>> order;  // key, and place found
  order.reserve(found.size());
  for (uint32_t i = 0; i < found.size(); ++i) order.emplace_back(found[i].key, i);
  std::sort(order.begin(), order.end());
  std::vector<std::unique_ptr<OutboundEntry>> entries;
  entries.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + 8 < order.size()) __builtin_prefetch(&found[order[i + 8].second]);
    entries.push_back(MakeFileEntry(std::move(found[order[i].second])));
  }
  std::vector<FoundFile>().swap(found);
  std::vector<std::pair<uint64_t, uint32_t>>().swap(order);
  list->InsertSortedAll(&entries);

  if (list->empty()) return ScanStatus::kEmpty;  // ticks alone do not count; they are dropped
  if (!CompleteEntries(place, *list, &ticks)) {
    list->Clear();
    return ScanStatus::kStopped;
  }
  return ScanStatus::kListed;
}

}  // namespace vnk
