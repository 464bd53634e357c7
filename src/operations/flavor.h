// The flavor change and its merge.
//
// ChangeFlavor gives an attach list or a netmail packet another flavor by
// renaming its file to the extension of that flavor (".flo" ".clo" ".dlo"
// ".hlo" ".nfo", ".out" ".cut" ".dut" ".hut" ".not"), keeping the name's
// part before its first "."; the entry gets its new name and type in place
// (EntryOutcome::kRenamed, a repaint).  When a file of the new name exists
// (in any letter case) and the last scan listed it (FlavorItem::target),
// the operation asks whether to merge the entry into it
// (Question::kMergeIntoExisting); on Yes the merged entry is then erased
// (kRemoved) and the outbound is to be read again at the node.  The node's
// busy flag is held for the rename and again for the merge, not while the
// question waits.  A merge or re-address an earlier run left unfinished is
// completed or undone first (operations/change_journal.h).
//
// Notices, title "Flavor Change Error": 4015 "The file is not a bundle or
// file list", 4037 "Selected entry is same flavor", 4016 "Unable to rename
// bundle or file list" (with the rename's failure), and the busy flag's.
// A file that is a symbolic link is neither renamed nor merged, nor merged
// into (MSG_LINK_REFUSED, naming it): nothing is written through a link.
//
// The merges (title "Merge File Error", unless said otherwise) read both
// files whole, by their size on disk now (not the one the scan saw), and
// join them through operations/change_journal.h: the source is taken out
// of the mailer's sight first, the target rewritten once, atomically, and
// the source removed last, so that a crash at any point leaves both files
// as they were or one merged file once the next run has looked, and a
// failure leaves both files as they were.
//   - Packets: the target's header and messages, then the source's
//     messages and closing zero word (the source's header dropped).  A
//     source of 60 bytes or less holds no message and is only removed.  A
//     target or source whose last two bytes are not the closing zero word
//     (a damaged or growing packet) is not merged: 4049, 4050; nor one that
//     is not of type 2 (operations/packet_header.h): 4191 naming it.
//   - Attach lists: the target's lines, then the source's, byte for byte
//     and in order (duplicates kept); when the target's last line has no
//     line end, one is put behind it so that two lines never run into one
//     (outbound/list_text.h).  A source of no line is only removed.
//   Failures: 4040 "Can't open merge output file", 4041 "Can't open merge
//   input file", 4051, 4052 (a read failed), 4053 (the source could not be
//   taken away or the target not written: nothing was merged), 4018 (a
//   source with nothing to join could not be removed), each with the file's
//   failure; 4196 (another merge or re-address of the outbound is not
//   finished), 4197 (a failure could not be undone: the next run finishes
//   or undoes it); 4039 "Merge Mismatch, notify author" ("VNK Internal
//   Error") when the types differ.
#ifndef VNK_OPERATIONS_FLAVOR_H_
#define VNK_OPERATIONS_FLAVOR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/questions.h"
#include "operations/entry_ref.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"

namespace vnk {

class NodeLock;
class OutboundList;

struct FlavorItem {
  EntryRef entry;
  // The entry the last scan listed under the name the entry would get, in
  // its directory: what a merge would join it into.
  std::optional<EntryRef> target;
};

struct FlavorRequest {
  uint32_t flavor = FLAVOR_NORMAL;  // FLAVOR_*
  std::vector<FlavorItem> items;
};

// The item for `entry` of `list`, with its target found in the list.
FlavorItem FlavorItemOf(const OutboundList& list, const OutboundEntry& entry, uint32_t flavor);

// Changes the flavor of every item; merges are put to `questions`.
[[nodiscard]] Outcome ChangeFlavor(const OperationContext& context, const FlavorRequest& request,
                                   Questions& questions);

// Merges `source` (entry `index` of a request) into `target` and removes
// the source, recording what happened in *outcome (the source's entry
// kRemoved, and a rescan at the node).
// REQUIRES: `lock` holds the node's busy flag (one node: the two names
// differ only in their extension).
ItemStatus MergeEntries(const OperationContext& context, const NodeLock& lock,
                        const EntryRef& target, const EntryRef& source, size_t index,
                        Outcome* outcome);
// The same for two files of `type` (TYPE_PACKET or TYPE_ATTACH_LIST) by
// their paths, which may lie in two directories (a re-address onto an
// existing file), without the follow-up.  REQUIRES: `lock` holds the
// flags of both files' nodes.
ItemStatus MergeFiles(const OperationContext& context, const NodeLock& lock, uint32_t type,
                      const std::string& targetPath, const std::string& sourcePath, size_t index,
                      Outcome* outcome);

}  // namespace vnk

#endif  // VNK_OPERATIONS_FLAVOR_H_
