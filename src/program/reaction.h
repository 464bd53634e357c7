// What must follow a command: the answer every command handler and dialog
// returns, carried out once by the main window.  Handlers never rescan or
// repaint themselves.
//
//   kNone       nothing on the list changed
//   kRefresh    only the marks of rows changed: they are drawn again
//   kRepaint    rows changed in place (renamed, re-addressed, removed): the
//               shown addresses are worked out again and the rows repainted
//   kRedisplay  what is shown changed (the filter): the display pass again
//   kRescan     files were created, merged or moved: the outbound is read
//               again, and the first row of `node` (when given) is picked
//
// `retitle` asks for the list's title to be set again first (the outbound
// directory or the own address changed).  `pick` names a row of the list
// as it stands to be selected and scrolled into view (a search found it);
// it is ignored by a redisplay or rescan, which make the rows anew.
// `moveSelection` moves the selection that many rows down afterwards (a
// row marked with Space).  The status line is brought up to date after
// every reaction.
//
// A rescan or redisplay keeps the selected row on the same file (or line
// of a list) when it is still shown, else on the row at the same place;
// a node given to a rescan picks that node's first row instead.
#ifndef VNK_PROGRAM_REACTION_H_
#define VNK_PROGRAM_REACTION_H_

#include <cstdint>
#include <optional>
#include <string>

#include "core/net_address.h"
#include "outbound/scan.h"

namespace vnk {

struct ListRecord;
class OutboundRows;
struct Program;

struct Reaction {
  enum class Kind : uint8_t { kNone, kRefresh, kRepaint, kRedisplay, kRescan };

  Kind kind = Kind::kNone;
  bool retitle = false;
  std::optional<NetAddress> node;
  ListRecord* pick = nullptr;
  long moveSelection = 0;

  static Reaction None() { return Reaction{}; }
  static Reaction Pick(ListRecord* row) {
    Reaction r;
    r.pick = row;
    return r;
  }
  static Reaction Refresh() { return Reaction{Kind::kRefresh, false, std::nullopt}; }
  static Reaction Repaint() { return Reaction{Kind::kRepaint, false, std::nullopt}; }
  static Reaction Redisplay() { return Reaction{Kind::kRedisplay, false, std::nullopt}; }
  static Reaction Rescan(std::optional<NetAddress> node = std::nullopt) {
    return Reaction{Kind::kRescan, false, node};
  }
  Reaction& Retitled() {
    retitle = true;
    return *this;
  }

  // Both reactions in one: the larger kind (a rescan includes a repaint),
  // either title request, the first node given, the first row picked, the
  // first move.
  Reaction& And(const Reaction& other);

  friend bool operator==(const Reaction&, const Reaction&) = default;
};

// Carries the reaction out on the program's list.
void CarryOut(Program& program, const Reaction& reaction);

// The parts of it, for start-up and for CarryOut:
// Reads the outbound shown again into the list and shows it; an outbound
// directory that holds no file (or ticks only) is shown as an empty list
// with IDS_OUTBOUND_NO_FILES as its line, one that is missing or cannot be
// read gives 4013 "Outbound path is empty", no visible row 4014 "No
// matching files found" (the list's line then IDS_LIST_ALL_HIDDEN).  The selection is kept (see above).  When the
// program follows the outbound, the watch is set on the directory read and
// what it had to report is taken first: the scan sees all of it.
void RescanOutbound(Program& program, std::optional<NetAddress> node = std::nullopt);
// The same in parts, for start-up, which scans while the terminal starts:
// WatchOutbound sets the watch on `dir` (when the program follows the
// outbound) and takes what it had to report; ScanOutbound then fills
// program.outboundList (on any thread, while nothing else touches the list);
// ShowScannedOutbound shows the list it filled, as RescanOutbound does;
// given `prepared`, the first part of the display pass made on the scan's
// thread too (PrepareOutboundRows over that list with the filter of
// program.config), it only puts those rows into the view.
void WatchOutbound(Program& program, const std::string& dir);
void ShowScannedOutbound(Program& program, ScanStatus status, OutboundRows* prepared = nullptr);
// The rescan after the outbound changed on disk: the same, but an empty
// outbound or list is shown as it is, without a box (no box opens on its
// own while the operator looks at the list).
void FollowOutbound(Program& program);
// The display pass over the list as it is (4014 when no row is visible).
// Marks stay on the rows of the same files (program/row_marks.h), and the
// rows are shown in the program's order (program/list_sort.h), or wait
// behind the queue summary while that is shown (program/queue_view.h).
void RedisplayOutbound(Program& program);
// The shown addresses again, and a repaint.
void RepaintOutbound(Program& program);

}  // namespace vnk

#endif  // VNK_PROGRAM_REACTION_H_
