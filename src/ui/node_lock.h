// The busy flag of a node, held by an action for as long as it changes the
// node's files, with what the operator must be told.  Every action that
// renames, appends to, rewrites, deletes or creates a node's files holds
// its NodeLock (outbound/busy_flag.h has the flag itself and its contract).
//
//   NodeLock lock(program, title);          // title: the action's box title
//   if (!lock.Take(dir, address)) return;   // busy or failed: already said so
//   ... change the node's files in `dir` ...
//   // released when `lock` goes, on every path
//
// Take shows 4045 "Node is busy, try again later" (MB_ERROR) when the
// mailer or another program has the node (a .bsy or .csy in any letter
// case), 4046 when the flag could not be created; nothing was changed then.
// Releasing shows 4047 when the flag could not be removed, since the node
// then stays busy for the mailer.  Flags are taken in the directory where
// the node's files lie, by net and node; a point's ("0000<point>.bsy") in its
// point directory (outbound/point_dirs.h).
#ifndef VNK_UI_NODE_LOCK_H_
#define VNK_UI_NODE_LOCK_H_

#include <string>

#include "core/net_address.h"
#include "outbound/busy_flag.h"

namespace vnk {

struct Program;

class NodeLock {
 public:
  // `title`: the title of the boxes shown (null: the default title); a
  // static text (string resources are).
  NodeLock(Program& program, const char* title) : program_(program), title_(title) {}
  ~NodeLock() { Release(); }
  NodeLock(const NodeLock&) = delete;
  NodeLock& operator=(const NodeLock&) = delete;

  // Takes the flag of `address` in `dir`, the directory of its files: by
  // net and node, or for a point by its point ("0000<point>.bsy" in its
  // point directory).  True when held.
  // REQUIRES: no flag is held by this lock.
  [[nodiscard]] bool Take(const std::string& dir, const NetAddress& address);
  // Takes the flags of both nodes (one when they are the same net/node),
  // or neither.  REQUIRES: no flag is held by this lock.
  [[nodiscard]] bool TakeBoth(const std::string& dir, const NetAddress& a, const NetAddress& b);
  // The same for two addresses whose files lie in two directories (a
  // re-address into or out of a point directory).
  [[nodiscard]] bool TakeBoth(const std::string& dirA, const NetAddress& a,
                              const std::string& dirB, const NetAddress& b);
  // Releases every flag held; reports one that could not be removed.
  void Release();

 private:
  bool TakeOne(const std::string& dir, const NetAddress& address, BusyFlag* flag);

  Program& program_;
  const char* title_;
  BusyFlag first_;
  BusyFlag second_;
};

// True when the two addresses name the same net/node and point (and so,
// in one directory, the same flag).
inline bool SameNetNode(const NetAddress& a, const NetAddress& b) {
  return a.net == b.net && a.node == b.node && a.point == b.point;
}

}  // namespace vnk

#endif  // VNK_UI_NODE_LOCK_H_
