#include "outbound/scan.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/address.h"
#include "outbound/entry_arena.h"
#include "outbound/flow_line.h"
#include "outbound/list_reader.h"
#include "outbound/outbound_list.h"
#include "outbound/point_dirs.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/parallel.h"

namespace vnk {

namespace {

// ---- What the directories hold ----------------------------------------------

enum class Found : uint8_t {
  kNothing,   // no file of the scan: gone, hidden, a FIFO, a device, a plain directory
  kFile,      // a file that gets its entry in key order
  kTick,      // a tick: placed by the attached file of its name, after the rest
  kPointDir,  // a directory of the outbound read as a point directory
};

// One name of a directory and what its status said, until its entry is
// made.  Kept small: a hub's outbound holds a million of them.
struct FoundFile {
  uint64_t size = 0;
  int64_t lastWrite = 0;  // seconds since 1970
  uint32_t name = 0;      // where its name starts in the listing's names
  uint32_t typeWord = 0;
  uint16_t nameLength = 0;
  Found kind = Found::kNothing;
};

// A file's place: its key, and as the last word its rank and where it was
// found (which keeps equal keys in the order found).
struct SortItem {
  uint64_t address;
  uint64_t order;  // rank << kRankShift | where found (OutboundPlace, PointDirPlace)

  friend bool operator<(const SortItem& a, const SortItem& b) {
    return a.address != b.address ? a.address < b.address : a.order < b.order;
  }
};
constexpr int kRankShift = 56;
constexpr uint64_t kPlaceMask = (uint64_t(1) << kRankShift) - 1;

// Where a file was found, in the order found: the place of its name in the
// outbound, or behind every one of them the number of its point directory
// (in the order found) and its place there.
constexpr uint64_t kInPointDir = uint64_t(1) << 55;
constexpr int kPointDirShift = 24;
uint64_t OutboundPlace(size_t index) { return index; }
uint64_t PointDirPlace(size_t dir, size_t index) {
  return kInPointDir | (uint64_t(dir) << kPointDirShift) | index;
}

// Names of a directory in the order the directory gave them, and what was
// found of each: a part of the outbound's (kChunkNames names), or a point
// directory whole.
struct Listing {
  std::string names;
  std::vector<FoundFile> files;
  // The parts of the outbound: the places of their files and ticks, made
  // by the thread that asked their statuses.
  std::vector<SortItem> keys;
  std::vector<uint64_t> ticks;

