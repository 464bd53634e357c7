/*
 * Runs a flavor change on a single entry as a request of one item, with questions put to the
 * operator, and lets Conclude turn the outcome into the Reaction.
 */
#include "ui/flavor.h"

#include "operations/flavor.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "ui/operator_questions.h"
#include "ui/outcome_shown.h"

namespace vnk {

Reaction ChangeEntryFlavor(Program& program, OutboundEntry* entry, uint32_t flavor) {
  FlavorRequest request;
  request.flavor = flavor;
  request.items.push_back(FlavorItemOf(program.outboundList, *entry, flavor));
  OperatorQuestions questions(program);
  OutboundEntry* const entries[] = {entry};
  return Conclude(program, entries, ChangeFlavor(OperationsOf(program), request, questions));
}

}  // namespace vnk
