// Termination held off while a run may hold busy flags.  A command that
// changes the outbound takes busy flags and gives them back before its
// operation returns; a SIGTERM (from cron's kill, a shutdown, a script's
// timeout), SIGINT, SIGHUP or SIGQUIT that ended the process in between
// would leave a flag behind, and the mailer would take the node for busy
// until someone removed it.  While a TerminationHeld lives those signals
// wait (they are blocked, not lost: a second one is the same as one); when
// it goes, one that came meanwhile ends the process as it would have, with
// no flag held.  Never waits itself.
#ifndef VNK_PLATFORM_TERMINATION_H_
#define VNK_PLATFORM_TERMINATION_H_

#include <signal.h>

namespace vnk {

class TerminationHeld {
 public:
  TerminationHeld();
  // Lets a signal that came meanwhile end the process.
  ~TerminationHeld();
  TerminationHeld(const TerminationHeld&) = delete;
  TerminationHeld& operator=(const TerminationHeld&) = delete;

  // True when one of the signals came and waits.
  bool Pending() const;

 private:
  sigset_t before_;
};

}  // namespace vnk

#endif  // VNK_PLATFORM_TERMINATION_H_
