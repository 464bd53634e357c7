/*
 * Swaps the list view between the outbound's rows and a summary with one row per node, and makes
 * the text of the summary's cells. Showing the summary takes the list's rows out of the view and
 * keeps them aside; going back empties the view, drops those whose entries went and inserts the
 * rest. The view holds bare pointers to the summary's rows, which live in the QueueView, so it
 * must be emptied before they are cleared or made anew. The shown_ flag decides which of the
 * switches has anything to do.
 */
#include "program/queue_view.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "program/column_text.h"
#include "program/list_display.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The slots the Waiting column shows, most urgent first, with their words.
struct ShownFlavor {
  QueueFlavor slot;
  int word;
};
// If QUEUE_FLAVOR_COUNT grows, a line is needed here too: missing elements would be zeroed and
// show slot 0 a second time.
constexpr ShownFlavor kShownFlavors[QUEUE_FLAVOR_COUNT] = {
    {QUEUE_IMMEDIATE, IDS_QUEUE_IMMEDIATE}, {QUEUE_CRASH, IDS_QUEUE_CRASH},
    {QUEUE_DIRECT, IDS_QUEUE_DIRECT},       {QUEUE_NORMAL, IDS_QUEUE_NORMAL},
    {QUEUE_HOLD, IDS_QUEUE_HOLD},           {QUEUE_LEAVE, IDS_QUEUE_LEAVE},
    {QUEUE_REQUEST, IDS_QUEUE_REQUESTS},
};

// The result points into `*out`, so it holds only until that string is changed or destroyed; the
// other text helpers here work alike.
std::string_view Number(uint64_t n, std::string* out) {
  *out = std::to_string(n);
  return *out;
}

std::string_view WaitingText(const NodeQueue& q, std::string* out) {
  out->clear();
  for (const ShownFlavor& f : kShownFlavors) {
    // Files decide, not bytes: a flavor whose files are all empty is still shown, with 0 behind
    // its word.
    if (q.filesByFlavor[f.slot] == 0) continue;
    if (!out->empty()) *out += "  ";
    *out += StringResource(f.word);
    *out += ' ';
    *out += std::to_string(q.bytesByFlavor[f.slot]);
  }
  for (auto [set, word] :
       {std::pair{q.busy, IDS_QUEUE_BUSY}, std::pair{q.calling, IDS_QUEUE_CALLING},
        std::pair{q.held, IDS_QUEUE_HELD}}) {
    if (!set) continue;
    // The test looks at the whole text so far, so the gap also parts the last flavor from the
    // first state, and a node with states alone gets no leading gap.
    if (!out->empty()) *out += "  ";
    *out += StringResource(word);
  }
  return *out;
}

void SetQueueColumns(ListView& view) {
  // The order must follow the QUEUE_COLUMN_ numbers, because Cell is asked by column number.
  const ListColumn columns[kListColumnCount] = {
      {StringResource(IDS_QUEUE_COLUMN_ADDRESS), ColumnAlign::kRight},
      {StringResource(IDS_QUEUE_COLUMN_FILES), ColumnAlign::kRight},
      {StringResource(IDS_QUEUE_COLUMN_BYTES), ColumnAlign::kRight},
      {StringResource(IDS_QUEUE_COLUMN_OLDEST), ColumnAlign::kRight},
      {StringResource(IDS_QUEUE_COLUMN_TRIES), ColumnAlign::kRight},
      {StringResource(IDS_QUEUE_COLUMN_WAITING), ColumnAlign::kLeft},
  };
  view.SetColumns(columns, kListColumnCount);
}

// Puts the summary's rows into the (empty) view, titled as the summary's,
// and picks the row of `node` when it has one.
void InsertSummary(Program& program, std::optional<NetAddress> node, std::vector<QueueRow>& rows) {
  ListView& view = program.ui.List();
  SetQueueColumns(view);
  PreparedRows prepared;
  prepared.records.reserve(rows.size());
  ListRecord* picked = nullptr;
  for (QueueRow& r : rows) {
    // These are pointers into `rows`: the vector must not grow or be cleared while the view holds
    // them.
    prepared.records.push_back(&r);
    if (node && picked == nullptr && r.queue().node == *node) picked = &r;
  }
  view.MeasurePrepared(&prepared);
  view.InsertPrepared(std::move(prepared));
  view.SetEmptyText(StringResource(IDS_QUEUE_EMPTY));
  if (picked != nullptr) view.Pick(picked);
}