  std::string_view Name(const FoundFile& f) const {
    return std::string_view(names.data() + f.name, f.nameLength);
  }
  void Add(std::string_view name) {
    FoundFile f;
    f.name = uint32_t(names.size());
    f.nameLength = uint16_t(name.size());
    names.append(name);
    files.push_back(f);
  }
};

// The names of the outbound go to the threads that ask their statuses in
// parts of this many.
constexpr size_t kChunkNames = 2048;
// The most names of one point directory that are read (a point has a few
// files; this keeps their places within their directory's number).
constexpr size_t kPointDirNames = size_t(1) << kPointDirShift;

// A point directory found in the outbound.
struct PointDir {
  std::string_view name;  // as on disk
  bool named = false;     // named as a node's point directory: net and node are valid
  uint16_t net = 0;
  uint16_t node = 0;
};

// The threads a part of the scan runs on: the place's, or fewer when there
// is not enough work to share (`perThread` items each at least).
unsigned ThreadsFor(const ScanPlace& place, size_t items, size_t perThread) {
  const unsigned most = place.threads != 0 ? place.threads : MachineThreads();
  const size_t useful = std::max<size_t>(1, items / perThread);
  return unsigned(std::min<size_t>(most, useful));
}

// Classifies a file found by its name (and, in a point directory, by the
// directory's).
void Classify(FoundFile* f, std::string_view name, const PointDir* dir) {
  f->typeWord = ClassifyName(name);
  uint16_t point = 0;
  if (dir != nullptr && f->typeWord != TYPE_TICK &&
      !(dir->named && ParsePointFileName(name, &point)))
    f->typeWord = TYPE_OTHER;  // not named as a point's file
  f->kind = f->typeWord == TYPE_TICK ? Found::kTick : Found::kFile;
}

// The address of a file classified: none for Other files and ticks (a tick
// gets its node later), the node its name gives, or in a point directory
// the point's; in the zone of the outbound.
NetAddress AddressOf(const FoundFile& f, std::string_view name, const NetAddress& own,
                     uint16_t zone, const PointDir* dir) {
  if (f.kind != Found::kFile || TypeBits(f.typeWord) == TYPE_OTHER) return NetAddress{};
  NetAddress a;
  uint16_t point = 0;
  if (dir != nullptr && ParsePointFileName(name, &point)) {
    a = NetAddress{0, dir->net, dir->node, point};
  } else {
    a = AddressFromHexName(name, f.typeWord, own);
  }
  a.zone = zone;
  return a;
}

// Reads one point directory whole: its ordinary files, classified.  A
// directory that cannot be read gives none.
void ReadPointDir(FileSystem& fs, const std::string& path, const PointDir& dir,
                  Listing* listing) {
  std::unique_ptr<DirectoryReader> reader = fs.OpenDirectory(path);
  if (!reader) return;
  std::string_view name;
  while (listing->files.size() < kPointDirNames && reader->NextName(&name))
    if (name.size() <= 0xFFFF) listing->Add(name);
  FileStatus st;
  for (FoundFile& f : listing->files) {
    name = listing->Name(f);
    if (!reader->StatName(name, &st) || st.kind != FileKind::kRegular) continue;
    f.size = st.size;
    f.lastWrite = st.lastWriteSeconds;
    Classify(&f, name, &dir);
  }
}

// Notes a file found at `where` with its key (its address and rank), or
// with the ticks.
void NoteFound(const FoundFile& f, const NetAddress& address, uint64_t where,
               std::vector<SortItem>* keys, std::vector<uint64_t>* ticks) {
  if (f.kind == Found::kFile) {
    const uint64_t rank = TypeRank(f.typeWord);
    keys->push_back({AddressOrder(address), (rank << kRankShift) | where});
  } else if (f.kind == Found::kTick) {
    ticks->push_back(where);
  }
}

// The address a key was made of.
NetAddress KeyAddress(uint64_t key) {
  return NetAddress{uint16_t(key >> 48), uint16_t(key >> 32), uint16_t(key >> 16), uint16_t(key)};
}

// The outbound directory read: its names in parts, in order, each handed
// to the threads that ask the statuses as soon as it is full, while this
// thread reads on; a point directory found is read whole by the thread that
// found it.
class OutboundReading {
 public:
  OutboundReading(const ScanPlace& place, DirectoryReader& reader, uint16_t zone)
      : place_(place), reader_(reader), zone_(zone) {}

  // Reads every name and every status; false when the progress asked to
  // stop.
  bool Read() {
    const unsigned threads = place_.threads != 0 ? place_.threads : MachineThreads();
    ThreadGroup workers;
    auto part = NewPart();
    std::string_view name;
    size_t read = 0;
    bool stopped = false;
    while (reader_.NextName(&name)) {
      if (name.size() > 0xFFFF) continue;  // no file system names a file so
      part->Add(name);
      ++read;
      if (place_.progress && read % place_.progressStep == 0 && !place_.progress(read, 0)) {
        stopped = true;
        break;
      }
      if (part->files.size() == kChunkNames) {
        Hand(std::move(part));
        part = NewPart();
        // Enough names to share: the other threads start asking.
        if (threads > 1 && parts_.size() == 1)
          workers.Start(1, threads - 1, [this](unsigned) { Work(); });
      }
    }
    if (!part->files.empty()) Hand(std::move(part));
    {
      std::lock_guard lock(mutex_);
      done_ = true;
      stopped_ = stopped;
    }
    handed_.notify_all();
    if (!stopped) Work();
    workers.Join();
    std::sort(pointDirs_.begin(), pointDirs_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return !stopped;
  }

  // The outbound's names, kChunkNames to a part but the last.
  const std::vector<std::unique_ptr<Listing>>& parts() const { return parts_; }
  // The point directories in the order found: the place of the name in the
  // outbound, the directory, its files.
  struct Points {
    PointDir dir;
    Listing files;
  };
  std::vector<std::pair<size_t, Points>>& pointDirs() { return pointDirs_; }
  // Lets go of every name and status.
  void Release() {
    std::vector<std::unique_ptr<Listing>>().swap(parts_);
    std::vector<std::pair<size_t, Points>>().swap(pointDirs_);
  }

 private:
  static std::unique_ptr<Listing> NewPart() {
    auto part = std::make_unique<Listing>();
    part->names.reserve(kChunkNames * 16);
    part->files.reserve(kChunkNames);
    return part;
  }

  void Hand(std::unique_ptr<Listing> part) {
    {
      std::lock_guard lock(mutex_);
      parts_.push_back(std::move(part));
    }
    handed_.notify_one();
  }

  // Asks the statuses of the parts handed, until every part is done.
  void Work() {
    for (;;) {
      Listing* part = nullptr;
      size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        handed_.wait(lock, [this] { return next_ < parts_.size() || done_; });
        if (stopped_ || next_ >= parts_.size()) return;
        index = next_++;
        part = parts_[index].get();
      }
      StatPart(part, index * kChunkNames);
    }
  }

