// The rollback journal of a nodelist update.
//
// An update changes three files: it appends a record to NODEX.DAT, and it
// overwrites blocks of NODEX.NDX and SYSOP.NDX in place and appends new
// ones.  Whatever stops it in the middle (a failed write, a kill, a power
// loss), the nodelist must afterwards be as it was before the update or as
// it is after it.  So before the update writes anything, the journal
// ".vnk-nodelist-journal" is written beside the files (atomically, forced
// to the disk) with the identity and the length of each of the three; and
// before any byte that an index file held when the update began is
// overwritten for the first time, what it held is appended to the journal
// and the journal is forced to the disk (a change shows the journal all the
// blocks its flush is to write beforehand, so that one forcing before the
// first of those writes serves them all).  When everything is written, the
// three files are forced to the disk and the journal is cut to nothing
// (forced) and removed: at that moment the update is done.
//
// A journal found at any other time belongs to an update that did not
// finish, and RecoverNodelistJournal undoes it: the saved bytes go back to
// their places, the index files are cut to their old lengths, NODEX.DAT
// loses what the update appended (only when nothing else was appended
// behind it), the files are forced to the disk and the journal goes.
// Undoing twice gives the same files, so a recovery that is itself
// interrupted is simply done again.  The journal describes the files by
// their identity (device and inode): one that names other files (the
// nodelist was compiled anew since) is removed and nothing is touched.
//
// The journal is one of the program's own files (own_file.h): it is made
// whole (the header at once, never in part) and never reached through a
// link.  Whatever else stands under its name (a link, a directory, a file
// that does not begin with a journal's header) is no journal of ours: it
// is neither read as one nor cut nor removed, and the nodelist is not used
// while it is there (kForeign).
//
// The nodelist files keep exactly their formats; other software sees
// nothing of the journal (its name starts with a dot).
//
// Layout of the journal (all integers little-endian):
//
//   Header
//   OFFSET  WIDTH FIELD
//        0      8 magic "VNKJRNL1"
//        8      4 header length H
//       12      4 reserved, 0
//       16          three file descriptions, NODEX.DAT, NODEX.NDX, SYSOP.NDX:
//                     +0   8 device
//                     +8   8 inode
//                    +16   8 length before the update
//                    +24   8 the longest the update makes it (NODEX.DAT:
//                            its length with the record appended)
//                    +32   2 N, length of the name
//                    +34   N the file's name in the directory, as on disk
//      H-8      8 check: FNV-1a (64 bits) of bytes 0 .. H-9
//
//   Saved bytes, one record after the other from H on
//   OFFSET  WIDTH FIELD
//        0      4 magic "VNKB"
//        4      2 file: 0 NODEX.DAT, 1 NODEX.NDX, 2 SYSOP.NDX
//        6      2 reserved, 0
//        8      8 offset in the file
//       16      4 L, the number of bytes
//       20      L what the file held there when the update began
//     20+L      8 check: FNV-1a (64 bits) of bytes 0 .. 19+L of the record
//
// A journal shorter than its header, or whose header check fails, describes
// no update (it was cut at the end of one).  A record that is incomplete or
// whose check fails ends the journal: it was being written when the update
// stopped, so the bytes it was to save had not been overwritten yet.
//
// Single-threaded.  The files are reached through the FileSystem given.
#ifndef VNK_NODELIST_JOURNAL_H_
#define VNK_NODELIST_JOURNAL_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nodelist/index_file_access.h"
#include "platform/file_system.h"

