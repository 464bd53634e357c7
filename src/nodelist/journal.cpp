#include "nodelist/journal.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "nodelist/own_file.h"
#include "platform/byte_order.h"

namespace vnk {

namespace {

constexpr char kMagic[8] = {'V', 'N', 'K', 'J', 'R', 'N', 'L', '1'};
constexpr char kRecordMagic[4] = {'V', 'N', 'K', 'B'};
constexpr size_t kFileDescriptionBytes = JOURNAL_FILE_NAME;  // without the name
// More than any journal of one update holds (a few blocks); a longer file
// is no journal of ours.
constexpr uint64_t kJournalLimit = uint64_t(256) << 20;

std::vector<uint8_t> EncodeHeader(const JournalFileState (&files)[NODELIST_FILE_COUNT]) {
  size_t length = JOURNAL_FILES + JOURNAL_CHECK_BYTES;
  for (const JournalFileState& f : files) length += kFileDescriptionBytes + f.name.size();
  std::vector<uint8_t> h(length, 0);
  std::memcpy(h.data() + JOURNAL_MAGIC, kMagic, sizeof kMagic);
  PutU32(h.data() + JOURNAL_HEADER_LENGTH, uint32_t(length));
  uint8_t* p = h.data() + JOURNAL_FILES;
  for (const JournalFileState& f : files) {
    PutU64(p + JOURNAL_FILE_DEVICE, f.device);
    PutU64(p + JOURNAL_FILE_INODE, f.inode);
    PutU64(p + JOURNAL_FILE_LENGTH, f.length);
    PutU64(p + JOURNAL_FILE_LIMIT, std::max(f.limit, f.length));
    PutU16(p + JOURNAL_FILE_NAME_LENGTH, uint16_t(f.name.size()));
    std::memcpy(p + JOURNAL_FILE_NAME, f.name.data(), f.name.size());
    p += kFileDescriptionBytes + f.name.size();
  }
  PutU64(p, Fnv1a64(h.data(), length - JOURNAL_CHECK_BYTES));
  return h;
}

// Reads the header; false when the bytes hold none (cut, or not ours).
bool DecodeHeader(const std::string& bytes, JournalFileState (&files)[NODELIST_FILE_COUNT],
                  size_t* headerLength) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < JOURNAL_FILES + JOURNAL_CHECK_BYTES ||
      std::memcmp(b + JOURNAL_MAGIC, kMagic, sizeof kMagic) != 0)
    return false;
  const size_t length = GetU32(b + JOURNAL_HEADER_LENGTH);
  if (length < JOURNAL_FILES + JOURNAL_CHECK_BYTES || length > bytes.size() ||
      GetU64(b + length - JOURNAL_CHECK_BYTES) != Fnv1a64(b, length - JOURNAL_CHECK_BYTES))
    return false;
  size_t at = JOURNAL_FILES;
  for (JournalFileState& f : files) {
    if (at + kFileDescriptionBytes > length - JOURNAL_CHECK_BYTES) return false;
    const uint8_t* p = b + at;
    const size_t nameLength = GetU16(p + JOURNAL_FILE_NAME_LENGTH);
    if (at + kFileDescriptionBytes + nameLength > length - JOURNAL_CHECK_BYTES || nameLength == 0)
      return false;
    f.device = GetU64(p + JOURNAL_FILE_DEVICE);
    f.inode = GetU64(p + JOURNAL_FILE_INODE);
    f.length = GetU64(p + JOURNAL_FILE_LENGTH);
    f.limit = GetU64(p + JOURNAL_FILE_LIMIT);
    f.name.assign(reinterpret_cast<const char*>(p + JOURNAL_FILE_NAME), nameLength);
    // A name is a name in the directory, never a path.
    if (f.name.find('/') != std::string::npos || f.name == "." || f.name == "..") return false;
    at += kFileDescriptionBytes + nameLength;
  }
  *headerLength = length;
  return true;
}

struct SavedBytes {
  int file;
  uint64_t offset;
  const uint8_t* bytes;
  size_t length;
};

// The complete records from `at` on, up to the first that is not.
std::vector<SavedBytes> DecodeRecords(const std::string& bytes, size_t at) {
  std::vector<SavedBytes> records;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  while (at + JOURNAL_RECORD_BYTES + JOURNAL_CHECK_BYTES <= bytes.size()) {
    const uint8_t* r = b + at;
    if (std::memcmp(r + JOURNAL_RECORD_MAGIC, kRecordMagic, sizeof kRecordMagic) != 0) break;
    const int file = GetU16(r + JOURNAL_RECORD_FILE);
    const size_t length = GetU32(r + JOURNAL_RECORD_LENGTH);
    if (file >= NODELIST_FILE_COUNT ||
        length > bytes.size() - at - JOURNAL_RECORD_BYTES - JOURNAL_CHECK_BYTES)
      break;
    const size_t checked = JOURNAL_RECORD_BYTES + length;
    if (GetU64(r + checked) != Fnv1a64(r, checked)) break;
    records.push_back({file, GetU64(r + JOURNAL_RECORD_OFFSET), r + JOURNAL_RECORD_BYTES, length});
    at += checked + JOURNAL_CHECK_BYTES;
  }
  return records;
}

