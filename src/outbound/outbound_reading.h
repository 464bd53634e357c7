// The first half of a scan (outbound/scan.h): the outbound directory and
// its point directories read, every name with its status, classified, and
// the files in the order their entries will stand in.  For the scan only.
//
// The names of the outbound are read on the scan's thread, in parts of
// OUTBOUND_PART_NAMES; each part is handed to the threads that ask the
// statuses as soon as it is full, while the names are read on, and a point
// directory found is read whole by the thread that found it.  What was
// found is kept small (a hub's outbound holds a million names) until the
// entries are made from it.
//
// A file is known by where it was found (a "place"): the place of its name
// among the outbound's, or behind all of those the number of its point
// directory (in the order found) and its place there.  Places ascend in the
// order found, which is the order equal keys keep.
#ifndef VNK_OUTBOUND_OUTBOUND_READING_H_
#define VNK_OUTBOUND_OUTBOUND_READING_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/net_address.h"
#include "outbound/scan.h"
#include "platform/file_system.h"

namespace vnk {

// What a name of a directory is, for the scan.
enum class Found : uint8_t {
  kNothing,   // no file of the scan: gone, hidden, a FIFO, a device, a plain directory
  kFile,      // a file that gets its entry in key order
  kTick,      // a tick: placed by the attached file of its name, after the rest
  kPointDir,  // a directory of the outbound read as a point directory
};
// Symbolic links: a link to a file is the file, and says it is a link; a
// link that leads nowhere is shown by its name alone (size 0, the link's
// time).  A point directory that is a link is never read: it is an Other
// entry of its own, so that nothing is written into it or moved through
// it.  Links to anything else (a directory not named as a point
// directory, a FIFO, a device) are nothing, as what they lead to.

// One name of a directory and what its status said, until its entry is
// made.
struct FoundFile {
  uint64_t size = 0;
  int64_t lastWrite = 0;  // seconds since 1970
  uint32_t name = 0;      // where its name starts in its listing's names
  uint32_t typeWord = 0;
  uint16_t nameLength = 0;
  Found kind = Found::kNothing;
  LinkKind link = LinkKind::kNone;  // the name is a symbolic link
};

// A file's key, with its rank and place as the last word (so that equal
// keys keep the order found).
struct FileOrder {
  uint64_t address;  // AddressOrder of the file's address
  uint64_t order;    // rank << FILE_RANK_SHIFT | place

  uint64_t place() const;
  friend bool operator<(const FileOrder& a, const FileOrder& b) {
    return a.address != b.address ? a.address < b.address : a.order < b.order;
  }
};
inline constexpr int FILE_RANK_SHIFT = 56;
inline constexpr uint64_t FILE_PLACE_MASK = (uint64_t(1) << FILE_RANK_SHIFT) - 1;
inline uint64_t FileOrder::place() const { return order & FILE_PLACE_MASK; }

// The address a key was made of.
inline NetAddress KeyAddress(uint64_t key) {
  return NetAddress{uint16_t(key >> 48), uint16_t(key >> 32), uint16_t(key >> 16), uint16_t(key)};
}

// How many names of the outbound go to a thread at a time.
inline constexpr size_t OUTBOUND_PART_NAMES = 2048;

// The threads a part of the scan runs on: the place's, or fewer when there
// is not enough work to share (`perThread` items each at least).
unsigned ScanThreads(const ScanPlace& place, size_t items, size_t perThread);

// Sorts on `threads` threads: each sorts a part, then the parts are merged
// two by two.
void SortInParallel(std::vector<FileOrder>* items, unsigned threads);

class OutboundReading {
 public:
  OutboundReading(const ScanPlace& place, DirectoryReader& reader, uint16_t zone)
      : place_(place), reader_(reader), zone_(zone) {}
  OutboundReading(const OutboundReading&) = delete;
  OutboundReading& operator=(const OutboundReading&) = delete;

  // Reads every name and every status; false when the progress asked to
  // stop.  `reader` is not used after.
  bool Read();

  // The files in key order (every file that gets an entry in key order),
  // and the places of the ticks in the order found.  Once.
  void TakeOrder(std::vector<FileOrder>* order, std::vector<uint64_t>* ticks);

  // What was found at a place: the file, its name, and the name of its
  // point directory (empty for the outbound's own files).
  const FoundFile& At(uint64_t place) const;
  std::string_view NameAt(uint64_t place) const;
  size_t PointDirs() const { return points_.size(); }
  std::string_view PointDirName(size_t index) const { return points_[index].second.dir.name; }
  // The number of the point directory of a place, or -1 for the outbound's.
  static long PointDirOf(uint64_t place);

  // Lets go of every name and status.
  void Release();

 private:
  // A point directory found in the outbound.
  struct PointDir {
    std::string_view name;  // as on disk, in the part that names it
    bool named = false;     // named as a node's point directory: net and node are valid
    uint16_t net = 0;
    uint16_t node = 0;
  };
  // Names of a directory in the order it gave them, and what was found of
  // each: a part of the outbound's, or a point directory whole.
  struct Listing {
    std::string names;
    std::vector<FoundFile> files;
    // Parts of the outbound: their files' keys and their ticks, made by
    // the thread that asked their statuses.
    std::vector<FileOrder> keys;
    std::vector<uint64_t> ticks;

    std::string_view Name(const FoundFile& f) const {
      return std::string_view(names.data() + f.name, f.nameLength);
    }
    void Add(std::string_view name);
  };
  struct Points {
    PointDir dir;
    Listing files;
  };

  static std::unique_ptr<Listing> NewPart();
  static void Classify(FoundFile* f, std::string_view name, const PointDir* dir);
  NetAddress AddressOf(const FoundFile& f, std::string_view name, const PointDir* dir) const;
  void ReadPointDir(const std::string& path, const PointDir& dir, Listing* listing) const;
  void Hand(std::unique_ptr<Listing> part);
  void Work();
  void StatPart(Listing* part, size_t first);
  void ReadPoints(size_t place, std::string_view name);
  const Listing& ListingAt(uint64_t place) const;

  const ScanPlace& place_;
  DirectoryReader& reader_;
  const uint16_t zone_;
  std::mutex mutex_;
  std::condition_variable handed_;
  std::vector<std::unique_ptr<Listing>> parts_;  // under mutex_ while reading
  size_t next_ = 0;                              // under mutex_
  bool done_ = false;                            // under mutex_
  bool stopped_ = false;                         // under mutex_
  // By the place of the directory's name; under mutex_ while reading.
  std::vector<std::pair<size_t, Points>> points_;
};

}  // namespace vnk

#endif  // VNK_OUTBOUND_OUTBOUND_READING_H_
