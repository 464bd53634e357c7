// The busy flag of a node: the lock that every program changing a node's
// outbound files takes first, so that the mailer and Vornak never work on
// the same node at once.
//
// A node's flag is the file "<net><node>.bsy" (eight lower-case hex digits,
// "%04x%04x.bsy", as the mailer itself creates it) in the directory where
// the node's files lie; for a point it is "0000<point>.bsy" in the point's
// ".pnt" directory.  A node is busy while that flag, or its call lock
// ".csy", exists in any letter case.  Of two programs taking the flag at
// once exactly one succeeds: ours is put in place by a rename that never
// replaces (as atomic as the mailer's O_EXCL create), and after it every
// flag of the node is looked for again, in any case: when another program
// made one in another letter case meanwhile, ours is given back and the
// node is busy.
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
// The flag holds our process id and a line end, whole from the moment it
// exists (written under a hidden name first), as binkd's flags do: its
// ".bsy" and its call lock ".csy" each hold "<pid>\n".  It is deleted only by the guard that
// created it, and only while it still holds our id: a flag that another
// program put in its place after removing ours as stale stays.
//
// Stale flags.  A flag whose program was killed stays for ever, and the
// node stays busy for the mailer and for us.  A flag is stale when it
// names a process (its contents a decimal id, as ours and binkd's) that no
// longer runs, or when it was last written longer ago than a limit of the
// settings (binkd touches the flags it holds; 0: never by age).  A flag
// that holds our own id and was written since this run began is ours and
// never stale.  Nothing else is: a flag that cannot be read is judged by
// its age alone, and one that is a link or no regular file never.
// JudgeFlag judges, FindNodeFlags finds and judges every flag of a node,
// RemoveStaleFlag removes one while it is still the file judged.
#ifndef VNK_OUTBOUND_BUSY_FLAG_H_
#define VNK_OUTBOUND_BUSY_FLAG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_record.h"
#include "platform/file_system.h"

namespace vnk {

// "%04x%04x.bsy" of the two halves.
std::string BusyFlagName(uint16_t high, uint16_t low);

// What makes a flag stale.
struct StaleFlagRules {
  // A flag last written longer ago than this is stale; 0: never by age
  // (the settings keep the operator's, core/config_record.h).
  int64_t limitSeconds = int64_t(DEFAULT_STALE_FLAG_MINUTES) * 60;
  // This run: its process id and when it began (seconds since 1970).  A
  // flag holding this id, written since then, is ours and never stale.
  int64_t ownProcess = 0;
  int64_t runStart = 0;
};

// What a flag says of itself, as judged.
struct FlagVerdict {
  int64_t process = 0;     // the process id it holds; 0: none
  int64_t ageSeconds = 0;  // since its last write
  bool processGone = false;  // the process it names does not run
  bool old = false;          // older than the limit
  bool ours = false;         // this run's
  bool stale() const { return processGone || old; }
};

// The process id `contents` hold: decimal digits, blanks and line ends
// around them allowed, nothing else; 0 otherwise.
int64_t FlagProcess(std::string_view contents);

// Judges a flag holding `contents`, last written at `lastWriteSeconds`,
// at `now` (seconds since 1970).  `readable` false: its contents could not
// be read, and only its age counts.
FlagVerdict JudgeFlag(std::string_view contents, bool readable, int64_t lastWriteSeconds,
                      int64_t now, const StaleFlagRules& rules);

// One flag of a node (.bsy or .csy in any letter case) as found and
// judged.
struct NodeFlag {
  std::string path;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t lastWriteSeconds = 0;
  bool link = false;  // a symbolic link: never stale, never removed
  FlagVerdict verdict;
};

// Every flag of `high`/`low` in `dir`, judged at `now`.  Fails when the
// directory cannot be read.
FsStatus FindNodeFlags(FileSystem& fs, const std::string& dir, uint16_t high, uint16_t low,
                       int64_t now, const StaleFlagRules& rules, std::vector<NodeFlag>* flags);

// Judges the flag at `path` again, now (a scan's judgement may be old).
// False when it cannot be looked at (gone: kNotFound in *status).
bool JudgeFlagAt(FileSystem& fs, const std::string& path, int64_t now,
                 const StaleFlagRules& rules, NodeFlag* flag, FsStatus* status = nullptr);

// What makes a flag stale, as the operator reads it: "stale: process 1234
// gone, 3 h", or "stale: 2 d" for one that is only old (the age in
// minutes under an hour, in hours under two days, else in days).
std::string StaleFlagNote(int64_t process, bool processGone, int64_t ageMinutes);
std::string StaleFlagNote(const FlagVerdict& verdict);

// Removes `flag`, judged stale, while it is still the file judged
// (FileSystem::RemoveIfSame): kBusy when the mailer has put a flag of its
// own there or touched it since, which stays.
FsStatus RemoveStaleFlag(FileSystem& fs, const NodeFlag& flag);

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
  // some letter case, before ours or made beside it meanwhile; nothing is
  // left of ours.  kIoError (with the system's error): the directory
  // could not be read or the flag not written; nothing is left behind.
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
