// The outbound list on screen: its six columns and two-line title, the
// rows that show the entries, the file filter, and the display pass that
// puts the rows of the visible entries into the list view, in list order.
//
// Rows.  The display pass makes one row (EntryRow) per visible entry, in
// list order, held by an OutboundRows that the program keeps
// (Program::rows) for as long as the view shows them; the view only points
// at them.  A row holds its entry and whether it shows its address, and
// makes each cell's text from the entry whenever the view asks, so it
// keeps no text and always shows the entry as it is now:
//
//   Address         "%d/%d" of net and node (".%d" of a point behind it);
//                   "N/A" for Other and ".z" files and for ticks no list
//                   names; empty on every row of a node after its first
//                   (the display pass's rule, below)
//   Type            the type's name ("Poll Crsh"); empty for listed entries
//   Date, Time      of the last write (column_text.h); empty for a listed
//                   entry whose file was not found, and for request lines
//   ObjSize         the size, or what the entry is instead: "Link", "Dead
//                   link" (a name that is a symbolic link, to something
//                   or to nothing), "Missing", "Not a file", "Line cut",
//                   "Unreadable"
//   File Name/Path  the name as on disk; a listed entry's line; a counter's
//                   name with what it says: " (%d Tries)", " (%u good, %u
//                   bad) <comment>", " (held until <date> <time>)", and a
//                   stale busy flag's why: " (stale: process 1234 gone,
//                   3 h)" (outbound/busy_flag.h), a row of its own
//                   narrow type cell beside the others (at most
//                   255 bytes in all); a stray file of a point directory
//                   with its directory: "139C0001.PNT/readme.txt"; a
//                   symbolic link with what it says: "00FA0007.flo ->
//                   /elsewhere/list"
//
// The destination address is shown once per run of consecutive visible
// entries of one net/node (the zone is not compared); the rows after the
// first of a run leave the Address cell empty.  A point's entries are a run
// of their own ("net/node.point"), behind their node's.
#ifndef VNK_PROGRAM_LIST_DISPLAY_H_
#define VNK_PROGRAM_LIST_DISPLAY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/net_address.h"
#include "outbound/outbound_entry.h"
#include "platform/ui.h"

namespace vnk {

class OutboundList;
struct Context;
struct Program;

// Columns of the outbound list, from the left.
enum : int {
  COLUMN_ADDRESS = 0,
  COLUMN_TYPE = 1,
  COLUMN_DATE = 2,
  COLUMN_TIME = 3,
  COLUMN_SIZE = 4,
  COLUMN_NAME = 5,  // "File Name/Path"
};

// The row of one entry.  `owner` is the entry; null once the entry has left
// the list.
struct EntryRow final : ListRecord {
  explicit EntryRow(const OutboundEntry* entry) { owner = const_cast<OutboundEntry*>(entry); }
  std::string_view Cell(int column, CellBuffer& room) const override;
  const OutboundEntry* entry() const { return static_cast<const OutboundEntry*>(owner); }

  bool addressShown = true;
};

// The entry a row of the outbound list shows, or null (none, or gone).
inline OutboundEntry* EntryOfRow(const ListRecord* row) {
  return row != nullptr ? static_cast<OutboundEntry*>(row->owner) : nullptr;
}

// The rows of one display pass and the one picked for a node.  The rows
// are made in list order; the order they are shown in is that order, or
// another one a sort gave them (program/list_sort.h), in which a list's
// lines stay directly under it.  The rows also keep which of them are
// marked, with their count and the bytes of the files they show.  Moving
// them keeps every row where it is.
class OutboundRows {
 public:
  OutboundRows() = default;
  OutboundRows(OutboundRows&&) = default;
  OutboundRows& operator=(OutboundRows&&) = default;
  OutboundRows(const OutboundRows&) = delete;
  OutboundRows& operator=(const OutboundRows&) = delete;

  size_t size() const { return rows_.size(); }
  // The row shown at `index` (0..size()-1), in the order shown.
  EntryRow* At(size_t index) { return order_.empty() ? &rows_[index] : order_[index]; }
  const EntryRow* At(size_t index) const {
    return order_.empty() ? &rows_[index] : order_[index];
  }
  // The row at `index` in list order, whatever the order shown.
  EntryRow* InListOrder(size_t index) { return &rows_[index]; }
  // The row of `entry`, found by the entry's identity; null when it has
  // none (hidden by the filter, or gone).
  EntryRow* RowOf(const OutboundEntry* entry);
  // The rows made ready for the view (ListView::MeasurePrepared may
  // measure them), in the order shown, until they are shown.
  PreparedRows& prepared() { return prepared_; }
  EntryRow* picked() const { return picked_; }