  // `first` is the place of the part's first name in the outbound.
  void StatPart(Listing* part, size_t first) {
    FileStatus st;
    for (size_t i = 0; i < part->files.size(); ++i) {
      FoundFile& f = part->files[i];
      const std::string_view name = part->Name(f);
      if (!reader_.StatName(name, &st)) continue;  // vanished, or a dangling link
      if (st.kind == FileKind::kDirectory) {
        if (IsPointDirCandidate(name)) {
          f.kind = Found::kPointDir;
          ReadPoints(first + i, name);
        }
        continue;
      }
      if (st.kind != FileKind::kRegular) continue;
      f.size = st.size;
      f.lastWrite = st.lastWriteSeconds;
      Classify(&f, name, nullptr);
      NoteFound(f, AddressOf(f, name, place_.ownAddress, zone_, nullptr), OutboundPlace(first + i),
                &part->keys, &part->ticks);
    }
  }

  void ReadPoints(size_t place, std::string_view name) {
    Points points;
    points.dir.name = name;
    points.dir.named = ParsePointDirName(name, &points.dir.net, &points.dir.node);
    ReadPointDir(place_.fs, JoinPath(place_.dir, name), points.dir, &points.files);
    std::lock_guard lock(mutex_);
    pointDirs_.emplace_back(place, std::move(points));
  }

  const ScanPlace& place_;
  DirectoryReader& reader_;
  const uint16_t zone_;
  std::mutex mutex_;
  std::condition_variable handed_;
  std::vector<std::unique_ptr<Listing>> parts_;          // under mutex_ while reading
  size_t next_ = 0;                                      // under mutex_
  bool done_ = false;                                    // under mutex_
  bool stopped_ = false;                                 // under mutex_
  std::vector<std::pair<size_t, Points>> pointDirs_;     // under mutex_ while reading
};

// ---- The order ------------------------------------------------------------------

// Sorts on `threads` threads: each sorts a part, then the parts are merged
// two by two.
void SortItems(std::vector<SortItem>* items, unsigned threads) {
  const size_t n = items->size();
  if (threads <= 1) {
    std::sort(items->begin(), items->end());
    return;
  }
  std::vector<size_t> bounds;
  for (unsigned t = 0; t <= threads; ++t) bounds.push_back(n * t / threads);
  {
    WorkCounter parts(threads, 1);
    RunOnThreads(threads, [&](unsigned) {
      size_t p, end;
      while (parts.Next(&p, &end))
        std::sort(items->begin() + ptrdiff_t(bounds[p]), items->begin() + ptrdiff_t(bounds[p + 1]));
    });
  }
  std::vector<SortItem> other(n);
  std::vector<SortItem>* from = items;
  std::vector<SortItem>* to = &other;
  while (bounds.size() > 2) {
    std::vector<size_t> merged;
    const size_t pairs = bounds.size() / 2;  // of bounds.size() - 1 parts, the last maybe alone
    WorkCounter work(pairs, 1);
    RunOnThreads(unsigned(std::min<size_t>(threads, pairs)), [&](unsigned) {
      size_t p, end;
      while (work.Next(&p, &end)) {
        const size_t a = bounds[2 * p];
        const size_t m = bounds[2 * p + 1];
        const size_t b = 2 * p + 2 < bounds.size() ? bounds[2 * p + 2] : m;
        std::merge(from->begin() + ptrdiff_t(a), from->begin() + ptrdiff_t(m),
                   from->begin() + ptrdiff_t(m), from->begin() + ptrdiff_t(b),
                   to->begin() + ptrdiff_t(a));
      }
    });
    for (size_t i = 0; i < bounds.size(); i += 2) merged.push_back(bounds[i]);
    if (merged.back() != n) merged.push_back(n);
    bounds = std::move(merged);
    std::swap(from, to);
  }
  if (from != items) *items = std::move(*from);
}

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
      default:
        break;
    }
  }
};

