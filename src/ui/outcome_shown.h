// What an operation did, told to the operator: each notice of its outcome
// in a box of its own, in order, after the operation has given back every
// busy flag.  The box carries the notice's message id, its title (the
// default title when it has none; "<title> - <node>" when it names a node)
// and the OK button with the icon of its severity; its text is the
// message, then the notice's detail lines, then the failed file operation
// it reports: the file and the system's reason ("/var/spool/ftn/out/
// 00fa0008.bsy: Permission denied"), as DisplayText shows outside names.
#ifndef VNK_UI_OUTCOME_SHOWN_H_
#define VNK_UI_OUTCOME_SHOWN_H_

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>

#include "core/file_failure.h"
#include "operations/notice_text.h"
#include "operations/outcome.h"
#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

// Shows one notice; every notice of an outcome.
void ShowNotice(Program& program, const Notice& notice);
void ShowOutcome(Program& program, const Outcome& outcome);

// Brings the outbound list in step with the outcome (ApplyOutcome), shows
// its notices, and gives the reaction that must follow.
Reaction Conclude(Program& program, std::span<OutboundEntry* const> entries,
                  const Outcome& outcome);

}  // namespace vnk

#endif  // VNK_UI_OUTCOME_SHOWN_H_
