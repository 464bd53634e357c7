#include "outbound/outbound_reading.h"

#include <algorithm>

#include "core/address.h"
#include "core/entry_types.h"
#include "outbound/outbound_entry.h"
#include "outbound/point_dirs.h"
#include "platform/parallel.h"

namespace vnk {

namespace {

// Places of files in point directories: behind every place of the outbound,
// the number of the directory and the place in it.
constexpr uint64_t kInPointDir = uint64_t(1) << 55;
constexpr int kPointDirShift = 24;
// The most names of one point directory that are read (a point has a few
// files; this keeps their places within their directory's number).
constexpr size_t kPointDirNames = size_t(1) << kPointDirShift;

uint64_t PointDirPlace(size_t dir, size_t index) {
  return kInPointDir | (uint64_t(dir) << kPointDirShift) | index;
}

// Notes a file found at `place` with its key (its address and rank), or
// with the ticks.
void NoteFound(const FoundFile& f, const NetAddress& address, uint64_t place,
               std::vector<FileOrder>* keys, std::vector<uint64_t>* ticks) {
  if (f.kind == Found::kFile) {
    const uint64_t rank = TypeRank(f.typeWord);
    keys->push_back({AddressOrder(address), (rank << FILE_RANK_SHIFT) | place});
  } else if (f.kind == Found::kTick) {
    ticks->push_back(place);
  }
}

}  // namespace

unsigned ScanThreads(const ScanPlace& place, size_t items, size_t perThread) {
  const unsigned most = place.threads != 0 ? place.threads : MachineThreads();
  const size_t useful = std::max<size_t>(1, items / perThread);
  return unsigned(std::min<size_t>(most, useful));
}

void OutboundReading::Listing::Add(std::string_view name) {
  FoundFile f;
  f.name = uint32_t(names.size());
  f.nameLength = uint16_t(name.size());
  names.append(name);
  files.push_back(f);
}

std::unique_ptr<OutboundReading::Listing> OutboundReading::NewPart() {
  auto part = std::make_unique<Listing>();
  part->names.reserve(OUTBOUND_PART_NAMES * 16);
  part->files.reserve(OUTBOUND_PART_NAMES);
  return part;
}

// Classifies a file found by its name (and, in a point directory, by the
// directory's).
void OutboundReading::Classify(FoundFile* f, std::string_view name, const PointDir* dir) {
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
NetAddress OutboundReading::AddressOf(const FoundFile& f, std::string_view name,
                                      const PointDir* dir) const {
  if (f.kind != Found::kFile || TypeBits(f.typeWord) == TYPE_OTHER) return NetAddress{};
  NetAddress a;
  uint16_t point = 0;
  if (dir != nullptr && ParsePointFileName(name, &point)) {
    a = NetAddress{0, dir->net, dir->node, point};
  } else {
    a = AddressFromHexName(name, f.typeWord, place_.ownAddress);
  }
  a.zone = zone_;
  return a;
}

// Reads one point directory whole: its ordinary files, classified.  A
// directory that cannot be read gives none.
void OutboundReading::ReadPointDir(const std::string& path, const PointDir& dir,
                                   Listing* listing) const {
  std::unique_ptr<DirectoryReader> reader = place_.fs.OpenDirectory(path);
  if (!reader) return;
  std::string_view name;
  while (listing->files.size() < kPointDirNames && reader->NextName(&name))
    if (name.size() <= 0xFFFF) listing->Add(name);
  FileStatus st;
  for (FoundFile& f : listing->files) {
    name = listing->Name(f);
    if (!reader->StatName(name, &st)) continue;
    if (st.kind != FileKind::kRegular && st.link != LinkKind::kDangling) continue;
    f.size = st.link == LinkKind::kDangling ? 0 : st.size;
    f.lastWrite = st.lastWriteSeconds;
    f.link = st.link;
    Classify(&f, name, &dir);
  }
}

bool OutboundReading::Read() {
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
    if (part->files.size() == OUTBOUND_PART_NAMES) {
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
  std::sort(points_.begin(), points_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return !stopped;
}

void OutboundReading::Hand(std::unique_ptr<Listing> part) {
  {
    std::lock_guard lock(mutex_);
    parts_.push_back(std::move(part));
  }
  handed_.notify_one();
}

// Asks the statuses of the parts handed, until every part is done.
void OutboundReading::Work() {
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
    StatPart(part, index * OUTBOUND_PART_NAMES);
  }
}

// `first` is the place of the part's first name in the outbound.
void OutboundReading::StatPart(Listing* part, size_t first) {
  FileStatus st;
  for (size_t i = 0; i < part->files.size(); ++i) {
    FoundFile& f = part->files[i];
    const std::string_view name = part->Name(f);
    if (!reader_.StatName(name, &st)) continue;  // vanished
    f.link = st.link;
    if (st.kind == FileKind::kDirectory) {
      if (!IsPointDirCandidate(name)) continue;
      if (st.link == LinkKind::kNone) {
        f.kind = Found::kPointDir;
        ReadPoints(first + i, name);
        continue;
      }
      // A point directory that is a link: shown, never read.
      f.lastWrite = st.lastWriteSeconds;
      f.typeWord = TYPE_OTHER;
      f.kind = Found::kFile;
      NoteFound(f, NetAddress{}, first + i, &part->keys, &part->ticks);
      continue;
    }
    if (st.kind != FileKind::kRegular && st.link != LinkKind::kDangling) continue;
    f.size = st.link == LinkKind::kDangling ? 0 : st.size;
    f.lastWrite = st.lastWriteSeconds;
    Classify(&f, name, nullptr);
    NoteFound(f, AddressOf(f, name, nullptr), first + i, &part->keys, &part->ticks);
  }
}

void OutboundReading::ReadPoints(size_t place, std::string_view name) {
  Points points;
  points.dir.name = name;
  points.dir.named = ParsePointDirName(name, &points.dir.net, &points.dir.node);
  ReadPointDir(JoinPath(place_.dir, name), points.dir, &points.files);
  std::lock_guard lock(mutex_);
  points_.emplace_back(place, std::move(points));
}

void OutboundReading::TakeOrder(std::vector<FileOrder>* order, std::vector<uint64_t>* ticks) {
  std::vector<size_t> at;
  size_t total = 0;
  for (const auto& part : parts_) {
    at.push_back(total);
    total += part->keys.size();
  }
  order->resize(total);
  WorkCounter work(parts_.size(), 8);
  RunOnThreads(ScanThreads(place_, total, 65536), [&](unsigned) {
    size_t first, end;
    while (work.Next(&first, &end)) {
      for (size_t c = first; c < end; ++c) {
        std::copy(parts_[c]->keys.begin(), parts_[c]->keys.end(), order->begin() + ptrdiff_t(at[c]));
        std::vector<FileOrder>().swap(parts_[c]->keys);
      }
    }
  });
  for (const auto& part : parts_) ticks->insert(ticks->end(), part->ticks.begin(), part->ticks.end());
  for (size_t d = 0; d < points_.size(); ++d) {
    const Points& p = points_[d].second;
    for (size_t i = 0; i < p.files.files.size(); ++i) {
      const FoundFile& f = p.files.files[i];
      NoteFound(f, AddressOf(f, p.files.Name(f), &p.dir), PointDirPlace(d, i), order, ticks);
    }
  }
}

long OutboundReading::PointDirOf(uint64_t place) {
  return (place & kInPointDir) ? long((place & ~kInPointDir) >> kPointDirShift) : -1;
}

const OutboundReading::Listing& OutboundReading::ListingAt(uint64_t place) const {
  if (place & kInPointDir) return points_[size_t(PointDirOf(place))].second.files;
  return *parts_[place / OUTBOUND_PART_NAMES];
}

const FoundFile& OutboundReading::At(uint64_t place) const {
  return ListingAt(place).files[place & kInPointDir ? place & (kPointDirNames - 1)
                                                    : place % OUTBOUND_PART_NAMES];
}

std::string_view OutboundReading::NameAt(uint64_t place) const {
  return ListingAt(place).Name(At(place));
}

void OutboundReading::Release() {
  std::vector<std::unique_ptr<Listing>>().swap(parts_);
  std::vector<std::pair<size_t, Points>>().swap(points_);
}

void SortInParallel(std::vector<FileOrder>* items, unsigned threads) {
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
  std::vector<FileOrder> other(n);
  std::vector<FileOrder>* from = items;
  std::vector<FileOrder>* to = &other;
  while (bounds.size() > 2) {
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
    std::vector<size_t> merged;
    for (size_t i = 0; i < bounds.size(); i += 2) merged.push_back(bounds[i]);
    if (merged.back() != n) merged.push_back(n);
    bounds = std::move(merged);
    std::swap(from, to);
  }
  if (from != items) *items = std::move(*from);
}

}  // namespace vnk