bool NeedsReading(const OutboundEntry& e) {
  switch (TypeBits(e.typeWord)) {
    case TYPE_ATTACH_LIST:
    case TYPE_REQUEST:
    case TYPE_NO_CONNECT:
    case TYPE_TRIES:
    case TYPE_HELD:
      return true;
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
  RunOnThreads(ThreadsFor(place, bundles.size(), 16384), [&](unsigned) {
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
  const auto& parts = outbound.parts();
  auto& pointDirs = outbound.pointDirs();
  static_assert(kPointDirNames == size_t(1) << kPointDirShift);
  // The listing and the file found at a place.
  auto listingAt = [&](uint64_t where) -> const Listing& {
    if (where & kInPointDir)
      return pointDirs[(where & ~kInPointDir) >> kPointDirShift].second.files;
    return *parts[where / kChunkNames];
  };
  auto foundAt = [&](uint64_t where) -> const FoundFile& {
    return listingAt(where).files[where & kInPointDir ? where & (kPointDirNames - 1)
                                                      : where % kChunkNames];
  };

  // The order: by key, equal keys in the order found.
  std::vector<SortItem> order;
  std::vector<uint64_t> ticks;
  {
    std::vector<size_t> at;
    size_t total = 0;
    for (const auto& part : parts) {
      at.push_back(total);
      total += part->keys.size();
    }
    order.resize(total);
    WorkCounter work(parts.size(), 8);
    RunOnThreads(ThreadsFor(place, total, 65536), [&](unsigned) {
      size_t first, end;
      while (work.Next(&first, &end)) {
        for (size_t c = first; c < end; ++c) {
          std::copy(parts[c]->keys.begin(), parts[c]->keys.end(), order.begin() + ptrdiff_t(at[c]));
          std::vector<SortItem>().swap(parts[c]->keys);
        }
      }
    });
    for (const auto& part : parts)
      ticks.insert(ticks.end(), part->ticks.begin(), part->ticks.end());
  }
  for (size_t d = 0; d < pointDirs.size(); ++d) {
    const auto& [dirAt, points] = pointDirs[d];
    for (size_t i = 0; i < points.files.files.size(); ++i) {
      const FoundFile& f = points.files.files[i];
      NoteFound(f, AddressOf(f, points.files.Name(f), place.ownAddress, zone, &points.dir),
                PointDirPlace(d, i), &order, &ticks);
    }
  }
  if (order.empty()) return ScanStatus::kEmpty;  // ticks alone do not count; they are dropped
  SortItems(&order, ThreadsFor(place, order.size(), 4096));

  // The entries, made in that order: each thread makes runs of them, one
  // behind the other in its memory.
  std::vector<std::string_view> pointDirNames;
  for (const auto& [at, points] : pointDirs)
    pointDirNames.push_back(list->arena().Copy(points.dir.name));
  auto make = [&](EntryArena& arena, LocalTimeConverter& times, uint64_t where,
                  const NetAddress& address) {
    const FoundFile& f = foundAt(where);
    OutboundEntry* e = arena.NewEntry(listingAt(where).Name(f));
    if (where & kInPointDir) e->pointDir = pointDirNames[(where & ~kInPointDir) >> kPointDirShift];
    e->typeWord = f.typeWord;
    e->address = address;
    e->size = f.size;
    e->lastWrite = times.Convert(f.lastWrite);
    return e;
  };
  std::vector<OutboundEntry*> entries(order.size());
  {
    const unsigned threads = ThreadsFor(place, order.size(), 2048);
    std::vector<EntryArena> arenas;
    for (unsigned t = 0; t < threads; ++t) arenas.emplace_back(&list->pool());
    WorkCounter work(order.size(), 4096);
    RunOnThreads(threads, [&](unsigned t) {
      LocalTimeConverter times;
      size_t first, end;
      while (work.Next(&first, &end)) {
        for (size_t k = first; k < end; ++k) {
          if (k + 8 < end) __builtin_prefetch(&foundAt(order[k + 8].order & kPlaceMask));
          entries[k] =
              make(arenas[t], times, order[k].order & kPlaceMask, KeyAddress(order[k].address));
        }
      }
    });
    for (EntryArena& a : arenas) list->arena().Adopt(std::move(a));
  }
  std::vector<SortItem>().swap(order);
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
    if (NeedsReading(*e)) {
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
    const unsigned threads = ThreadsFor(place, toRead.size(), 64);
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
