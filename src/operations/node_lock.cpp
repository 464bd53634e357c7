#include "operations/node_lock.h"

#include <cstdio>

#include "core/questions.h"
#include "operations/entry_files.h"
#include "operations/operation_context.h"
#include "outbound/busy_flag.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The halves a flag of `address` is named by: net and node, or 0 and the
// point in its point directory.
uint16_t High(const NetAddress& address) { return address.point != 0 ? 0 : address.net; }
uint16_t Low(const NetAddress& address) { return address.point != 0 ? address.point : address.node; }

}  // namespace

bool LockRefusal::stale() const {
  if (!busy() || flags.empty()) return false;
  for (const NodeFlag& flag : flags)
    if (flag.link || !flag.verdict.stale()) return false;
  return true;
}

std::string StaleFlagLines(const std::vector<NodeFlag>& flags) {
  std::string lines;
  for (const NodeFlag& flag : flags) {
    char line[1024];
    snprintf(line, sizeof line, StringResource(IDS_STALE_FLAG_LINE), flag.path.c_str(),
             StaleFlagNote(flag.verdict).c_str());
    if (!lines.empty()) lines += '\n';
    lines += line;
  }
  return lines;
}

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
  *refused = LockRefusal{};
  const std::string path = JoinPath(dir, BusyFlagName(High(address), Low(address)));
  if (const BusyFlag* callers = CallersFlag(path)) {
    *borrowed = callers;
    return true;
  }
  refused->node = address;
  // A point directory that is a link leads out of the outbound: no flag is
  // made in it, nor anything else.
  if (address.point != 0 && IsLinkNow(fs_, dir)) {
    refused->failure = Failure(FileOp::kTakeFlag, dir, FsStatus(FsCode::kLink));
    return false;
  }
  const FsStatus st = flag->Take(fs_, dir, High(address), Low(address));
  if (st) return true;
  refused->failure = Failure(FileOp::kTakeFlag, path, st);
  return false;
}

bool NodeLock::Offer(const std::string& dir, const NetAddress& address, LockRefusal* refused) {
  if (context_ == nullptr || !refused->busy() || offered_) return false;
  offered_ = true;
  if (!FindNodeFlags(fs_, dir, High(address), Low(address), int64_t(context_->clock.Now()),
                     context_->flags, &refused->flags))
    return false;
  // Under a caller's lock a flag is held: the refusal names the stale
  // flags, and nobody is asked.
  if (!refused->stale() || context_->questions == nullptr || outer_ != nullptr) return false;
  if (!context_->questions->AskAbout(Question::kRemoveStaleFlag, StaleFlagLines(refused->flags))) {
    refused->declined = true;
    return false;
  }
  for (const NodeFlag& flag : refused->flags) {
    const FsStatus st = RemoveStaleFlag(fs_, flag);
    if (st || st.code() == FsCode::kNotFound) continue;
    // kBusy: the mailer has put a flag of its own there, or touched it:
    // the node is busy after all.
    if (st.code() != FsCode::kBusy) refused->failure = Failure(FileOp::kRemove, flag.path, st);
    refused->flags.clear();
    return false;
  }
  return true;
}

bool NodeLock::Take(const std::string& dir, const NetAddress& address, LockRefusal* refused) {
  offered_ = false;
  for (;;) {
    if (TakeOne(dir, address, &first_, &firstBorrowed_, refused)) return true;
    if (!Offer(dir, address, refused)) return false;
  }
}

bool NodeLock::TakeBoth(const std::string& dirA, const NetAddress& a, const std::string& dirB,
                        const NetAddress& b, LockRefusal* refused) {
  offered_ = false;
  for (;;) {
    if (!TakeOne(dirA, a, &first_, &firstBorrowed_, refused)) {
      if (Offer(dirA, a, refused)) continue;
      return false;
    }
    if (dirA == dirB && SameNetNode(a, b)) return true;
    if (TakeOne(dirB, b, &second_, &secondBorrowed_, refused)) return true;
    // Nothing is held while the operator is asked.
    (void)Release();
    if (!Offer(dirB, b, refused)) return false;
  }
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
  if (refused.declined) return;
  int message = MSG_BUSY_FLAG_FAILED;
  if (refused.failure.op == FileOp::kRemove) {
    message = MSG_STALE_FLAG_NOT_REMOVED;
  } else if (refused.busy()) {
    message = MSG_NODE_BUSY;
  } else if (refused.failure.status.code() == FsCode::kLink) {
    message = MSG_LINK_REFUSED;
  }
  Notice& n = outcome->Tell(message, title);
  n.titleNode = titleNode;
  if (message != MSG_NODE_BUSY) n.failure = refused.failure;
  if (message == MSG_NODE_BUSY && refused.stale()) n.detail = StaleFlagLines(refused.flags);
}

void ReleaseTelling(NodeLock* lock, Outcome* outcome, int title, const std::string& titleNode) {
  FileFailure left;
  if (lock->Release(&left)) return;
  Notice& n = outcome->Tell(MSG_BUSY_FLAG_LEFT, title);
  n.titleNode = titleNode;
  n.failure = left;
}

}  // namespace vnk
