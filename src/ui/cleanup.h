// The clean-up commands of Misc -> Cleanup (Alt+1..Alt+6): after 4017 "ARE
// YOU SURE?" with what it will do (the file it deletes, or how many and
// the first names; the same for the lines it removes; Yes under
// OPT_NO_CONFIRM) Cleanup (operations/cleanup.h, which says what each
// class removes and how a busy node is told of) runs over the outbound
// list of the last scan, and what came of it is shown, ending with what
// it did.  When nothing qualifies there is no question: 4214 says so.
//
//   2152 No Connects      CLEAN_NO_CONNECT
//   2153 Trunc. ArcMail   CLEAN_TRUNC_ARCMAIL
//   2154 OTHER Files      CLEAN_OTHER
//   2155 Missing Files    CLEAN_MISSING
//   2156 Empty FiAt       CLEAN_EMPTY_FIAT
//   2157                  (no class: removes nothing, 4214)
//   2158 All of above     CLEAN_ALL
//   2165 Stale Flags      CLEAN_STALE_FLAGS (Alt+7)
//
// The clean-up of Other files also removes the hidden temporaries a killed
// rewrite left in the nodelist directory.
//
// The rows are repainted; the outbound is read again only when an entry
// was kept as it is now.
#ifndef VNK_UI_CLEANUP_H_
#define VNK_UI_CLEANUP_H_

#include "program/reaction.h"

namespace vnk {

struct Program;

// Runs the clean-up of `classes` (CLEAN_*, operations/cleanup.h).
Reaction RunCleanup(Program& program, unsigned classes);

}  // namespace vnk

#endif  // VNK_UI_CLEANUP_H_
