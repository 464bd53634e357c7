#include "outbound/scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/address.h"
#include "outbound/busy_flag.h"
#include "outbound/entry_arena.h"
#include "outbound/flow_line.h"
#include "outbound/list_reader.h"
#include "outbound/outbound_list.h"
#include "outbound/outbound_reading.h"
#include "outbound/point_dirs.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/parallel.h"

namespace vnk {

namespace {

// ---- Lists and counters ---------------------------------------------------------

// The path of an entry's file.
std::string EntryPath(const ScanPlace& place, const OutboundEntry& entry) {
  return JoinPath(EntryDirectory(place.dir, entry), entry.name);
}

// A list or counter that exists but could not be read says so; one that is
// gone since the directory was read shows as it was found.
void MarkUnreadable(OutboundEntry* entry, const FsStatus& open) {
  if (open.code() != FsCode::kNotFound) entry->state = ListedState::kUnreadable;
}

// The lines of one list, read apart from the list (linked to each other
// only), to be put behind it.
struct ListedLines {
  OutboundEntry* first = nullptr;
  OutboundEntry* last = nullptr;
  size_t count = 0;
};

// What one thread of the completion works with.
struct Completer {
  const ScanPlace& place;
  EntryArena arena;
  LocalTimeConverter times;

  // Reads the lines of `list` (an attach list when `attached`, else a
  // request) into *lines.
  void ReadLines(OutboundEntry* list, bool attached, ListedLines* lines) {
    if (list->size == 0) return;  // a poll: no lines (nothing to open)
    const uint32_t type = attached ? TYPE_ATTACHED_FILE : TYPE_REQUESTED_FILE;
    bool cut = false;
    uint32_t lineIndex = 0;
    FsStatus open = ReadListLines(place.fs, EntryPath(place, *list), [&](const ListReadLine& line) {
      if (!line.cut && IsBlankListLine(line.content)) {  // no file: no entry, kept in the file
        ++lineIndex;
        return;
      }
      OutboundEntry* x = arena.NewEntry();
      x->address = list->address;
      x->typeWord = type;
      x->parent = list;
      x->listedPath = arena.Copy(line.content);
      x->lineIndex = lineIndex++;
      x->prev = lines->last;
      if (lines->last != nullptr) {
        lines->last->next = x;
      } else {
        lines->first = x;
      }
      lines->last = x;
      ++lines->count;
      if (line.cut) {
        cut = true;
        x->state = ListedState::kLineCut;
      } else if (attached) {
        FindListedFile(x);
      }
    });
    if (!open) MarkUnreadable(list, open);
    if (cut) list->state = ListedState::kHasCutLine;
  }

  // Looks up the file an attach-list line names.  Only a regular file is a
  // file to send: a FIFO, a device or a /proc entry shows what it is, and a
  // clean-up of missing files leaves it.
  void FindListedFile(OutboundEntry* x) {
    const std::string_view path = FlowLinePath(x->listedPath);
    FileStatus st;
    if (path.empty() || !place.fs.GetStatus(std::string(path), &st) ||
        st.kind == FileKind::kDirectory) {
      x->state = ListedState::kMissing;
      return;
    }
    if (st.kind == FileKind::kOther) {
      x->state = ListedState::kNotAFile;
      return;
    }
    const size_t slash = path.find_last_of('/');
    x->name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    x->lastWrite = times.Convert(st.lastWriteSeconds);
    x->size = st.size;
  }

  // Keeps the first `n` bytes of a counter's file as its head.
  void ReadHead(OutboundEntry* counter, size_t n) {
    FsStatus open;
    std::unique_ptr<File> f =
        place.fs.Open(EntryPath(place, *counter), OpenMode::kRead, Sharing::kDenyNone, &open);
    if (!f) {
      MarkUnreadable(counter, open);
      return;
    }
    char bytes[COUNTER_HEAD_SIZE];
    size_t got = 0;
    if (f->Read(bytes, std::min(n, sizeof bytes), &got)) counter->head = arena.Copy({bytes, got});
  }

