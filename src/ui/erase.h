// Erasing one outbound object, or one line of an attach list or file
// request: the pop-up's "Erase", the primitive the merge uses to remove
// the object it joined, and the clean-up commands' way of removing what
// they find.
//
//   - A line (TYPE_ATTACHED_FILE, TYPE_REQUESTED_FILE) is erased by
//     rewriting its list without it, atomically (FileSystem::
//     ReplaceContents): every other byte of the list stays as it is, line
//     ends and all (outbound/list_text.h).  The line is found where the
//     scan saw it; when the list has changed since, at the first line with
//     the same text; when no line has that text any more, 4055 is shown
//     and a rescan at the node follows.  The file the line names is not
//     touched; a list whose only line goes stays as an empty file.
//   - Any other object is erased by deleting its file; the entries of its
//     lines leave the list with it (the files they name stay).
//   - Done, the entry (and its lines' entries) leave the list and the
//     view: the reaction is a repaint.
//
// Messages, title "Erase File Error": 4019 "Unable to open file" (MB_OK, no
// icon: the list could not be read), 4056 (the list could not be
// rewritten; it is unchanged), 4018 "Error erasing file" (MB_ERROR), 4055;
// and the busy flag's (ui/node_lock.h).  Nothing has changed after
// any of them.
//
// The busy flag: the node's flag is held while its files change.  A busy
// flag's own entry, and files that belong to no node (Other, bad-zone
// files, ticks no list names), are erased without one: the operator asked
// for exactly that file.
#ifndef VNK_UI_ERASE_H_
#define VNK_UI_ERASE_H_

#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

enum class EraseStatus {
  kErased,    // gone from disk (or from its list) and from the outbound list
  kDeclined,  // the operator answered No to 4017: nothing changed
  kFailed,    // shown to the operator; nothing changed, the entry stays
};

struct EraseResult {
  EraseStatus status = EraseStatus::kFailed;
  Reaction reaction;  // what must follow (a repaint, or a rescan at the node)
};

// Erases `entry` of program.outboundList, in the outbound shown, holding
// the node's busy flag for the change.  With `confirm` it asks 4017 "ARE
// YOU SURE?" first (answered Yes by OPT_NO_CONFIRM).  After kErased the
// entry has been freed: do not touch it again.
[[nodiscard]] EraseResult EraseEntry(Program& program, OutboundEntry* entry, bool confirm);

// The same without the question and without taking the flag.
// REQUIRES: the caller holds the node's busy flag (or the entry needs none).
[[nodiscard]] EraseResult EraseEntryHeld(Program& program, OutboundEntry* entry);

// True when changing the entry's file takes its node's busy flag: every
// entry but a busy flag or call lock itself and the files that belong to no
// node.
bool EraseTakesNodeFlag(const OutboundEntry& entry);

}  // namespace vnk

#endif  // VNK_UI_ERASE_H_