// Takes the rows whose entries went (an action or clean-up removed them
// meanwhile) out of the rows aside.
void DropGone(PreparedRows* aside, ListRecord** selected) {
  std::erase_if(aside->records, [](const ListRecord* r) { return r->owner == nullptr; });
  std::erase_if(aside->unmeasured, [](const ListRecord* r) { return r->owner == nullptr; });
  // A selected row that went is forgotten, so that it is not picked after the rows are back.
  if (*selected != nullptr && (*selected)->owner == nullptr) *selected = nullptr;
}

}  // namespace

// Smaller units are cut off, not rounded: 11100 seconds give 3 hours and 185 % 60 = 5 minutes, "3h
// 05m"; 59 seconds stay "59s".
std::string_view AgeText(int64_t seconds, std::string* out) {
  // A time ahead of the clock counts as no wait and gives "0s".
  if (seconds < 0) seconds = 0;
  const int64_t days = seconds / 86400, hours = seconds / 3600 % 24, minutes = seconds / 60 % 60;
  char text[48];
  if (days > 0)
    snprintf(text, sizeof text, "%lldd %02lldh", static_cast<long long>(days),
             static_cast<long long>(hours));
  else if (hours > 0)
    snprintf(text, sizeof text, "%lldh %02lldm", static_cast<long long>(hours),
             static_cast<long long>(minutes));
  else if (minutes > 0)
    snprintf(text, sizeof text, "%lldm", static_cast<long long>(minutes));
  else
    snprintf(text, sizeof text, "%llds", static_cast<long long>(seconds));
  *out = text;
  return *out;
}

// Looked up by index at each call, so a row is good only as long as the queues it was made with.
const NodeQueue& QueueRow::queue() const { return view_->queues_[index_]; }

std::string_view QueueRow::Cell(int column, CellBuffer& room) const {
  const NodeQueue& q = queue();
  switch (column) {
    case QUEUE_COLUMN_ADDRESS:
      return AddressText(q.node, &room.text);
    case QUEUE_COLUMN_FILES:
      return Number(q.files, &room.text);
    case QUEUE_COLUMN_BYTES:
      return Number(q.bytes, &room.text);
    case QUEUE_COLUMN_OLDEST:
      if (q.oldest.IsZero()) return std::string_view();
      return AgeText(WaitingSeconds(q, view_->now_), &room.text);
    case QUEUE_COLUMN_TRIES: {
      const uint32_t tries = MailerTries(q);
      return tries != 0 ? Number(tries, &room.text) : std::string_view();
    }
    case QUEUE_COLUMN_WAITING:
      return WaitingText(q, &room.text);
    default:
      return std::string_view();
  }
}

// Finds the row by address alone, without reading `record`, which may be a row of another kind.
// The byte distance from the first row, divided by the row size, gives the index: a record two row
// sizes in is row 2.
const QueueRow* QueueView::RowOf(const ListRecord* record) const {
  if (rows_.empty() || record == nullptr) return nullptr;
  // One of ours only when it lies among our rows.
  const auto* at = reinterpret_cast<const char*>(record);
  const auto* first = reinterpret_cast<const char*>(rows_.data());
  // std::less orders pointers into different objects too, where the built-in < promises no order.
  const std::less<const char*> before;
  if (before(at, first) || !before(at, first + rows_.size() * sizeof(QueueRow))) return nullptr;
  const QueueRow& r = rows_[size_t(at - first) / sizeof(QueueRow)];
  // The division rounds down, so an address inside a row would pass as that row; only an exact
  // match counts.
  return static_cast<const ListRecord*>(&r) == record ? &r : nullptr;
}

