/*
 * Blocks four signals for the calling thread while the object lives, then restores the saved mask,
 * which delivers any still pending.
 */
#include "platform/termination.h"

#include <initializer_list>

namespace vnk {

namespace {

sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&set, s);
  return set;
}

}  // namespace

TerminationHeld::TerminationHeld() {
  const sigset_t held = HeldSignals();
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

// Restoring the saved mask, not unblocking, keeps the signals held when an outer object already
// blocked them.
TerminationHeld::~TerminationHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

bool TerminationHeld::Pending() const {
  sigset_t pending;
  sigpending(&pending);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
    if (sigismember(&pending, s) == 1) return true;
  return false;
}

}  // namespace vnk
