/*
 * Carries the result of an operation over to the entries in memory and turns its follow-up into
 * the reaction the caller gets back. An outcome names its entry by position in the span, so the
 * span must hold the entries in the order the operation counted them.
 */
#include "program/outcome_applied.h"

#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"
#include "program/list_display.h"
#include "program/networks.h"
#include "program/program.h"

namespace vnk {

OperationContext OperationsOf(Program& program) {
  return OperationsFor(program, program.networks.current);
}

Reaction ReactionOf(const FollowUp& followUp) {
  switch (followUp.kind) {
    case FollowUp::Kind::kNone:
      return Reaction::None();
    case FollowUp::Kind::kRepaint:
      return Reaction::Repaint();
    case FollowUp::Kind::kRescan:
      return Reaction::Rescan(followUp.node);
  }
  return Reaction::None();
}

Reaction ApplyOutcome(Program& program, std::span<OutboundEntry* const> entries,
                      const Outcome& outcome) {
  OutboundList& list = program.outboundList;
  for (const EntryOutcome& done : outcome.entries) {
    // An item with any status but kDone leaves its entry untouched.
    if (done.status != ItemStatus::kDone || done.entry >= entries.size()) continue;
    OutboundEntry* entry = entries[done.entry];
    switch (done.change) {
      case EntryOutcome::Change::kNone:
        break;
      case EntryOutcome::Change::kRenamed:
        list.SetName(entry, done.name);
        // The type follows from the name, so the two are set together.
        list.SetTypeWord(entry, ClassifyName(done.name));
        break;
      case EntryOutcome::Change::kReAddressed:
        list.SetName(entry, done.name);
        list.SetPointDir(entry, done.pointDir);
        list.SetAddress(entry, done.address);
        // Lines carry an address of their own and must follow their file. The walk ends at the
        // first entry with another parent: of two lines and then a separate file, only the lines
        // change.
        for (OutboundEntry* x = entry->next; x != nullptr && x->parent == entry; x = x->next)
          list.SetAddress(x, done.address);
        break;
      case EntryOutcome::Change::kRemoved:
        // The entries of a file's lines stand directly behind it.
        if (!IsListedEntry(*entry))
          while (entry->next != nullptr && entry->next->parent == entry)
            RemoveEntry(program, entry->next);
        // The file goes after its lines, since removing it first would clear their parent and the
        // loop could not recognise them.
        RemoveEntry(program, entry);
        break;
    }
  }
  return ReactionOf(outcome.followUp);
}

}  // namespace vnk
