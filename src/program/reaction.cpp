#include "program/reaction.h"

#include <algorithm>
#include <string>
#include <utility>

#include "outbound/outbound_entry.h"
#include "outbound/scan.h"
#include "platform/directory_watch.h"
#include "platform/file_system.h"
#include "platform/ui.h"
#include "program/list_display.h"
#include "program/messages.h"
#include "program/list_sort.h"
#include "program/networks.h"
#include "program/program.h"
#include "program/queue_view.h"
#include "program/row_marks.h"
#include "program/scan_shown.h"
#include "program/status_line.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

Reaction& Reaction::And(const Reaction& other) {
  if (other.kind > kind) kind = other.kind;
  retitle = retitle || other.retitle;
  if (!node) node = other.node;
  if (pick == nullptr) pick = other.pick;
  if (moveSelection == 0) moveSelection = other.moveSelection;
  return *this;
}

namespace {

// What identifies the file (or line of a list) a row shows across two
// scans, and where the row stood.
struct RowKey {
  bool valid = false;
  size_t index = 0;
  std::string name;
  std::string parentName;
  std::string listedPath;
};

RowKey KeyOf(const OutboundEntry& e, size_t index) {
  RowKey key;
  key.valid = true;
  key.index = index;
  key.name = e.name;
  key.parentName = e.parent != nullptr ? e.parent->name : std::string_view();
  key.listedPath = e.listedPath;
  return key;
}

bool Matches(const RowKey& key, const OutboundEntry& e) {
  return e.name == key.name && e.listedPath == key.listedPath &&
         (e.parent != nullptr ? e.parent->name : std::string_view()) == key.parentName;
}

RowKey SelectedRow(ListView& view) {
  ListRecord* selected = view.Selected();
  const OutboundEntry* entry = EntryOfRow(selected);
  if (entry == nullptr) return RowKey{};
  for (size_t i = 0, n = view.Count(); i < n; ++i) {
    if (view.At(i) == selected) return KeyOf(*entry, i);
  }
  return RowKey{};
}

// Selects the row of the same file again, else the row at its place.
void Reselect(ListView& view, const RowKey& key) {
  const size_t count = view.Count();
  if (!key.valid || count == 0) return;
  for (size_t i = 0; i < count; ++i) {
    ListRecord* r = view.At(i);
    if (const OutboundEntry* e = EntryOfRow(r); e != nullptr && Matches(key, *e)) {
      view.Pick(r);
      return;
    }
  }
  view.Pick(view.At(std::min(key.index, count - 1)));
}

// The line the list shows while it has no row: the outbound holds no
// file, or the filter hides every one.
void SetEmptyLine(Program& program) {
  program.ui.List().SetEmptyText(StringResource(program.outboundList.empty() ? IDS_OUTBOUND_NO_FILES
                                                : program.queue.shown()     ? IDS_QUEUE_EMPTY
                                                                            : IDS_LIST_ALL_HIDDEN));
}

// True when the outbound is a directory that can be read: a scan of it that
// found nothing found an empty outbound (or ticks alone, which go with no
// node), the quiet state of a system, not a fault.
bool OutboundReadable(Program& program) {
  const std::string dir = program.OutboundDir();
  return !dir.empty() && program.fs.DirectoryExists(dir) &&
         program.fs.Search(dir, "*.*", SearchKind::kFilesAndDirectories) != nullptr;
}

// The display pass; `prepared`, when given, is its first part made already
// (over the list as it stands, with the filter of the configuration).
void ShowList(Program& program, std::optional<NetAddress> node, const RowKey& kept, bool report,
              const KeptMarks& marks, OutboundRows* prepared = nullptr) {
  ListView& view = program.ui.List();
  OutboundRows rows;
  if (prepared != nullptr) {
    rows = std::move(*prepared);
  } else {
    rows = PrepareOutboundRows(program.outboundList, program.config.fileFilter, node);
    view.MeasurePrepared(&rows.prepared());
  }
  if (!(program.listOrder == ListOrder{})) (void)SortRows(rows, program.listOrder);
  rows.SetDirectory(program.OutboundDir());
  RestoreMarks(rows, marks);
  size_t shown = rows.size();
  if (program.queue.shown()) {
    // The rows wait behind the summary, which is made anew.
    program.rows = std::move(rows);
    RefreshQueueSummary(program, /*rowsAnew=*/true);
  } else {
    shown = ShowOutboundRows(view, std::move(rows), &program.rows);
  }
  SetEmptyLine(program);
  UpdateStatusLine(program);
  if (shown == 0) {
    if (report)
      ShowMessage(program, HWND_DESKTOP, nullptr, MSG_NO_MATCHING_FILES, MB_OK | MB_INFORMATION);
    return;
  }
  if (!node && !program.queue.shown()) Reselect(view, kept);
}

void ShowScanned(Program& program, ScanStatus status, std::optional<NetAddress> node,
                 const RowKey& kept, bool report, const KeptMarks& marks,
                 OutboundRows* prepared = nullptr) {
  if (status == ScanStatus::kEmpty && OutboundReadable(program)) {
    // The title and the column titles over one line that says so.
    SetEmptyLine(program);
    UpdateStatusLine(program);
    program.ui.List().Show();
    return;
  }
  if (!ReportScanStatus(program, status, report)) {
    UpdateStatusLine(program);
    return;
  }
  ShowList(program, node, kept, report, marks, prepared);
}

void Rescan(Program& program, std::optional<NetAddress> node, bool report) {
  const RowKey kept = SelectedRow(program.ui.List());
  const KeptMarks marks = KeepMarks(program.rows);
  WatchOutbound(program, program.OutboundDir());
  ClearOutboundList(program);
  const ScanStatus scanned = ScanOutbound(PlaceWithProgress(program), &program.outboundList);
  program.ui.EndProgress();
  ShowScanned(program, scanned, node, kept, report, marks);
}

}  // namespace