// Cuts the journal, open as `open`, to nothing (forced) and removes it.  A
// journal that is cut but not removed describes nothing and is removed at
// the next look.
bool CutAndRemove(FileSystem& fs, const std::string& path, File& open, bool force) {
  if (!open.Truncate(0) || (force && !open.Flush())) return false;
  (void)fs.Remove(path);  // an empty journal left behind does no harm
  return true;
}

}  // namespace

std::string NodelistJournalPath(const std::string& dir) { return JoinPath(dir, NODELIST_JOURNAL); }

bool NodelistJournalExists(FileSystem& fs, const std::string& dir) {
  FileInfo info;
  return fs.GetLinkInfo(NodelistJournalPath(dir), &info).code() != FsCode::kNotFound;
}

NodelistJournal::NodelistJournal(FileSystem& fs, std::string dir, bool forceToDisk)
    : fs_(fs), dir_(std::move(dir)), force_(forceToDisk) {}

NodelistJournal::~NodelistJournal() {
  // Closing loses nothing: every record was forced (or, without forcing,
  // handed to the system) when it was written.
  if (journal_) (void)journal_->Close();
}

bool NodelistJournal::Begin(const JournalFileState (&files)[NODELIST_FILE_COUNT]) {
  for (int i = 0; i < NODELIST_FILE_COUNT; ++i) files_[i] = files[i];
  const std::vector<uint8_t> header = EncodeHeader(files);
  const std::string path = NodelistJournalPath(dir_);
  // Whole or not at all, and never through a link of its name.
  if (!fs_.CreateExclusive(
          path, std::string_view(reinterpret_cast<const char*>(header.data()), header.size())))
    return false;
  LockedOpenResult opened = LockedOpenResult::kFailed;
  journal_ = fs_.OpenLocked(path, OpenMode::kReadWrite, FileLock::kShared, &opened, nullptr, Links::kRefuse);
  if (!journal_) {
    // A journal that saves nothing describes an update that wrote nothing
    // (and the next change recovers it before it writes anything).
    (void)fs_.Remove(path);
    return false;
  }
  end_ = header.size();
  return true;
}

bool NodelistJournal::SaveRecord(int which, File& file, uint64_t from, uint64_t to) {
  std::vector<uint8_t> record(JOURNAL_RECORD_BYTES + (to - from) + JOURNAL_CHECK_BYTES, 0);
  uint8_t* r = record.data();
  std::memcpy(r + JOURNAL_RECORD_MAGIC, kRecordMagic, sizeof kRecordMagic);
  PutU16(r + JOURNAL_RECORD_FILE, uint16_t(which));
  PutU64(r + JOURNAL_RECORD_OFFSET, from);
  PutU32(r + JOURNAL_RECORD_LENGTH, uint32_t(to - from));
  size_t got = 0;
  if (!file.ReadAt(from, r + JOURNAL_RECORD_BYTES, size_t(to - from), &got) || got != to - from)
    return false;
  const size_t checked = JOURNAL_RECORD_BYTES + size_t(to - from);
  PutU64(r + checked, Fnv1a64(r, checked));
  if (!journal_->WriteAt(end_, record.data(), record.size())) return false;
  end_ += record.size();
  saved_ += to - from;
  return true;
}

bool NodelistJournal::BeforeWrite(const std::string& path, File& file, uint64_t offset,
                                  size_t count) {
  return Save(path, file, {Range{offset, count}}) && ForceSaved();
}

bool NodelistJournal::BeforeWrites(const std::string& path, File& file,
                                   const std::vector<Range>& writes) {
  return Save(path, file, writes);
}

bool NodelistJournal::Save(const std::string& path, File& file, const std::vector<Range>& writes) {
  if (failed_ || !journal_) return false;
  int which = -1;
  for (int i : {NODELIST_ADDRESS_INDEX_FILE, NODELIST_SYSOP_INDEX_FILE})
    if (path == JoinPath(dir_, files_[i].name)) which = i;
  if (which < 0) {
    failed_ = true;
    return false;
  }
  written_[which] = &file;
  std::map<uint64_t, uint64_t>& ranges = savedRanges_[which];
  for (const Range& w : writes) {
    // Only bytes the file held when the update began need saving: the rest
    // is cut off again by an undo.
    const uint64_t end = std::min<uint64_t>(w.offset + w.count, files_[which].length);
    uint64_t at = w.offset;
    while (at < end) {
      // The saved range that holds `at` or begins after it.
      auto next = ranges.upper_bound(at);
      if (next != ranges.begin()) {
        auto holding = std::prev(next);
        if (holding->second > at) {
          at = holding->second;
          continue;
        }
      }
      const uint64_t gapEnd = next == ranges.end() ? end : std::min(end, next->first);
      if (!SaveRecord(which, file, at, gapEnd)) {
        failed_ = true;
        return false;
      }
      unforced_ = true;
      ranges[at] = gapEnd;
      at = gapEnd;
    }
  }
  return true;
}

