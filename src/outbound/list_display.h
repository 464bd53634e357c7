// The outbound list on screen: its six columns and two-line title, the row
// of each entry, the file filter and the display pass that puts the rows of
// the visible entries into the list view (UI().List()), in list order.
//
// The destination address is shown once per run of consecutive visible
// entries of one net/node (the zone is not compared); the rows after the
// first of a run leave the Address cell empty.
#ifndef VNK_OUTBOUND_LIST_DISPLAY_H_
#define VNK_OUTBOUND_LIST_DISPLAY_H_

#include <optional>

#include "core/net_address.h"
#include "outbound/outbound_entry.h"

namespace vnk {

// The titles of the six columns, from the left: "Address" (right-aligned),
// "Type", "Date" (centred), "Time" (centred), "ObjSize" (right-aligned),
// "File Name/Path".
extern const ListColumn kOutboundColumns[6];

// Sets up the list's six columns; once, when the main window is created.
void InitListColumns();
// True once InitListColumns has run: the list exists (it does not yet while
// a first run asks for the configuration).
bool ListViewCreated();
// For tests that start the program again: the list is gone.
void ResetListViewCreated();
// Sets the list's title, "Local Address: %d:%d/%d\nOutbound Zone: %d  Dir: %s",
// from the own address, currentZone and outboundDir.  Called when the main
// window is created and whenever the outbound directory changes, before the
// rescan that follows.
void SetListTitle();

// Gives the entry its row: the address text ("%d/%d" of net and node), the
// Address, Date, Time, ObjSize and File Name/Path cells pointed at the
// address, date, time and size texts and at shownName (listedPath for a
// listed entry).  The Type cell is set by the display pass.
// REQUIRES: the entry has no row yet.
EntryRecord* CreateRecord(OutboundEntry* entry);
// Rewrites the row's address text from the entry's address (after a
// re-address).  The Address cells are set by the display pass or by
// RecomputeShownAddresses.
void SetAddressText(OutboundEntry* entry);

// The filter rule: entries whose type is not one of FILTERABLE_TYPES are
// always shown; the others when their type bit is set in fileFilter, and
// ArcMail bundles also whenever they are not empty.
bool IsEntryVisible(const OutboundEntry& entry);

// The display pass: empties the view (without freeing rows), then inserts
// the row of every visible entry at the end, the Address cell blanked after
// the first row of each net/node run and the Type cell showing typeName.
// When `node` is given, the first row of that net/node is picked.  No row
// shown: message 4014 "No matching files found".  Then repaints, focuses and
// shows the view.
// REQUIRES: every entry has its row (the scan has completed the list).
void ShowOutboundList(std::optional<NetAddress> node = std::nullopt);

// Redoes the Address cells of every visible entry by the display pass's
// rule, without touching the view's rows; for commands that rename or remove
// entries in place.  The caller repaints.
void RecomputeShownAddresses();

// Takes the entry out of outboundList and its row out of the view, and
// frees both.  Listed entries of a removed list stay (their parent becomes
// null).
void RemoveEntry(OutboundEntry* entry);

// Takes every row out of the view and frees every entry with its row; the
// view is repainted empty.
void ClearOutboundList();

}  // namespace vnk

#endif  // VNK_OUTBOUND_LIST_DISPLAY_H_