  // Marks or unmarks a row (of these rows, its entry not gone).
  void SetMarked(EntryRow* row, bool marked);
  size_t markedCount() const { return marked_; }
  // The sizes of the files the marked rows show, added up.
  uint64_t markedBytes() const { return markedBytes_; }

  // The outbound directory the rows show, as the display pass was told.
  const std::string& directory() const { return directory_; }
  void SetDirectory(std::string dir) { directory_ = std::move(dir); }

 private:
  friend OutboundRows PrepareOutboundRows(const OutboundList& list, uint32_t fileFilter,
                                          std::optional<NetAddress> node);
  friend size_t ShowOutboundRows(ListView& view, OutboundRows&& rows, OutboundRows* shown);
  friend void RemoveEntry(Program& program, OutboundEntry* entry);
  friend std::vector<ListRecord*> SetRowOrder(OutboundRows& rows,
                                              std::vector<EntryRow*>&& order);

  std::vector<EntryRow> rows_;  // in list order
  // The order shown when it is not the list's; empty when it is.
  std::vector<EntryRow*> order_;
  PreparedRows prepared_;
  EntryRow* picked_ = nullptr;
  // Made at the first RowOf.
  std::unordered_map<const OutboundEntry*, EntryRow*> byEntry_;
  size_t marked_ = 0;
  uint64_t markedBytes_ = 0;
  std::string directory_;
};

// Gives the rows the order `order` (every row once, a list's lines
// directly behind it; empty: the list's order) and returns the records in
// that order, for the view (ListView::Reorder) or, while the rows are not
// shown yet, as their prepared records.
std::vector<ListRecord*> SetRowOrder(OutboundRows& rows, std::vector<EntryRow*>&& order);

// Sets up the list's six columns, titled from the resources: "Address"
// (right-aligned), "Type", "Date" (centred), "Time" (centred), "ObjSize"
// (right-aligned), "File Name/Path".  Once, when the main window is made.
void InitListColumns(ListView& view);
// Sets the list's title, "Local Address: %d:%d/%d\nOutbound Zone: %d  Dir: %s",
// from the own address, the current zone and the outbound directory of the
// network shown, on `view`; for a named network "Local Address:
// 2:5020/999@fidonet\nOutbound Zone: fidonet 2  Dir: %s".  Called when the
// main window is created and whenever the outbound directory or the own
// address changes, before the rescan that follows.
void SetListTitle(ListView& view, const Context& context);

// The filter rule: entries whose type is not one of FILTERABLE_TYPES are
// always shown; the others when their type bit is set in `fileFilter`, and
// ArcMail bundles also whenever they are not empty.
bool IsEntryVisible(const OutboundEntry& entry, uint32_t fileFilter);

// The display pass in two parts.  PrepareOutboundRows walks the list and
// makes the rows of the visible entries in order, the Address cell blanked
// after the first row of each net/node run; the first row of `node` (when
// given) is picked.  It touches the entries only, never a view, so it may
// run on another thread while nothing else uses the list.
// ShowOutboundRows takes every row out of the view, keeps `rows` in *shown
// (the rows shown before go), puts them into the view, picks the picked
// one, and focuses and shows the view.  It returns the number of rows
// shown; the caller says so when there is none (4014 "No matching files
// found").
OutboundRows PrepareOutboundRows(const OutboundList& list, uint32_t fileFilter,
                                 std::optional<NetAddress> node = std::nullopt);
size_t ShowOutboundRows(ListView& view, OutboundRows&& rows, OutboundRows* shown);
// Both parts, the rows measured by the view in between.
size_t ShowOutboundList(ListView& view, const OutboundList& list, uint32_t fileFilter,
                        std::optional<NetAddress> node, OutboundRows* shown);

// Redoes which rows show their address, by the display pass's rule over
// the rows in the order shown, without touching the view; for commands that
// rename, re-address or remove entries in place, and after a sort.  The
// caller repaints.
void RecomputeShownAddresses(OutboundRows& rows);

// Takes the entry out of the program's list and its row out of the view
// (unmarked).  Listed entries of a removed list stay (their parent becomes
// null).
void RemoveEntry(Program& program, OutboundEntry* entry);

// Takes every row out of the view and every entry out of the program's
// list (and the rows a summary view keeps aside); the view is repainted
// empty.
void ClearOutboundList(Program& program);

}  // namespace vnk

#endif  // VNK_PROGRAM_LIST_DISPLAY_H_
