// The busy flag of a node: the lock that every program changing a node's
// outbound files takes first, so that the mailer and Vornak never work on
// the same node at once.
//
// A node's flag is the file "<net><node>.bsy" (eight lower-case hex digits,
// "%04x%04x.bsy", as the mailer itself creates it) in the directory where
// the node's files lie; for a point it is "0000<point>.bsy" in the point's
// ".pnt" directory.  A node is busy while that flag, or its call lock
// ".csy", exists in any letter case.  The flag is created exclusively
// (O_EXCL), so of two programs taking it at once exactly one succeeds.
//
// Contract: only the holder of a node's flag may change that node's files
// (create, append to, rewrite, rename or delete its attach lists, packets,
// requests and other objects).  An action that touches two nodes (a
// re-address) holds both flags.  A busy node is reported, never waited
// for, so taking several flags in any order cannot deadlock.
//
//   BusyFlag flag;
//   if (FsStatus st = flag.Take(fs, dir, net, node); !st)
//     return st;  // kBusy: the mailer has the node; kIoError: could not tell
//   ... change the node's files ...
//   // the flag is deleted when `flag` goes out of scope, on every path
//
// The flag holds our process id and a line end.  It is deleted only by the
// guard that created it, and only while it still holds our id: a flag that
// another program put in its place after removing ours as stale stays.
#ifndef VNK_OUTBOUND_BUSY_FLAG_H_
#define VNK_OUTBOUND_BUSY_FLAG_H_

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace vnk {

// "%04x%04x.bsy" of the two halves.
std::string BusyFlagName(uint16_t high, uint16_t low);

class BusyFlag {
 public:
  BusyFlag() = default;  // holds no flag
  ~BusyFlag() { static_cast<void>(Release()); }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  BusyFlag(BusyFlag&& other) noexcept;
  BusyFlag& operator=(BusyFlag&& other) noexcept;

  // Takes the flag "%04x%04x.bsy" of `high`/`low` (net/node, or 0/point in
  // a point directory) in directory `dir`.  ok: the flag is ours until
  // Release or destruction.  kBusy: a .bsy or .csy of the node exists in
  // some letter case, or another program created the flag first; nothing
  // was changed.  kIoError (with the system's error): the directory could
  // not be read or the flag not written; nothing is left behind.
  // REQUIRES: this guard holds no flag.  `fs` outlives the guard.
  [[nodiscard]] FsStatus Take(FileSystem& fs, const std::string& dir, uint16_t high,
                              uint16_t low);

  // Deletes the flag when this guard holds it; afterwards it holds none.
  // A failure to delete is reported (the node then stays busy for the
  // mailer, and the operator must know).  ok when nothing is held.
  [[nodiscard]] FsStatus Release();

  bool held() const { return fs_ != nullptr; }
  // The flag's path while held, else empty.
  const std::string& path() const { return path_; }
  // What we wrote into it while held.
  const std::string& contents() const { return contents_; }

 private:
  FileSystem* fs_ = nullptr;  // non-null while the flag is ours
  std::string path_;
  std::string contents_;  // what we wrote into it
};

}  // namespace vnk

#endif  // VNK_OUTBOUND_BUSY_FLAG_H_