void WatchOutbound(Program& program, const std::string& dir) {
  if (program.watch == nullptr) return;
  (void)program.watch->Watch(dir);
  (void)program.watch->TakeChanges();
}

void ShowScannedOutbound(Program& program, ScanStatus status, OutboundRows* prepared) {
  ShowScanned(program, status, std::nullopt, SelectedRow(program.ui.List()), /*report=*/true,
              KeptMarks{}, prepared);
}

void RescanOutbound(Program& program, std::optional<NetAddress> node) {
  Rescan(program, node, /*report=*/true);
}

void FollowOutbound(Program& program) { Rescan(program, std::nullopt, /*report=*/false); }

void RedisplayOutbound(Program& program) {
  const RowKey kept = SelectedRow(program.ui.List());
  const KeptMarks marks = KeepMarks(program.rows);
  ShowList(program, std::nullopt, kept, /*report=*/true, marks);
}

void RepaintOutbound(Program& program) {
  RecomputeShownAddresses(program.rows);
  if (program.queue.shown()) {
    RefreshQueueSummary(program, /*rowsAnew=*/false);
  } else {
    SetEmptyLine(program);
    program.ui.List().Invalidate();
  }
  UpdateStatusLine(program);
}

void CarryOut(Program& program, const Reaction& reaction) {
  if (reaction.retitle) {
    SetListTitle(program.ui.List(), program);
    program.ui.SetFrameTitle(FrameTitle(program));
  }
  switch (reaction.kind) {
    case Reaction::Kind::kNone:
      break;
    case Reaction::Kind::kRefresh:
      program.ui.List().Refresh();
      break;
    case Reaction::Kind::kRepaint:
      RepaintOutbound(program);
      break;
    case Reaction::Kind::kRedisplay:
      RedisplayOutbound(program);
      break;
    case Reaction::Kind::kRescan:
      RescanOutbound(program, reaction.node);
      break;
  }
  if (reaction.pick != nullptr && reaction.kind <= Reaction::Kind::kRepaint)
    program.ui.List().Pick(reaction.pick);
  if (reaction.moveSelection != 0) program.ui.List().MoveSelection(reaction.moveSelection);
  UpdateStatusLine(program);
}

}  // namespace vnk