namespace vnk {

inline constexpr const char* NODELIST_JOURNAL = ".vnk-nodelist-journal";

// The three files of a nodelist, as the journal numbers them.
enum NodelistFile : int {
  NODELIST_DAT_FILE = 0,
  NODELIST_ADDRESS_INDEX_FILE = 1,
  NODELIST_SYSOP_INDEX_FILE = 2,
  NODELIST_FILE_COUNT = 3,
};

// Header layout.
inline constexpr size_t JOURNAL_MAGIC = 0;
inline constexpr size_t JOURNAL_HEADER_LENGTH = 8;
inline constexpr size_t JOURNAL_FILES = 16;
inline constexpr size_t JOURNAL_FILE_DEVICE = 0;
inline constexpr size_t JOURNAL_FILE_INODE = 8;
inline constexpr size_t JOURNAL_FILE_LENGTH = 16;
inline constexpr size_t JOURNAL_FILE_LIMIT = 24;
inline constexpr size_t JOURNAL_FILE_NAME_LENGTH = 32;
inline constexpr size_t JOURNAL_FILE_NAME = 34;
inline constexpr size_t JOURNAL_CHECK_BYTES = 8;
// Record layout.
inline constexpr size_t JOURNAL_RECORD_MAGIC = 0;
inline constexpr size_t JOURNAL_RECORD_FILE = 4;
inline constexpr size_t JOURNAL_RECORD_OFFSET = 8;
inline constexpr size_t JOURNAL_RECORD_LENGTH = 16;
inline constexpr size_t JOURNAL_RECORD_BYTES = 20;

// One file as the journal describes it.
struct JournalFileState {
  std::string name;      // in the nodelist directory, as on disk
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t length = 0;   // before the update
  uint64_t limit = 0;    // the longest the update makes it (at least `length`)
};

// The journal of one update.  Install it as the write guard of the
// engine's file access (PlatformIndexFileAccess::SetWriteGuard) between
// Begin and Commit.
class NodelistJournal final : public IndexWriteGuard {
 public:
  // `forceToDisk` false leaves out every forcing to the disk (fsync): the
  // files then survive the end of the process at any point, not a power
  // loss.  Only tests that kill nothing but processes turn it off.
  NodelistJournal(FileSystem& fs, std::string dir, bool forceToDisk);
  ~NodelistJournal() override;
  NodelistJournal(const NodelistJournal&) = delete;
  NodelistJournal& operator=(const NodelistJournal&) = delete;

  // Writes the header for the three files, atomically and forced to the
  // disk.  False when it could not be written: then there is no journal.
  [[nodiscard]] bool Begin(const JournalFileState (&files)[NODELIST_FILE_COUNT]);
  // Saves what the bytes to be overwritten hold (those the file held when
  // the update began and that are not saved yet) and forces the journal to
  // the disk.  False, and every later write refused, when that failed or
  // the path is not one of the two indexes.
  bool BeforeWrite(const std::string& path, File& file, uint64_t offset, size_t count) override;
  // Saves what the ranges hold at once, without forcing: the forcing comes
  // with the next BeforeWrite, before anything is overwritten, so that one
  // serves all the ranges shown before (of both indexes).
  bool BeforeWrites(const std::string& path, File& file, const std::vector<Range>& ranges) override;
  // Forces the index files written since Begin to the disk.
  [[nodiscard]] bool ForceIndexes();
  // The update is complete (every file forced to the disk): cuts the
  // journal to nothing, forces that, and removes it.  False when the
  // journal could not be cut: the update must then be undone.
  [[nodiscard]] bool Commit();

  bool begun() const { return journal_ != nullptr; }
  // The bytes saved so far, for tests.
  uint64_t savedBytes() const { return saved_; }

 private:
  // Saves the bytes of `writes` not saved yet; false, and every later write
  // refused, when that failed or the path is not one of the two indexes.
  bool Save(const std::string& path, File& file, const std::vector<Range>& writes);
  bool SaveRecord(int which, File& file, uint64_t from, uint64_t to);
  // Forces what was saved since the last forcing to the disk.
  bool ForceSaved();

  FileSystem& fs_;
  std::string dir_;
  bool force_;
  JournalFileState files_[NODELIST_FILE_COUNT];
  std::unique_ptr<File> journal_;
  uint64_t end_ = 0;  // where the next record goes
  bool failed_ = false;
  bool unforced_ = false;  // records written since the journal was last forced
  uint64_t saved_ = 0;
  // Per file: the ranges saved, start -> end, not overlapping.
  std::map<uint64_t, uint64_t> savedRanges_[NODELIST_FILE_COUNT];
  File* written_[NODELIST_FILE_COUNT] = {};
};

// What RecoverNodelistJournal found and did.
enum class JournalRecovery {
  kNone,       // no journal: nothing to do
  kRestored,   // an update that did not finish was undone
  kDiscarded,  // the journal described no unfinished update of these files; it is gone
  kBusy,       // another program holds one of the files locked: left for later
  kForeign,    // what stands under the journal's name is no journal of ours: left as it is
  kFailed,     // the files could not be restored; the journal stays for another try
};

// The journal's path in `dir`.
std::string NodelistJournalPath(const std::string& dir);
// Whether anything stands under the journal's name in `dir` (a link too).
bool NodelistJournalExists(FileSystem& fs, const std::string& dir);
// Undoes the update a journal in `dir` describes (see above).  The three
// files are opened with exclusive locks for it and closed again.
[[nodiscard]] JournalRecovery RecoverNodelistJournal(FileSystem& fs, const std::string& dir,
                                                     bool forceToDisk);

}  // namespace vnk

#endif  // VNK_NODELIST_JOURNAL_H_
