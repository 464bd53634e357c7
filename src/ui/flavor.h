// The pop-up's actions on one entry, and the flavor change with its merge.
//
// RunEntryCommand dispatches the eight items of the "Actions" pop-up:
// 2131 Re-Address (ui/readdress.h), 2132 Crash, 2133 Direct, 2134 Hold,
// 2135 Leave, 2136 Normal (ChangeFlavor), 2138 Erase with its question
// (ui/erase.h), 2139 Un-orphan (ui/unorphan.h).
//
// ChangeFlavor gives an attach list or a netmail packet another flavor by
// renaming its file to the extension of that flavor (".flo" ".clo" ".dlo"
// ".hlo" ".nfo", ".out" ".cut" ".dut" ".hut" ".not"), keeping the name's
// part before its first "."; the entry shows its new name and type in
// place (a repaint).  When a file of the new name exists (in any letter
// case) and is listed, the operator may merge the entry into it (4038); the
// merged entry is then erased and the outbound rescanned at the node.  The
// node's busy flag is held for the rename and again for the merge, not
// while the operator answers.
//
// Messages, title "Flavor Change Error": 4015 "The file is not a bundle or
// file list", 4037 "Selected entry is same flavor", 4016 "Unable to rename
// bundle or file list" (MB_ERROR), 4038 "New type exists, merge into it?"
// (MB_YESNO | MB_ICONQUESTION), and the busy flag's.
//
// The merges (title "Merge File Error", MB_ERROR, unless said otherwise)
// read both files whole, by their size on disk now (not the one the scan
// saw), and write the target once, atomically: a failure anywhere leaves
// both files as they were.
//   - MergePackets: the target's header and messages, then the source's
//     messages and closing zero word (the source's header dropped).  A
//     source of 60 bytes or less holds no message and changes nothing.  A
//     target or source whose last two bytes are not the closing zero word
//     (a damaged or growing packet) is not merged: 4049, 4050.
//   - MergeAttachLists: the target's lines, then the source's, byte for
//     byte and in order (duplicates kept); when the target's last line has
//     no line end, one is put behind it so that two lines never run into
//     one (outbound/list_text.h).
//   Failures: 4040 "Can't open merge output file", 4041 "Can't open merge
//   input file", 4051, 4052 (a read failed), 4053 (the target could not be
//   written); 4039 "Merge Mismatch, notify author" ("VNK Internal Error")
//   when the types differ.  The source is erased only after the target
//   holds all of it; when that erase fails (4018, from the erase), the
//   target is put back as it was (4054 if even that fails).
#ifndef VNK_UI_FLAVOR_H_
#define VNK_UI_FLAVOR_H_

#include <optional>
#include <string>

#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

// Pop-up commands 2131..2136, 2138 and 2139 on `entry` of
// program.outboundList (the row the pop-up was opened on).  Other ids do
// nothing.
Reaction RunEntryCommand(Program& program, int command, OutboundEntry* entry);

// Commands 2132..2136 (Crash, Direct, Hold, Leave, Normal).
Reaction ChangeFlavor(Program& program, int command, OutboundEntry* entry);

// Merges `source` (the selected entry) into `target` (the entry that bears
// the name the source would get) and erases the source.
// REQUIRES: the caller holds the node's busy flag (one node: the two names
// differ only in their extension).
Reaction MergeEntries(Program& program, OutboundEntry* target, OutboundEntry* source);

// The file work of a merge.  True when the target holds what it must; then
// *targetBefore holds the target's old bytes when it was changed (for
// putting it back), and is empty when nothing had to be written.  False
// after the failure has been shown; both files are as they were.
// REQUIRES: the caller holds the node's busy flag.
[[nodiscard]] bool MergePackets(Program& program, const OutboundEntry& target,
                                const OutboundEntry& source,
                                std::optional<std::string>* targetBefore);
[[nodiscard]] bool MergeAttachLists(Program& program, const OutboundEntry& target,
                                    const OutboundEntry& source,
                                    std::optional<std::string>* targetBefore);

}  // namespace vnk

#endif  // VNK_UI_FLAVOR_H_
