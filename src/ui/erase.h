// The pop-up's "Erase" (2138): after 4017 "ARE YOU SURE?" with what it
// will do ("This deletes 00FA0008.clo; the files it names stay.", "This
// removes the line ... from ...; the file it names stays."; Yes under
// OPT_NO_CONFIRM) the entry's object, or its line of a list, is erased
// (EraseEntries, operations/erase.h, which says what is erased and how) and
// what came of it is shown (ui/outcome_shown.h).  Done, the entry and its
// lines' entries leave the list and the view: a repaint.
#ifndef VNK_UI_ERASE_H_
#define VNK_UI_ERASE_H_

#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

// Erases `entry` of program.outboundList.  After an erase the entry has
// been freed: do not touch it again.
Reaction EraseEntry(Program& program, OutboundEntry* entry);

}  // namespace vnk

#endif  // VNK_UI_ERASE_H_
