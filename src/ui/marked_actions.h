// The pop-up's actions on every marked row at once: flavor changes,
// re-address, erase and un-orphan (operations/batch.h does the work, node by
// node, each node under its own busy flag).
//
// Each asks first, with no flag held:
//   - when no marked row can take the action, the refusal of the first, as
//     for one row (4015, 4020, 4032...), and nothing more;
//   - what the action needs once for all: the new address (DialogNetAddr;
//     4021 first when a bundle is among them), the flavor of un-orphaned
//     files (DialogFlavor);
//   - 4280 "<action> the <n> marked rows: <first names>?" (Yes goes on; not
//     asked under OPT_NO_CONFIRM);
//   - for a flavor change whose renames would meet files that exist (or
//     each other: two packets of one node made crash), 4281 once: Yes joins
//     them all by the flavor change's checked merge, No leaves those rows as
//     they are, Cancel does nothing.
// A re-address onto files that exist cannot be foreseen the same way (the
// new node's files, or another marked row's new file): those rows are left
// at first, and once the others are done, with no flag held, 4285 asks once
// whether to join them (Yes re-addresses them again, node by node, merging
// each into the file of its new name; No leaves them as they are).
// Then the action runs and one box, 4282 under the title "Marked Rows",
// tells what came of it: how many were done, the nodes skipped as busy,
// each row that failed with the reason (the file and the system's reason),
// each row left as it was with why.  A line marked with its list goes as
// its list goes (with it; or, when the list was not done, "with its list
// <name>" is its reason).  The rows done lose their mark; the
// others keep it, so that the action can be given again.  The outbound is
// then read again once.
#ifndef VNK_UI_MARKED_ACTIONS_H_
#define VNK_UI_MARKED_ACTIONS_H_

#include <cstdint>
#include <span>

#include "operations/batch.h"
#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

// `entries` are the marked rows' entries of program.outboundList, in the
// order shown.
Reaction ChangeMarkedFlavor(Program& program, std::span<OutboundEntry* const> entries,
                            uint32_t flavor);
Reaction ReAddressMarked(Program& program, std::span<OutboundEntry* const> entries);
Reaction EraseMarked(Program& program, std::span<OutboundEntry* const> entries);
Reaction UnOrphanMarked(Program& program, std::span<OutboundEntry* const> entries);

// The text of the box that tells what came of an action on `entries`
// (`action` its pop-up text).
std::string MarkedSummaryText(const char* action, std::span<OutboundEntry* const> entries,
                              const BatchOutcome& outcome);

}  // namespace vnk

#endif  // VNK_UI_MARKED_ACTIONS_H_
