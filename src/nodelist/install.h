// Putting a compiled nodelist in the place of the old one: NODEX.DAT,
// NODEX.NDX and SYSOP.NDX, under the names the directory uses for them,
// all three or none.
//
// The new files are written whole under hidden names beside the old ones
// (".NODEX.DAT.vnk-new"), forced to the disk, and held locked until the
// install ends.  Then the install's record ".vnk-nodelist-install" is made
// whole (own_file.h), naming the three files with the identity and size of
// each new one and the identity of each old one; from that moment the
// install is as good as done.  Each old file is moved aside
// (".NODEX.DAT.vnk-old"), each new one renamed into its place, and when all
// three are in place the old copies go, and the record last.
//
// An install that is cut off (the process killed, the power gone) leaves
// its record, and the next lookup, opening of the editor or compile
// (RecoverNodelistInstall) finishes it when all three new files are there,
// hidden or in place, each the file the record names, of its size, and
// both indexes pass the structure checker; otherwise it undoes it: every
// old file the record names goes back, and the new files it names go.  So
// whenever it is cut off, the next look sees the old nodelist or the new
// one.  Only files the record names (by device and inode) are renamed or
// removed.  While an installer is at work it holds the new files locked:
// a recovery that finds them locked leaves the install to it (kBusy).
//
// Layout of the record (all integers little-endian):
//
//   OFFSET  WIDTH FIELD
//        0      8 magic "VNKINST1"
//        8      4 length H of the record
//       12      4 reserved, 0
//       16          three file descriptions, NODEX.DAT, NODEX.NDX, SYSOP.NDX:
//                     +0   8 device of the new file
//                     +8   8 inode of the new file
//                    +16   8 size of the new file
//                    +24   8 device of the old file (0 with inode 0: none)
//                    +32   8 inode of the old file
//                    +40   2 N, length of the name
//                    +42   N the name in the directory, as on disk
//      H-8      8 check: FNV-1a (64 bits) of bytes 0 .. H-9
#ifndef VNK_NODELIST_INSTALL_H_
#define VNK_NODELIST_INSTALL_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace vnk {

inline constexpr const char* NODELIST_INSTALL_RECORD = ".vnk-nodelist-install";

// Record layout.
inline constexpr size_t INSTALL_MAGIC = 0;
inline constexpr size_t INSTALL_LENGTH = 8;
inline constexpr size_t INSTALL_FILES = 16;
inline constexpr size_t INSTALL_NEW_DEVICE = 0;
inline constexpr size_t INSTALL_NEW_INODE = 8;
inline constexpr size_t INSTALL_NEW_SIZE = 16;
inline constexpr size_t INSTALL_OLD_DEVICE = 24;
inline constexpr size_t INSTALL_OLD_INODE = 32;
inline constexpr size_t INSTALL_NAME_LENGTH = 40;
inline constexpr size_t INSTALL_NAME = 42;
inline constexpr size_t INSTALL_CHECK_BYTES = 8;

// The three files, in the record's order.
enum InstallFile : int {
  INSTALL_DAT = 0,
  INSTALL_ADDRESS_INDEX = 1,
  INSTALL_SYSOP_INDEX = 2,
  INSTALL_FILE_COUNT = 3,
};

enum class InstallStatus {
  kDone,         // installed; for a recovery: nothing (left) to do
  kBusy,         // another install is at work in the directory
  kForeign,      // what stands under the record's name is no record of ours (`file`)
  kCannotWrite,  // a new file or the record could not be written (`file`): the old files stay
  kCannotMove,   // an old file could not be moved aside (`file`): undone, the old files stay
  kCannotRename, // a new file could not be renamed into its place (`file`, `to`): undone
  kCannotUndo,   // cut off or failed, and neither finished nor undone (`file`): the
                 // record stays, and the next look tries again
};

struct InstallResult {
  InstallStatus status = InstallStatus::kDone;
  std::string file;  // the file it is about
  std::string to;    // kCannotRename: where it was to go
  bool done() const { return status == InstallStatus::kDone; }
};

// One install.  Begin it, write the three new files through File(), and
// Commit; an install that is not committed removes its new files when it
// ends and leaves the old nodelist as it was.
class NodelistInstall {
 public:
  NodelistInstall(FileSystem& fs, std::string dir);
  ~NodelistInstall();
  NodelistInstall(const NodelistInstall&) = delete;
  NodelistInstall& operator=(const NodelistInstall&) = delete;

  // Finishes or undoes an install that was cut off, finds the names the
  // directory uses (NODEX.DAT, NODEX.NDX, SYSOP.NDX when new) and creates
  // the three new files, empty and locked.
  [[nodiscard]] InstallResult Begin();
  // The new file `which` (InstallFile) to write, from its start.
  // REQUIRES: Begin succeeded.
  File& NewFile(int which) { return *fresh_[which]; }
  // Its hidden name, for what is said of a failed write.
  std::string NewFilePath(int which) const;
  // Forces the new files to the disk, writes the record and puts the new
  // files in place.  On a failure the old files are in place again (or, when
  // even that failed, kCannotUndo: the next look puts them back).
  [[nodiscard]] InstallResult Commit();

 private:
  void RemoveNewFiles();

  FileSystem& fs_;
  std::string dir_;
  std::string names_[INSTALL_FILE_COUNT];
  std::unique_ptr<File> fresh_[INSTALL_FILE_COUNT];
  bool committed_ = false;
};

// Finishes or undoes an install that was cut off in `dir` (see above);
// kDone also when there was none.
[[nodiscard]] InstallResult RecoverNodelistInstall(FileSystem& fs, const std::string& dir);

// Whether anything stands under the record's name in `dir` (a link too).
bool NodelistInstallPending(FileSystem& fs, const std::string& dir);

}  // namespace vnk

#endif  // VNK_NODELIST_INSTALL_H_
