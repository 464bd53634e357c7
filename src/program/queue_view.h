// The queue summary on screen: in place of the outbound list's rows, one
// row per node and point with what waits for it (outbound/queue_summary.h),
// made from the same scan as the list.  Its six columns:
//
//   Address   "net/node", ".point" behind it for a point
//   Files     the objects waiting
//   Bytes     their sizes added up
//   Oldest    how long the longest-waiting one has waited: "45s", "12m",
//             "3h 05m", "2d 04h"; empty when nothing waits
//   Tries     the tries the mailer counted; empty for none
//   Waiting   the bytes by flavor ("Crash 60  Normal 472  Requests 51"),
//             then what stands at the node: "busy", "calling", "held"
//
// While the summary is shown the list's rows wait aside, as the view
// measured them, and go back as they were; a rescan or display pass
// meanwhile makes both anew.  The summary's rows name no entry (EntryOfRow
// gives null), so that no action of a row runs on one.
#ifndef VNK_PROGRAM_QUEUE_VIEW_H_
#define VNK_PROGRAM_QUEUE_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/list_order.h"
#include "core/net_address.h"
#include "outbound/queue_summary.h"
#include "platform/ui.h"

namespace vnk {

struct Program;
class QueueView;

// Columns of the summary, from the left.
enum : int {
  QUEUE_COLUMN_ADDRESS = 0,
  QUEUE_COLUMN_FILES = 1,
  QUEUE_COLUMN_BYTES = 2,
  QUEUE_COLUMN_OLDEST = 3,
  QUEUE_COLUMN_TRIES = 4,
  QUEUE_COLUMN_WAITING = 5,
};

// The row of one node or point.
struct QueueRow final : ListRecord {
  QueueRow(const QueueView* view, size_t index) : view_(view), index_(index) {}
  std::string_view Cell(int column, CellBuffer& room) const override;
  const NodeQueue& queue() const;

 private:
  const QueueView* view_;
  size_t index_;
};

// "12m" and the like: how long `seconds` are, in the two largest units.
std::string_view AgeText(int64_t seconds, std::string* out);

class QueueView {
 public:
  QueueView() = default;
  QueueView(const QueueView&) = delete;
  QueueView& operator=(const QueueView&) = delete;

  bool shown() const { return shown_; }
  size_t size() const { return rows_.size(); }
  const std::vector<NodeQueue>& queues() const { return queues_; }
  // The summary's row `record` of the view, or null (a row of the list).
  const QueueRow* RowOf(const ListRecord* record) const;
  // Notes the node of `selected` when it is a row of the summary, for the
  // summary the next display pass makes.
  void KeepSelected(const ListRecord* selected);
  // Lets go of the summary and the rows aside without touching a view (the
  // view has been emptied).  The summary stays shown: the next display pass
  // shows it anew, at the node KeepSelected noted.
  void Forget();

 private:
  friend void ShowQueueSummary(Program& program);
  friend void ShowListAgain(Program& program, std::optional<NetAddress> node);
  friend void RefreshQueueSummary(Program& program, bool rowsAnew);
  friend void SetListOrder(Program& program, const ListOrder& order);
  friend struct QueueRow;
  // Makes the rows of the list's summary, aged to `now` (seconds since
  // 1970, UTC).
  void Make(std::vector<NodeQueue>&& queues, int64_t now);

  bool shown_ = false;
  std::vector<NodeQueue> queues_;
  std::vector<QueueRow> rows_;
  int64_t now_ = 0;
  // The list's rows while the summary is shown, as the view measured them,
  // and the one that was selected.
  PreparedRows listAside_;
  ListRecord* listSelected_ = nullptr;
  // The node of the summary's row selected when it was last let go of.
  std::optional<NetAddress> selectedNode_;
};

// Puts the summary of the outbound list into the view in place of the
// list's rows (which wait aside), its own columns titled; the row of the
// node of the row selected in the list is picked.
void ShowQueueSummary(Program& program);
// Puts the list's rows back in place of the summary, and picks the first
// row (in the order shown) of `node` when given, else the row selected
// before.
void ShowListAgain(Program& program, std::optional<NetAddress> node = std::nullopt);
// While the summary is shown, the summary made anew from the list: after a
// display pass (`rowsAnew`: the rows it just made, program.rows, go aside
// in place of the old ones), or after a change in place (the rows aside
// stay, but those whose entries went).
void RefreshQueueSummary(Program& program, bool rowsAnew);

}  // namespace vnk

#endif  // VNK_PROGRAM_QUEUE_VIEW_H_
