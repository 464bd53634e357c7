// The outbound list on screen: its six columns and two-line title, the row
// of each entry, the file filter and the display pass that puts the rows of
// the visible entries into the list view, in list order.
//
// The destination address is shown once per run of consecutive visible
// entries of one net/node (the zone is not compared); the rows after the
// first of a run leave the Address cell empty.  A point's entries are a run
// of their own ("net/node.point"), behind their node's.
#ifndef VNK_OUTBOUND_LIST_DISPLAY_H_
#define VNK_OUTBOUND_LIST_DISPLAY_H_

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/net_address.h"
#include "outbound/outbound_entry.h"
#include "platform/ui.h"

namespace vnk {

class OutboundList;
struct Context;

// Sets up the list's six columns, titled from the resources: "Address"
// (right-aligned), "Type", "Date" (centred), "Time" (centred), "ObjSize"
// (right-aligned), "File Name/Path".  Once, when the main window is made.
void InitListColumns(ListView& view);
// Sets the list's title, "Local Address: %d:%d/%d\nOutbound Zone: %d  Dir: %s",
// from the own address, the current zone and the outbound directory of the
// context.  Called when the main window is created and whenever the
// outbound directory or the own address changes, before the rescan that
// follows.
void SetListTitle(Context& context);

// Gives the entry its row with its address text ("%d/%d" of net and node,
// ".%d" of a point behind it).
// The other texts are set by the scan.  REQUIRES: the entry has no row yet.
EntryRecord* CreateRecord(OutboundEntry* entry);
// Rewrites the row's address text from the entry's address (after a
// re-address).  Which rows show it is the display pass's and
// RecomputeShownAddresses' business.
void SetAddressText(OutboundEntry* entry);

// The filter rule: entries whose type is not one of FILTERABLE_TYPES are
// always shown; the others when their type bit is set in `fileFilter`, and
// ArcMail bundles also whenever they are not empty.
bool IsEntryVisible(const OutboundEntry& entry, uint32_t fileFilter);

// The display pass: empties the view (without freeing rows), then inserts
// the row of every visible entry at the end, the Address cell blanked after
// the first row of each net/node(.point) run.  When `node` is given, the
// first row of that net/node and point is picked.  Then repaints, focuses and shows the view.
// Returns the number of rows shown; the caller says so when there is none
// (4014 "No matching files found").
// REQUIRES: every entry has its row (the scan has completed the list).
size_t ShowOutboundList(ListView& view, const OutboundList& list, uint32_t fileFilter,
                        std::optional<NetAddress> node = std::nullopt);

// The display pass in its two parts.  PrepareOutboundRows walks the list:
// the rows of the visible entries in order, the Address cell blanked after
// the first row of each net/node run; it touches the entries only, never a
// view, so it may run on another thread while nothing else uses the list.
// `picked` is the first row of `node` (when given), else null.
// ShowOutboundRows empties the view and puts the rows in, picks `picked`,
// and focuses and shows the view; it returns the number of rows shown.
struct OutboundRows {
  PreparedRows rows;
  ListRecord* picked = nullptr;
};
OutboundRows PrepareOutboundRows(const OutboundList& list, uint32_t fileFilter,
                                 std::optional<NetAddress> node = std::nullopt);
size_t ShowOutboundRows(ListView& view, OutboundRows&& rows);

// Redoes which visible rows show their address, by the display pass's
// rule, without touching the view; for commands that rename or remove
// entries in place.  The caller repaints.
void RecomputeShownAddresses(const OutboundList& list, uint32_t fileFilter);

// Takes the entry out of the list and its row out of the view, and frees
// both.  Listed entries of a removed list stay (their parent becomes null).
void RemoveEntry(ListView& view, OutboundList& list, OutboundEntry* entry);

// Takes every row out of the view and frees every entry with its row; the
// view is repainted empty.
void ClearOutboundList(ListView& view, OutboundList& list);

}  // namespace vnk

#endif  // VNK_OUTBOUND_LIST_DISPLAY_H_
