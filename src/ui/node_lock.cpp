/*
 * Takes busy flags one at a time through TakeOne, which also shows the box for a refusal, so
 * callers need only test the result. first_ is filled before second_, and a pair that cannot be
 * completed is given back.
 */
#include "ui/node_lock.h"

#include "program/messages.h"
#include "program/program.h"
#include "resources/vnk_rc.h"

namespace vnk {

bool NodeLock::TakeOne(const std::string& dir, const NetAddress& address, BusyFlag* flag) {
  // A point's flag is asked for as net 0 with the point as node: 2:5020/1.7 gives 0 and 7, not
  // 5020 and 1.
  FsStatus st = address.point != 0 ? flag->Take(program_.fs, dir, 0, address.point)
                                   : flag->Take(program_.fs, dir, address.net, address.node);
  if (st) return true;
  ShowMessage(program_, HWND_DESKTOP, title_,
              st.code() == FsCode::kBusy ? MSG_NODE_BUSY : MSG_BUSY_FLAG_FAILED, MB_OK | MB_ERROR);
  return false;
}

bool NodeLock::Take(const std::string& dir, const NetAddress& address) {
  return TakeOne(dir, address, &first_);
}

bool NodeLock::TakeBoth(const std::string& dir, const NetAddress& a, const NetAddress& b) {
  return TakeBoth(dir, a, dir, b);
}

bool NodeLock::TakeBoth(const std::string& dirA, const NetAddress& a, const std::string& dirB,
                        const NetAddress& b) {
  if (!TakeOne(dirA, a, &first_)) return false;
  // The flag in first_ then covers both addresses; the zone is not compared.
  if (dirA == dirB && SameNetNode(a, b)) return true;
  if (TakeOne(dirB, b, &second_)) return true;
  Release();
  return false;
}

void NodeLock::Release() {
  // Failures are gathered, so two flags left behind still give one box.
  bool left = false;
  for (BusyFlag* flag : {&second_, &first_}) {
    if (!flag->held()) continue;
    if (!flag->Release()) left = true;
  }
  if (left) ShowMessage(program_, HWND_DESKTOP, title_, MSG_BUSY_FLAG_LEFT, MB_OK | MB_ERROR);
}

}  // namespace vnk
