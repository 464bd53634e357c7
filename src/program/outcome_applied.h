// An operation's outcome brought into the program: the entries of the
// outbound list the operation changed are changed alike (renamed,
// re-addressed, removed with their rows), and its follow-up becomes the
// reaction the main window carries out.
#ifndef VNK_PROGRAM_OUTCOME_APPLIED_H_
#define VNK_PROGRAM_OUTCOME_APPLIED_H_

#include <span>

#include "operations/operation_context.h"
#include "operations/outcome.h"
#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

// The operations' view of the program: its disk, clock, outbound shown and
// the own address of the network shown, its rules for stale flags and who
// answers questions (program/networks.h: OperationsFor).
OperationContext OperationsOf(Program& program);

// Applies to the program's outbound list what `outcome` says of the
// entries of its request; `entries[i]` is the list's entry of the
// request's entry i.  Returns the reaction of the outcome's follow-up.
// After a removal the entry is out of the list (its memory stays until the
// list is cleared).
Reaction ApplyOutcome(Program& program, std::span<OutboundEntry* const> entries,
                      const Outcome& outcome);

// The reaction a follow-up asks for.
Reaction ReactionOf(const FollowUp& followUp);

}  // namespace vnk

#endif  // VNK_PROGRAM_OUTCOME_APPLIED_H_