// When `selected` is no row of the summary, a node noted earlier stays.
void QueueView::KeepSelected(const ListRecord* selected) {
  if (const QueueRow* r = RowOf(selected)) selectedNode_ = r->queue().node;
}

// KeepSelected has to come first: once rows_ is empty, RowOf finds nothing. shown_ and
// selectedNode_ are left alone for the next RefreshQueueSummary.
void QueueView::Forget() {
  rows_.clear();
  queues_.clear();
  listAside_ = PreparedRows();
  listSelected_ = nullptr;
}

void ShowQueueSummary(Program& program) {
  QueueView& queue = program.queue;
  // A second pass would put the summary's own rows aside in place of the list's.
  if (queue.shown_) return;
  ListView& view = program.ui.List();
  // The selection and its node are read while the list's rows are still in the view; TakeRows
  // removes them.
  ListRecord* selected = view.Selected();
  std::optional<NetAddress> node;
  if (const OutboundEntry* e = EntryOfRow(selected)) node = e->address;
  queue.listSelected_ = selected;
  queue.listAside_ = view.TakeRows();
  queue.shown_ = true;
  queue.Make(SummarizeQueue(program.outboundList), int64_t(program.clock.Now()));
  InsertSummary(program, node, queue.rows_);
  view.Focus();
  view.Show();
}

void ShowListAgain(Program& program, std::optional<NetAddress> node) {
  QueueView& queue = program.queue;
  if (!queue.shown_) return;
  ListView& view = program.ui.List();
  // Before the rows are cleared, since the view still points at them.
  view.RemoveAll();
  queue.rows_.clear();
  queue.queues_.clear();
  queue.shown_ = false;
  InitListColumns(view);
  DropGone(&queue.listAside_, &queue.listSelected_);
  view.InsertPrepared(std::move(queue.listAside_));
  queue.listAside_ = PreparedRows();
  ListRecord* pick = std::exchange(queue.listSelected_, nullptr);
  if (node) {
    // program.rows is in the order shown, so the first match is the topmost row of the node. Rows
    // without an entry are passed over, and with no match the row selected before is picked.
    for (size_t i = 0; i < program.rows.size(); ++i) {
      EntryRow* r = program.rows.At(i);
      if (const OutboundEntry* e = r->entry(); e != nullptr && e->address == *node) {
        pick = r;
        break;
      }
    }
  }
  if (pick != nullptr) view.Pick(pick);
  view.Focus();
  view.Show();
}

void RefreshQueueSummary(Program& program, bool rowsAnew) {
  QueueView& queue = program.queue;
  if (!queue.shown_) return;
  ListView& view = program.ui.List();
  // The noted node is used up here, so it cannot steer a later refresh; a summary row selected in
  // the view goes before it.
  std::optional<NetAddress> node = std::exchange(queue.selectedNode_, std::nullopt);
  // Has to come before RemoveAll and Make: the row found lies in rows_, which Make replaces.
  if (const QueueRow* r = queue.RowOf(view.Selected())) node = r->queue().node;
  view.RemoveAll();
  if (rowsAnew) {
    // The former rows aside are let go for those of the display pass, and the selected pointer
    // with them, since it named one of the former rows.
    queue.listAside_ = std::move(program.rows.prepared());
    program.rows.prepared() = PreparedRows();
    queue.listSelected_ = nullptr;
  } else {
    DropGone(&queue.listAside_, &queue.listSelected_);
  }
  queue.Make(SummarizeQueue(program.outboundList), int64_t(program.clock.Now()));
  InsertSummary(program, node, queue.rows_);
  view.Focus();
  view.Show();
}

// Replaces queues and rows together, so that row i always stands for queues_[i]. The caller must
// have emptied the view of the former rows, which end here. Each row keeps `this`, so the
// QueueView must stay where it is.
void QueueView::Make(std::vector<NodeQueue>&& queues, int64_t now) {
  queues_ = std::move(queues);
  now_ = now;
  rows_.clear();
  rows_.reserve(queues_.size());
  for (size_t i = 0; i < queues_.size(); ++i) rows_.emplace_back(this, i);
}

}  // namespace vnk
