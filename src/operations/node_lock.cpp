#include "operations/node_lock.h"

#include "operations/operation_context.h"
#include "outbound/busy_flag.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"

namespace vnk {

NodeLock::NodeLock(const OperationContext& context) : fs_(context.fs), outer_(context.held) {}

const BusyFlag* NodeLock::CallersFlag(const std::string& path) const {
  if (outer_ == nullptr) return nullptr;
  for (const BusyFlag* flag : outer_->Held())
    if (EqualsNoCase(flag->path(), path)) return flag;
  return nullptr;
}

bool NodeLock::HoldsFlag(const std::string& path) const {
  for (const BusyFlag* flag : Held())
    if (EqualsNoCase(flag->path(), path)) return true;
  return false;
}

std::vector<const BusyFlag*> NodeLock::Held() const {
  std::vector<const BusyFlag*> held;
  for (const BusyFlag* flag : {firstBorrowed_ != nullptr ? firstBorrowed_ : &first_,
                               secondBorrowed_ != nullptr ? secondBorrowed_ : &second_})
    if (flag->held()) held.push_back(flag);
  return held;
}

bool NodeLock::TakeOne(const std::string& dir, const NetAddress& address, BusyFlag* flag,
                       const BusyFlag** borrowed, LockRefusal* refused) {
  const uint16_t high = address.point != 0 ? 0 : address.net;
  const uint16_t low = address.point != 0 ? address.point : address.node;
  if (const BusyFlag* callers = CallersFlag(JoinPath(dir, BusyFlagName(high, low)))) {
    *borrowed = callers;
    return true;
  }
  const FsStatus st = flag->Take(fs_, dir, high, low);
  if (st) return true;
  refused->node = address;
  refused->failure = Failure(FileOp::kTakeFlag, JoinPath(dir, BusyFlagName(high, low)), st);
  return false;
}

bool NodeLock::Take(const std::string& dir, const NetAddress& address, LockRefusal* refused) {
  return TakeOne(dir, address, &first_, &firstBorrowed_, refused);
}

bool NodeLock::TakeBoth(const std::string& dirA, const NetAddress& a, const std::string& dirB,
                        const NetAddress& b, LockRefusal* refused) {
  if (!TakeOne(dirA, a, &first_, &firstBorrowed_, refused)) return false;
  if (dirA == dirB && SameNetNode(a, b)) return true;
  if (TakeOne(dirB, b, &second_, &secondBorrowed_, refused)) return true;
  (void)Release();
  return false;
}

bool NodeLock::Release(FileFailure* left) {
  firstBorrowed_ = nullptr;
  secondBorrowed_ = nullptr;
  bool all = true;
  for (BusyFlag* flag : {&second_, &first_}) {
    if (!flag->held()) continue;
    const std::string path = flag->path();
    const FsStatus st = flag->Release();
    if (st) continue;
    if (all && left != nullptr) *left = Failure(FileOp::kReleaseFlag, path, st);
    all = false;
  }
  return all;
}

void TellRefused(Outcome* outcome, const LockRefusal& refused, int title,
                 const std::string& titleNode) {
  Notice& n = outcome->Tell(refused.busy() ? MSG_NODE_BUSY : MSG_BUSY_FLAG_FAILED, title);
  n.titleNode = titleNode;
  if (!refused.busy()) n.failure = refused.failure;
}

void ReleaseTelling(NodeLock* lock, Outcome* outcome, int title, const std::string& titleNode) {
  FileFailure left;
  if (lock->Release(&left)) return;
  Notice& n = outcome->Tell(MSG_BUSY_FLAG_LEFT, title);
  n.titleNode = titleNode;
  n.failure = left;
}

}  // namespace vnk
