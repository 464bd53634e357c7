// The clean-ups: each removes classes of debris from the outbound, working
// through the entries of the last scan and erasing each that qualifies
// (operations/erase.h).
//
//   CLEAN_NO_CONNECT     no-connect counters: the files are deleted
//   CLEAN_TRUNC_ARCMAIL  ArcMail bundles of 0 bytes
//   CLEAN_OTHER          entries of type Other, but a mailer's call lock
//                        (".csy"), which is the mailer's to remove; and
//                        the hidden temporaries a killed rewrite left in
//                        the outbound, its point directories and the
//                        request's other directories
//                        (operations/temporaries.h)
//   CLEAN_MISSING        attach-list lines whose file was missing at the
//                        scan: the line leaves its list (the list stays)
//                        when, under the node's flag, no file is there by
//                        its path nor behind a prefix a mailer writes
//                        ("#" "^" "~" "@" "-" "!"); a line kept so stays
//                        queued, and a rescan shows it
//   CLEAN_EMPTY_FIAT     attach lists with no line that names a file (none
//                        at all, or only blank ones): the file is deleted
//                        when, read again under the node's flag, it
//                        still names none (one that got lines since the
//                        scan stays, and a rescan shows them; one that
//                        cannot be read is told of with 4019 and stays)
//   CLEAN_STALE_FLAGS    busy flags and call locks the scan found stale
//                        (outbound/busy_flag.h): each is judged again and
//                        removed only while it is stale and still the
//                        file judged; one that is not stale any more
//                        stays, and a rescan shows it.  Not one of
//                        CLEAN_ALL: it is asked for by itself.
//
// Nothing is ever removed through a symbolic link, nor is a link removed:
// an entry that is a link (a list that is one, with its lines) is no
// candidate.
//
// It makes passes over the entries as long as the last pass tried an
// erase: one removal can make another candidate (the last missing line of
// a list goes, the next pass finds the list empty).  An entry that could
// not be erased is told of once (by the erase) and marked, so no later pass
// tries it, nor its list's other lines; each entry is judged by itself.
//
// Beside a running mailer: each entry is erased under its node's busy flag.
// A busy node is told of once, with a title naming it; its entries are
// left alone (kBusy) and marked like a failed erase.  The rows are to be
// repainted; the outbound read again only when an entry was kept as it is
// now.
//
// The last notice says what the clean-up did (4213, title "VNK Cleanup",
// information): the files removed, the lines removed, the nodes skipped
// as busy, and how many entries were not removed or were kept because
// they changed since the scan.  A request in which nothing qualifies
// touches nothing and says so (4214); the Other clean-up still takes the
// abandoned temporaries then, which no list shows and no summary counts.
#ifndef VNK_OPERATIONS_CLEANUP_H_
#define VNK_OPERATIONS_CLEANUP_H_

#include <cstddef>
#include <string>
#include <functional>
#include <vector>

#include "operations/entry_ref.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"

namespace vnk {

class OutboundList;

enum : unsigned {
  CLEAN_NO_CONNECT = 1u << 0,
  CLEAN_TRUNC_ARCMAIL = 1u << 1,
  CLEAN_OTHER = 1u << 2,
  CLEAN_MISSING = 1u << 3,
  CLEAN_EMPTY_FIAT = 1u << 4,
  CLEAN_ALL = 0x1F,
  CLEAN_STALE_FLAGS = 1u << 5,
};

struct CleanupRequest {
  unsigned classes = 0;  // CLEAN_*
  // CLEAN_OTHER: directories beside the outbound whose temporaries go too
  // (the nodelist directory).
  std::vector<std::string> temporaryDirs;
  // The entries that may qualify, in the order of the outbound list, and
  // for each listed one the place of its list among them (or -1).
  std::vector<EntryRef> entries;
  std::vector<long> listOf;
};

// The request for `classes` over `list`; *entries (when given) gets the
// list's entry of each of the request's.  With `admit`, only the files it
// admits may qualify (a listed entry goes with its list: a line of a list
// not admitted is not asked about).
CleanupRequest MakeCleanupRequest(const OutboundList& list, unsigned classes,
                                  std::vector<OutboundEntry*>* entries = nullptr,
                                  const std::function<bool(const OutboundEntry&)>& admit = {});

// What a clean-up of `request` removes when every erase succeeds, as the
// last scan saw the outbound: the places in the request of the files it
// deletes and of the lines it removes from their lists, in the order it
// tries them.  What a question before it names.
struct CleanupPlan {
  std::vector<size_t> files;
  std::vector<size_t> lines;

  bool empty() const { return files.empty() && lines.empty(); }
};
CleanupPlan PlanCleanup(const CleanupRequest& request);

[[nodiscard]] Outcome Cleanup(const OperationContext& context, const CleanupRequest& request);

}  // namespace vnk

#endif  // VNK_OPERATIONS_CLEANUP_H_