  void Complete(OutboundEntry* e, ListedLines* lines) {
    switch (TypeBits(e->typeWord)) {
      case TYPE_ATTACH_LIST:
        ReadLines(e, /*attached=*/true, lines);
        break;
      case TYPE_REQUEST:
        ReadLines(e, /*attached=*/false, lines);
        break;
      case TYPE_NO_CONNECT:
        ReadHead(e, NOCONNECT_READ_SIZE);
        break;
      case TYPE_TRIES:
        ReadHead(e, COUNTER_HEAD_SIZE);
        break;
      case TYPE_HELD:
        ReadHead(e, 64);
        break;
      case TYPE_BUSY:
      case TYPE_CALL_BUSY:
        JudgeFlagOf(e);
        break;
      default:
        break;
    }
  }

  // A stale flag keeps why, its age in minutes and the process it names
  // (in `head`, as its decimal digits).
  void JudgeFlagOf(OutboundEntry* e) {
    NodeFlag flag;
    if (!JudgeFlagAt(place.fs, EntryPath(place, *e), place.now, place.flags, &flag) ||
        !flag.verdict.stale())
      return;
    e->staleFlag = uint8_t((flag.verdict.processGone ? STALE_FLAG_PROCESS_GONE : 0) |
                           (flag.verdict.old ? STALE_FLAG_OLD : 0));
    e->lineIndex = uint32_t(std::min<int64_t>(flag.verdict.ageSeconds / 60, UINT32_MAX));
    if (flag.verdict.process != 0) e->head = arena.Copy(std::to_string(flag.verdict.process));
  }
};

bool NeedsReading(const OutboundEntry& e, const ScanPlace& place) {
  switch (TypeBits(e.typeWord)) {
    case TYPE_ATTACH_LIST:
    case TYPE_REQUEST:
    case TYPE_NO_CONNECT:
    case TYPE_TRIES:
    case TYPE_HELD:
      return true;
    case TYPE_BUSY:
    case TYPE_CALL_BUSY:
      return place.now != 0;
    default:
      return false;
  }
}

// ---- Bundles and ticks -------------------------------------------------------------

// A hash of a name without regard to ASCII letter case (FNV-1a).
uint64_t NameHash(std::string_view name) {
  uint64_t h = 0xcbf29ce484222325u;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    h = (h ^ uint8_t(c)) * 0x100000001b3u;
  }
  return h;
}

struct NameHashNoCase {
  size_t operator()(std::string_view name) const { return size_t(NameHash(name)); }
};
struct NameEqualNoCase {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

// The first attached file of each name (any letter case), in list order;
// the names are the entries' own.
using AttachedNames =
    std::unordered_map<std::string_view, const OutboundEntry*, NameHashNoCase, NameEqualNoCase>;

void NoteAttachedFile(const OutboundEntry* e, AttachedNames* attached) {
  if (TypeBits(e->typeWord) == TYPE_ATTACHED_FILE && !e->name.empty())
    attached->try_emplace(e->name, e);
}

// True when the attached file `attached` is the bundle's own file: the same
// file where the file system tells identities, else the same name (which
// brought them together).
bool SameFile(const ScanPlace& place, const OutboundEntry& bundle, const OutboundEntry& attached) {
  FileStatus a, b;
  if (!place.fs.GetStatus(EntryPath(place, bundle), &a)) return false;
  if (!place.fs.GetStatus(std::string(FlowLinePath(attached.listedPath)), &b)) return false;
  if ((a.inode == 0 && a.device == 0) || (b.inode == 0 && b.device == 0)) return true;
  return a.device == b.device && a.inode == b.inode;
}

// The bundles that an attach list names, each with the list's address (the
// first list in list order that names it), in the order of `bundles`.
// Most bundles are named by no list: a bit per hash of the attached names
// lets them pass without a look-up.  Shared out to several threads for
// many bundles; what each finds keeps the order of its block.
std::vector<std::pair<OutboundEntry*, NetAddress>> BundlesToMove(
    const ScanPlace& place, const std::vector<OutboundEntry*>& bundles,
    const AttachedNames& attached) {
  std::vector<std::pair<OutboundEntry*, NetAddress>> moves;
  if (attached.empty()) return moves;
  constexpr size_t kBits = size_t(1) << 20;
  std::vector<uint64_t> filter(kBits / 64);
  for (const auto& [name, e] : attached) {
    uint64_t h = NameHash(name) & (kBits - 1);
    filter[h / 64] |= uint64_t(1) << (h % 64);
  }
  constexpr size_t kBlock = 4096;
  std::vector<std::vector<std::pair<OutboundEntry*, NetAddress>>> found(
      (bundles.size() + kBlock - 1) / kBlock);
  WorkCounter work(bundles.size(), kBlock);
  RunOnThreads(ScanThreads(place, bundles.size(), 16384), [&](unsigned) {
    size_t first, end;
    while (work.Next(&first, &end)) {
      auto& mine = found[first / kBlock];
      for (size_t i = first; i < end; ++i) {
        OutboundEntry* bundle = bundles[i];
        uint64_t h = NameHash(bundle->name) & (kBits - 1);
        if ((filter[h / 64] & (uint64_t(1) << (h % 64))) == 0) continue;
        auto named = attached.find(bundle->name);
        if (named == attached.end() || named->second->address == bundle->address ||
            !SameFile(place, *bundle, *named->second))
          continue;
        mine.emplace_back(bundle, named->second->address);
      }
    }
  });
  for (auto& block : found) moves.insert(moves.end(), block.begin(), block.end());
  return moves;
}

}  // namespace

uint16_t OutboundEntryZone(const std::string& dir, const NetAddress& ownAddress) {
  uint16_t zone = 0;
  if (ZoneOfOutbound(dir, &zone) == OutboundZone::kZone) return zone;
  return ownAddress.zone;
}

ScanStatus ScanOutbound(const ScanPlace& place, OutboundList* list) {
  list->Clear();

  // An empty directory name names no outbound (it is not the working
  // directory).
  const std::string& dir = place.dir;
  if (dir.empty()) return ScanStatus::kEmpty;
  std::unique_ptr<DirectoryReader> reader = place.fs.OpenDirectory(dir);
  if (!reader) {
    FileInfo info;
    if (place.fs.GetInfo(dir, &info) && info.kind != FileKind::kDirectory)
      return ScanStatus::kNotDirectory;
    return ScanStatus::kEmpty;
  }
  const uint16_t zone = OutboundEntryZone(dir, place.ownAddress);

  // The names, on this thread; their statuses, on several.
  OutboundReading outbound(place, *reader, zone);
  if (!outbound.Read()) return ScanStatus::kStopped;
  reader.reset();

  // The order: by key, equal keys in the order found.
  std::vector<FileOrder> order;
  std::vector<uint64_t> ticks;
  outbound.TakeOrder(&order, &ticks);
  if (order.empty()) return ScanStatus::kEmpty;  // ticks alone do not count; they are dropped
  SortInParallel(&order, ScanThreads(place, order.size(), 4096));

  // The entries, made in that order: each thread makes runs of them, one
  // behind the other in its memory.
  std::vector<std::string_view> pointDirNames;
  for (size_t d = 0; d < outbound.PointDirs(); ++d)
    pointDirNames.push_back(list->arena().Copy(outbound.PointDirName(d)));
  auto make = [&](EntryArena& arena, LocalTimeConverter& times, uint64_t where,
                  const NetAddress& address) {
    const FoundFile& f = outbound.At(where);
    OutboundEntry* e = arena.NewEntry(outbound.NameAt(where));
    if (const long d = OutboundReading::PointDirOf(where); d >= 0)
      e->pointDir = pointDirNames[size_t(d)];
    e->typeWord = f.typeWord;
    e->address = address;
    e->size = f.size;
    e->lastWrite = times.Convert(f.lastWrite);
    e->link = f.link;
    if (f.link != LinkKind::kNone) {
      std::string target;
      if (place.fs.ReadLink(EntryPath(place, *e), &target)) e->listedPath = arena.Copy(target);
    }
    return e;
  };
  std::vector<OutboundEntry*> entries(order.size());
  {
    const unsigned threads = ScanThreads(place, order.size(), 2048);
    std::vector<EntryArena> arenas;
    for (unsigned t = 0; t < threads; ++t) arenas.emplace_back(&list->pool());
    WorkCounter work(order.size(), 4096);
    RunOnThreads(threads, [&](unsigned t) {
      LocalTimeConverter times;
      size_t first, end;
      while (work.Next(&first, &end)) {
        for (size_t k = first; k < end; ++k) {
          if (k + 8 < end) __builtin_prefetch(&outbound.At(order[k + 8].place()));
          entries[k] = make(arenas[t], times, order[k].place(), KeyAddress(order[k].address));
        }
      }
    });
    for (EntryArena& a : arenas) list->arena().Adopt(std::move(a));
  }
  std::vector<FileOrder>().swap(order);
  std::vector<OutboundEntry*> tickEntries;
  {
    LocalTimeConverter times;
    for (uint64_t where : ticks) tickEntries.push_back(make(list->arena(), times, where, {}));
  }
  outbound.Release();

  // The entries go into the list as they stand; the progress hears of
  // them, and the lists and counters to read and the bundles are noted.
  std::vector<OutboundEntry*> toRead, bundles;
  for (size_t k = 0; k < entries.size(); ++k) {
    OutboundEntry* e = entries[k];
    if (place.progress && (k + 1) % place.progressStep == 0 &&
        !place.progress(k + 1, entries.size())) {
      list->Clear();
      return ScanStatus::kStopped;
    }
    if (NeedsReading(*e, place)) {
      toRead.push_back(e);
    } else if (TypeBits(e->typeWord) == TYPE_ARCMAIL) {
      bundles.push_back(e);
    }
  }
  list->AppendInOrder(entries);
  std::vector<OutboundEntry*>().swap(entries);

  // Lists and counters, read on several threads; the lines of each list go
  // behind it, in list order, and the attached files are noted for the
  // bundles and the ticks.
  std::vector<ListedLines> lines(toRead.size());
  {
    const unsigned threads = ScanThreads(place, toRead.size(), 64);
    std::vector<Completer> completers;
    for (unsigned t = 0; t < threads; ++t)
      completers.push_back(Completer{place, EntryArena(&list->pool()), {}});
    WorkCounter work(toRead.size(), 8);
    RunOnThreads(threads, [&](unsigned t) {
      size_t first, end;
      while (work.Next(&first, &end))
        for (size_t i = first; i < end; ++i) completers[t].Complete(toRead[i], &lines[i]);
    });
    for (Completer& c : completers) list->arena().Adopt(std::move(c.arena));
  }
  AttachedNames attached;
  for (size_t i = 0; i < toRead.size(); ++i) {
    const ListedLines& l = lines[i];
    if (l.count == 0) continue;
    list->InsertListedBehind(toRead[i], l.first, l.last, l.count);
    for (const OutboundEntry* x = l.first; x != l.last->next; x = x->next)
      NoteAttachedFile(x, &attached);
  }

  // A bundle that a list names goes to the list's node, and each tick to
  // the node of the first attached file of its name (the tick found last
  // first), both by key as InsertSorted would put them.
  std::vector<OutboundEntry*> placed;
  for (auto& [bundle, address] : BundlesToMove(place, bundles, attached)) {
    list->Unlink(bundle);
    bundle->address = address;
    placed.push_back(bundle);
  }
  for (auto it = tickEntries.rbegin(); it != tickEntries.rend(); ++it) {
    OutboundEntry* tick = *it;
    if (!attached.empty()) {
      auto found = attached.find(tick->name);
      if (found != attached.end()) tick->address = found->second->address;
    }
    placed.push_back(tick);
  }
  list->InsertSortedAll(&placed);
  return ScanStatus::kListed;
}

}  // namespace vnk
