// The clean-up commands of Misc -> Cleanup (Alt+1..Alt+6): each removes one
// class of debris from the outbound shown, working through the outbound
// list of the last scan and erasing each qualifying entry (ui/erase.h).
//
//   2152 No Connects      no-connect counters: the files are deleted
//   2153 Trunc. ArcMail   ArcMail bundles of 0 bytes
//   2154 OTHER Files      entries of type Other, but a mailer's call lock
//                         (".csy"), which is the mailer's to remove
//   2155 Missing Files    attach-list lines whose file was missing at the
//                         scan: the line leaves its list (the list stays)
//                         when, under the node's flag, no file is there by
//                         its path nor behind a prefix a mailer writes
//                         ("#" "^" "~" "@" "-" "!"); a line kept so stays
//                         queued, and a rescan shows it
//   2156 Empty FiAt       attach lists with no line: the file is deleted
//                         when, read again under the node's flag, it
//                         still holds none (one that got lines since the
//                         scan stays, and a rescan shows them; one that
//                         cannot be read is reported with 4019 and stays)
//   2157                  (no class: asks, removes nothing)
//   2158 All of above     all five
//
// After 4017 "ARE YOU SURE?" (Yes under OPT_NO_CONFIRM) it makes passes
// over the list as long as the last pass tried an erase: one removal can
// make another candidate (the last missing line of a list goes, the next
// pass finds the list empty).  An entry that could not be erased is
// reported once (by the erase) and marked (`cleanupMark`, and its list's
// mark too), so no later pass tries it, nor its list's other lines; each
// entry is judged by itself.
//
// Beside a running mailer: each entry is erased under its node's busy flag.
// A busy node is reported once, with a title naming it; its entries are
// left alone and marked like a failed erase.  The rows are repainted; the
// outbound is read again only when an entry was kept as it is now.
#ifndef VNK_UI_CLEANUP_H_
#define VNK_UI_CLEANUP_H_

#include "program/reaction.h"

namespace vnk {

struct Program;

// Runs clean-up command `command` (IDM_CLEAN_NO_CONNECT..IDM_CLEAN_ALL).
Reaction RunCleanup(Program& program, int command);

}  // namespace vnk

#endif  // VNK_UI_CLEANUP_H_