bool NodelistJournal::ForceSaved() {
  if (!unforced_) return true;
  if (force_ && !journal_->Flush()) {
    failed_ = true;
    return false;
  }
  unforced_ = false;
  return true;
}

bool NodelistJournal::ForceIndexes() {
  if (!force_) return true;
  bool ok = true;
  for (File* f : written_)
    if (f != nullptr && !f->Flush()) ok = false;
  return ok;
}

bool NodelistJournal::Commit() {
  if (!journal_) return false;
  const bool cut = CutAndRemove(fs_, NodelistJournalPath(dir_), *journal_, force_);
  (void)journal_->Close();  // cut or not: nothing more is written to it
  journal_.reset();
  return cut;
}

JournalRecovery RecoverNodelistJournal(FileSystem& fs, const std::string& dir, bool forceToDisk) {
  const std::string path = NodelistJournalPath(dir);
  std::unique_ptr<File> journal;
  std::string bytes;
  FileInfo identity;
  switch (OpenOwnFile(fs, path, kJournalLimit, &journal, &bytes, &identity)) {
    case OwnFileOpen::kNone: return JournalRecovery::kNone;
    case OwnFileOpen::kOpened: break;
    case OwnFileOpen::kForeign: return JournalRecovery::kForeign;
    case OwnFileOpen::kBusy: return JournalRecovery::kBusy;
    case OwnFileOpen::kFailed: return JournalRecovery::kFailed;
  }
  // Cut to nothing at the end of a change that committed: it describes
  // nothing, and there is nothing in it to lose.
  if (bytes.empty())
    return fs.Remove(path) ? JournalRecovery::kDiscarded : JournalRecovery::kFailed;
  JournalFileState files[NODELIST_FILE_COUNT];
  size_t headerLength = 0;
  // Not ours (ours begin with a whole header, written whole): left alone.
  if (!DecodeHeader(bytes, files, &headerLength)) return JournalRecovery::kForeign;
  const auto discard = [&] {
    return CutAndRemove(fs, path, *journal, forceToDisk) ? JournalRecovery::kDiscarded
                                                         : JournalRecovery::kFailed;
  };
  // The files, locked against every other holder: an update still at work
  // holds them, and is left alone.
  std::unique_ptr<File> open[NODELIST_FILE_COUNT];
  for (int i = 0; i < NODELIST_FILE_COUNT; ++i) {
    LockedOpenResult result = LockedOpenResult::kFailed;
    open[i] = fs.OpenLocked(JoinPath(dir, files[i].name), OpenMode::kReadWrite, FileLock::kExclusive,
                            &result);
    if (open[i]) continue;
    if (result == LockedOpenResult::kBusy) return JournalRecovery::kBusy;
    if (result == LockedOpenResult::kMissing) return discard();  // the nodelist is gone: nothing to undo
    return JournalRecovery::kFailed;
  }
  for (const JournalFileState& f : files) {
    FileInfo info;
    if (!fs.GetInfo(JoinPath(dir, f.name), &info)) return JournalRecovery::kFailed;
    // Other files stand there now (compiled anew): the journal is not theirs.
    if (info.device != f.device || info.inode != f.inode) return discard();
  }
  // Read again under the locks: this is the journal of no update at work.
  // (One that committed meanwhile has taken it away.)
  if (!StillNames(fs, path, identity)) {
    FileInfo now;
    return fs.GetLinkInfo(path, &now).code() == FsCode::kNotFound ? JournalRecovery::kNone
                                                                  : JournalRecovery::kBusy;
  }
  if (!ReadWholeFile(*journal, kJournalLimit, &bytes)) return JournalRecovery::kFailed;
  if (bytes.empty()) return fs.Remove(path) ? JournalRecovery::kDiscarded : JournalRecovery::kFailed;
  if (!DecodeHeader(bytes, files, &headerLength)) return JournalRecovery::kForeign;
  for (const SavedBytes& r : DecodeRecords(bytes, headerLength)) {
    if (!open[r.file]->WriteAt(r.offset, r.bytes, r.length)) return JournalRecovery::kFailed;
  }
  for (int i = 0; i < NODELIST_FILE_COUNT; ++i) {
    int64_t size = 0;
    if (!open[i]->Size(&size)) return JournalRecovery::kFailed;
    // What the update appended goes; behind it, another program's record
    // would go with it, so NODEX.DAT is cut only when it holds no more
    // than the update made it.
    const bool cut = uint64_t(size) > files[i].length &&
                     (i != NODELIST_DAT_FILE || uint64_t(size) <= files[i].limit);
    if (cut && !open[i]->Truncate(files[i].length)) return JournalRecovery::kFailed;
    if (forceToDisk && !open[i]->Flush()) return JournalRecovery::kFailed;
  }
  if (!CutAndRemove(fs, path, *journal, forceToDisk)) return JournalRecovery::kFailed;
  for (std::unique_ptr<File>& f : open) (void)f->Close();  // forced already
  return JournalRecovery::kRestored;
}

}  // namespace vnk
