/*
 * Works out which directory holds an outbound entry or its busy flag, finds a file under the
 * letter case it has on disk, and reads it whole, with the result told as a ReadResult.
 */
#include "ui/entry_files.h"

#include <memory>

#include "outbound/outbound_entry.h"
#include "outbound/point_dirs.h"
#include "platform/file_system.h"
#include "program/program.h"

namespace vnk {

std::string EntryDir(Program& program, const OutboundEntry& entry) {
  return EntryDirectory(program.OutboundDir(), entry);
}

std::string FlagDir(Program& program, const NetAddress& address) {
  return AddressDirectory(program.fs, program.OutboundDir(), address);
}

std::string EntryFlagDir(Program& program, const OutboundEntry& entry) {
  const OutboundEntry& owner =
      IsListedEntry(entry) && entry.parent != nullptr ? *entry.parent : entry;
  // For a listed entry the list is the owner, so the list's pointDir decides; a point's entry that
  // lies outside a point directory still needs the look-up in FlagDir.
  if (entry.address.point != 0 && !owner.pointDir.empty()) return EntryDir(program, entry);
  return FlagDir(program, entry.address);
}

std::string OnDiskName(FileSystem& fs, const std::string& dir, std::string_view name) {
  std::string found;
  if (fs.FindNameNoCase(dir, name, &found)) return found;
  return std::string(name);
}

std::string OnDiskPath(FileSystem& fs, const std::string& dir, std::string_view name) {
  return JoinPath(dir, OnDiskName(fs, dir, name));
}

ReadResult ReadWholeFile(FileSystem& fs, const std::string& path, std::string* bytes,
                         size_t limit) {
  bytes->clear();
  FsStatus st;
  std::unique_ptr<File> f = fs.Open(path, OpenMode::kRead, Sharing::kDenyNone, &st);
  if (!f) return st.code() == FsCode::kNotFound ? ReadResult::kMissing : ReadResult::kOpenFailed;
  char buf[65536];
  for (;;) {
    size_t got = 0;
    if (!f->Read(buf, sizeof buf, &got)) {
      bytes->clear();
      return ReadResult::kReadFailed;
    }
    // The text never grows past the limit, so the subtraction cannot wrap: with a limit of 100000,
    // one full block leaves 34464, and a next read of 40000 is refused.
    if (got > limit - bytes->size()) {
      bytes->clear();
      bytes->shrink_to_fit();
      return ReadResult::kReadFailed;
    }
    bytes->append(buf, got);
    // A short read marks the end; a file of exactly 65536 bytes takes a second read, which gets 0.
    if (got < sizeof buf) return ReadResult::kRead;
  }
}

}  // namespace vnk
