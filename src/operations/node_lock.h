// The busy flags an operation holds for as long as it changes a node's
// files.  Every operation that renames, appends to, rewrites, deletes or
// creates a node's files holds its NodeLock (outbound/busy_flag.h has the
// flag itself and its contract), and gives it back before it returns.
//
//   NodeLock lock(context);
//   LockRefusal refused;
//   if (!lock.Take(dir, address, &refused)) return ...;  // busy, or not created
//   ... change the node's files in `dir` ...
//   FileFailure left;
//   if (!lock.Release(&left)) ...;  // a flag could not be removed
//
// A refused flag is either busy (the mailer or another program has the
// node: a .bsy or .csy in any letter case) or could not be created; nothing
// was changed then.  A flag that could not be removed leaves the node busy
// for the mailer, and the operator must be told.  Flags are taken in the
// directory where the node's files lie, by net and node; a point's
// ("0000<point>.bsy") in its point directory (outbound/point_dirs.h),
// which must not be a symbolic link: nothing is written into one (kLink).
//
// Stale flags.  A lock made from an operation's context judges the flags
// of a busy node by the context's rules.  When every one of them is stale
// (a killed program's, or older than the limit) it asks the context's
// questions (Question::kRemoveStaleFlag, naming each flag and why) with no
// flag of its own held; on Yes it removes them, each while it is still the
// file judged, and takes the node's flag after all; on No nothing changes
// (LockRefusal::declined).  With no one to ask, the node is busy and the
// refusal says its flags are stale.  A flag that is not stale is never
// removed.
//
// Held around: a caller that runs several operations on one node (a batch
// over many marked entries) takes the node's flag once, in a NodeLock of
// its own made from its context (so that it, too, offers to remove stale
// flags, before it holds any), and runs them from a context naming that
// lock (OperationContext::held).  An operation's NodeLock made from that
// context takes a flag the caller holds as taken, without touching it, and
// leaves it to the caller: the node stays under one flag from the first
// change to the last, and the mailer never sees it half done.  Such a lock
// never asks about stale flags (a flag is held meanwhile): a node it finds
// with only stale flags (the new node of a re-address) is busy, and the
// refusal says its flags are stale.  The caller asks its questions before
// it takes the flag (FixedAnswers then answer those of the operations), so
// that no box waits while it is held.
#ifndef VNK_OPERATIONS_NODE_LOCK_H_
#define VNK_OPERATIONS_NODE_LOCK_H_

#include <string>
#include <vector>

#include "core/file_failure.h"
#include "core/net_address.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"
#include "outbound/busy_flag.h"

namespace vnk {

// Why a flag was not taken.
struct LockRefusal {
  NetAddress node;      // the node (or point) whose flag it is
  // kTakeFlag on the flag's path (kBusy when the node is busy, kLink on the
  // point directory that is a link), or kRemove of a stale flag that could
  // not be removed.
  FileFailure failure;
  // A busy node's flags as judged (a lock made from a context).
  std::vector<NodeFlag> flags;
  // Every flag was stale and the operator chose to keep them: nothing is
  // to be told.
  bool declined = false;
  bool busy() const { return failure.status.code() == FsCode::kBusy; }
  // Busy, and every flag that makes it so is stale.
  bool stale() const;
};

struct OperationContext;

class NodeLock {
 public:
  // A lock that takes flags and judges none: a busy node is busy.
  explicit NodeLock(FileSystem& fs) : fs_(fs) {}
  // A lock that judges the flags of a busy node by the context's rules and
  // offers to remove stale ones (above); a flag the context's `held` lock
  // holds counts as taken and is left to that lock.
  explicit NodeLock(const OperationContext& context)
      : fs_(context.fs), context_(&context), outer_(context.held) {}
  ~NodeLock() { (void)Release(); }
  NodeLock(const NodeLock&) = delete;
  NodeLock& operator=(const NodeLock&) = delete;

  // Takes the flag of `address` in `dir`, the directory of its files: by
  // net and node, or for a point by its point.  True when held; otherwise
  // *refused says why.  REQUIRES: no flag is held by this lock.
  [[nodiscard]] bool Take(const std::string& dir, const NetAddress& address,
                          LockRefusal* refused);
  // Takes the flags of both (one when they are the same net/node and
  // point in one directory), or neither.  REQUIRES: no flag is held.
  [[nodiscard]] bool TakeBoth(const std::string& dirA, const NetAddress& a,
                              const std::string& dirB, const NetAddress& b,
                              LockRefusal* refused);
  // Releases every flag held.  False when one could not be removed; then
  // *left (when given) names it.  A flag the caller's lock holds stays.
  bool Release(FileFailure* left = nullptr);
  // True when this lock (or the caller's lock it was made under) holds the
  // flag at `path`.
  bool HoldsFlag(const std::string& path) const;
  // The flags this lock counts as held, its own and the caller's it took
  // as taken, the first taken first.
  std::vector<const BusyFlag*> Held() const;

 private:
  bool TakeOne(const std::string& dir, const NetAddress& address, BusyFlag* flag,
               const BusyFlag** borrowed, LockRefusal* refused);
  // After a refusal, with no flag held: judges the node's flags and, when
  // they are all stale and the operator says so, removes them.  True to
  // try again.  Never asks under a caller's lock.
  bool Offer(const std::string& dir, const NetAddress& address, LockRefusal* refused);
  // The caller's flag at `path`, or null.
  const BusyFlag* CallersFlag(const std::string& path) const;

  FileSystem& fs_;
  const OperationContext* context_ = nullptr;
  const NodeLock* outer_ = nullptr;
  bool offered_ = false;  // once for each Take
  BusyFlag first_;
  BusyFlag second_;
  // Flags of the caller's lock taken as taken, in place of first_/second_.
  const BusyFlag* firstBorrowed_ = nullptr;
  const BusyFlag* secondBorrowed_ = nullptr;
};

// True when the two addresses name the same net/node and point (and so,
// in one directory, the same flag).
inline bool SameNetNode(const NetAddress& a, const NetAddress& b) {
  return a.net == b.net && a.node == b.node && a.point == b.point;
}

// The lines that name a node's stale flags, one for each: "<path>
// (stale: process 1234 gone, 3 h)".
std::string StaleFlagLines(const std::vector<NodeFlag>& flags);

// The notice of a refused flag: 4045 "Node is busy, try again later" for a
// busy node (its stale flags listed as its detail when there was no one to
// ask), MSG_LINK_REFUSED for a point directory that is a link,
// MSG_STALE_FLAG_NOT_REMOVED, or 4046 with the flag's failure otherwise;
// titled `title` (naming `titleNode` when given), error style.  None when
// the operator chose to keep stale flags.
void TellRefused(Outcome* outcome, const LockRefusal& refused, int title,
                 const std::string& titleNode = std::string());
// Releases the lock; a flag left behind adds 4047 with its failure.
void ReleaseTelling(NodeLock* lock, Outcome* outcome, int title,
                    const std::string& titleNode = std::string());

}  // namespace vnk

#endif  // VNK_OPERATIONS_NODE_LOCK_H_
