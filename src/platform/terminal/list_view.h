// The outbound list on the terminal: six columns with titles and vertical
// separators under a two-line title, one row per record in insertion order,
// a selection bar, and scrolling.  The records stay in a vector and only the
// visible rows are drawn, so a large outbound inserts and removes fast: a
// record's index is kept in its viewSlot, a removal leaves a hole, and the
// holes are closed in one pass before the rows are next looked at.  A
// marked row is drawn in the colours the toolkit gives the items a list box
// has selected, with "*" in the blank before its name (bold, without
// colours), so that it shows as marked on every terminal.
#ifndef VNK_PLATFORM_TERMINAL_LIST_VIEW_H_
#define VNK_PLATFORM_TERMINAL_LIST_VIEW_H_

#include <final/final.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace vnk::terminal {

class RecordList final : public finalcut::FWidget, public ListView {
 public:
  explicit RecordList(finalcut::FWidget* parent);

  // CN_ENTER (record or null), CN_HELP and CN_TOGGLE_MARK go here.
  std::function<void(int notify, ListRecord* record)> notify;
  // A click on a column's title.
  std::function<void(int column)> headingClicked;

  // ListView
  void SetColumns(const ListColumn* columns, int count) override;
  void SetTitle(const std::string& text) override;
  void SetEmptyText(const std::string& text) override;
  void InsertAtEnd(ListRecord* record) override;
  // The widths of the cells of plain ASCII text (what most rows hold)
  // are measured here; rows with other text are measured as they go in.
  void MeasurePrepared(PreparedRows* rows) const override;
  // Into an empty view, measured: the rows are taken over as they stand.
  void InsertPrepared(PreparedRows&& rows) override;
  void Remove(ListRecord* record) override;
  void RemoveAll() override;
  void Invalidate() override;
  void Refresh() override;
  void Reorder(std::vector<ListRecord*> records) override;
  // The records with the widths measured of them, for InsertPrepared.
  PreparedRows TakeRows() override;
  void MoveSelection(long rows) override;
  void Focus() override;
  void Show() override;
  bool IsVisible() const override { return shown_; }
  void Pick(ListRecord* record) override;
  ListRecord* Selected() const override;
  size_t Count() const override;
  ListRecord* At(size_t index) const override;

  // Lets go of every record without touching it (they may be freed
  // already): the view is going away.
  void Forget();

  // Where a pop-up menu for the selected row opens: the last mouse click on
  // a row, or (from the keyboard) the selected row; terminal coordinates.
  finalcut::FPoint PopupPosition() const;
  // True while the last CN_ENTER came from the mouse.
  bool enteredByMouse() const { return enteredByMouse_; }

 protected:
  void draw() override;
  void onKeyPress(finalcut::FKeyEvent* ev) override;
  void onMouseDown(finalcut::FMouseEvent* ev) override;
  void onMouseUp(finalcut::FMouseEvent* ev) override;
  void onMouseDoubleClick(finalcut::FMouseEvent* ev) override;
  void onWheel(finalcut::FWheelEvent* ev) override;
  void onFocusIn(finalcut::FFocusEvent* ev) override;
  void onFocusOut(finalcut::FFocusEvent* ev) override;

 private:
  static constexpr int kHeaderRows = 5;  // two title lines, a rule, column titles, a rule

  void Compact() const;
  void MeasureRecord(const ListRecord* r);
  void MeasureAll();
  std::array<int, kListColumnCount> Widths() const;
  int VisibleRows() const;
  void MoveTo(long index);
  void ScrollBy(long rows);
  void KeepSelectionVisible();
  void Repaint();
  // The record index under a widget row (1-based y), or -1.
  long RowAt(int y) const;
  // The column whose title lies under widget column x (1-based), or -1.
  int ColumnAt(int x) const;

  std::vector<ListColumn> columns_;
  std::array<std::string, kListColumnCount> titles_;
  std::string title1_, title2_;
  std::string emptyText_;  // shown while there is no row
  mutable std::vector<ListRecord*> records_;  // null: a removed record's hole
  mutable size_t holes_ = 0;
  mutable long selected_ = -1;  // index into records_ (compacted), -1: none
  ListRecord* selectedRecord_ = nullptr;
  long top_ = 0;  // first visible row
  std::array<int, kListColumnCount> measured_{};
  bool shown_ = false;
  bool pendingEnter_ = false;  // a double click waits for its release
  bool enteredByMouse_ = false;
  finalcut::FPoint lastClick_{};
};

}  // namespace vnk::terminal

#endif  // VNK_PLATFORM_TERMINAL_LIST_VIEW_H_
