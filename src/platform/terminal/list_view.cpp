/*
 * Draws a scrolling table of records in a terminal with FINAL CUT, and turns keys and mouse events
 * into selection moves and notify calls. Rows are pointers in records_, and each record's viewSlot
 * holds its index there, so a record is found without a search. Removing a row leaves a null hole,
 * which Compact closes later; code that relies on indices calls it first. Column widths derive
 * from measured_, which grows as records arrive and is rebuilt by MeasureAll. InsertAtEnd and
 * Remove do not repaint, so a batch of them needs a call such as Refresh before it shows.
 */
#include "platform/terminal/list_view.h"

#include <algorithm>
#include <cstring>

#include "platform/display_text.h"
#include "platform/terminal/session.h"

namespace vnk::terminal {

namespace {

using finalcut::FKey;
using finalcut::FPoint;
using finalcut::FString;

constexpr wchar_t kVertical = L'\u2502';    // │
constexpr wchar_t kHorizontal = L'\u2500';  // ─
constexpr wchar_t kCross = L'\u253C';       // ┼

// Column widths never grow past these (the last column takes the rest).
// The Address column fits "net/node.point" of five-digit numbers.
constexpr int kMaxWidth[kListColumnCount] = {17, 16, 8, 8, 11, 0};

bool IsAscii(std::string_view s) {
  // Where char is signed, bytes from 0x80 up are negative; without the cast the test would miss
  // them.
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// ASCII text counts one column per byte, which saves building a string for TextWidth.
int CellWidth(std::string_view s) {
  if (IsAscii(s)) return int(s.size());
  return int(TextWidth(std::string(s)));
}

// `text` aligned in `width` columns, cut when longer.
FString Aligned(const FString& text, int width, ColumnAlign align) {
  if (width <= 0) return FString();
  FString t = text;
  int w = int(finalcut::getColumnWidth(t));
  if (w > width) {
    // The cut text is measured again because the padding below is taken from w. With the old
    // width, pad would be negative and turn into a huge length as size_t.
    t = finalcut::getColumnSubString(t, 1, size_t(width));
    w = int(finalcut::getColumnWidth(t));
  }
  // With width 8 and a text of 3 columns, pad is 5: right alignment puts all 5 blanks in front,
  // centering puts 2 in front and 3 behind.
  int pad = width - w;
  int left = 0;
  if (align == ColumnAlign::kRight) left = pad;
  if (align == ColumnAlign::kCenter) left = pad / 2;
  return FString(size_t(left), L' ') + t + FString(size_t(pad - left), L' ');
}

// A cell as the screen shows it: escaped (platform/display_text.h); in the
// file name column a path too long for it is shortened from the left, so
// that the name at its end stays in view, a plain name from the right.
FString ShownCell(std::string_view cell, int column, int width) {
  if (cell.empty()) return FString();
  // Other columns are not shortened here; Aligned cuts them to their width.
  if (column != kListColumnCount - 1) return ToShown(cell);
  std::string shown = IsPlainDisplayText(cell) ? std::string(cell) : DisplayText(cell);
  auto columns = [](std::string_view utf8) {
    return finalcut::getColumnWidth(finalcut::FString(std::string(utf8)));
  };
  const size_t room = size_t(std::max(width, 0));
  if (shown.find('/') == std::string::npos) return ToF(ShortenRight(shown, room, columns));
  return ToF(ShortenLeft(shown, room, columns));
}

}  // namespace

RecordList::RecordList(finalcut::FWidget* parent) : finalcut::FWidget(parent) {
  setFocusable(true);
  // Every column gets an entry at once, since draw indexes columns_ for all of them even before
  // SetColumns.
  for (int c = 0; c < kListColumnCount; ++c) columns_.push_back({"", ColumnAlign::kLeft});
  hide();
}

// Fills every column whatever `count` is: missing ones get an empty title and left alignment,
// extra ones are ignored. The titles are part of the widths, so everything is measured again.
void RecordList::SetColumns(const ListColumn* columns, int count) {
  columns_.clear();
  for (int c = 0; c < kListColumnCount; ++c) {
    ListColumn col = c < count ? columns[c] : ListColumn{"", ColumnAlign::kLeft};
    columns_.push_back(col);
    titles_[size_t(c)] = col.title ? col.title : "";
  }
  MeasureAll();
  Repaint();
}

void RecordList::SetTitle(const std::string& text) {
  // Only the first newline splits: "a\nb\nc" gives "a" and "b\nc". Without one, the whole text is
  // the first line.
  size_t nl = text.find('\n');
  title1_ = text.substr(0, nl);
  title2_ = nl == std::string::npos ? std::string() : text.substr(nl + 1);
  Repaint();
}

void RecordList::SetEmptyText(const std::string& text) {
  if (text == emptyText_) return;
  emptyText_ = text;
  if (records_.empty()) Repaint();
}

void RecordList::InsertAtEnd(ListRecord* record) {
  if (record == nullptr) return;
  // The slot is the size before the push. Holes count in it, so it stays right while removals wait
  // for Compact.
  record->viewSlot = int32_t(records_.size());
  records_.push_back(record);
  MeasureRecord(record);
}

void RecordList::MeasurePrepared(PreparedRows* rows) const {
  // The columns measured are those of MeasureRecord.  Nothing of the view
  // is read: this runs beside it.
  rows->widest.fill(0);
  rows->unmeasured.clear();
  CellBuffer room;
  for (ListRecord* r : rows->records) {
    for (int c = 0; c < kListColumnCount - 1; ++c) {
      std::string_view cell = r->Cell(c, room);
      int& w = rows->widest[size_t(c)];
      // No text takes more columns than it has bytes.
      if (int(cell.size()) <= w) continue;
      if (!IsAscii(cell)) {
        // A record with a non-ASCII cell is put aside whole, for InsertPrepared to measure. Widths
        // already taken from its earlier cells do no harm, as both sides only keep the maximum.
        rows->unmeasured.push_back(r);
        break;
      }
      w = int(cell.size());
    }
  }
  rows->measured = true;
}

void RecordList::InsertPrepared(PreparedRows&& rows) {
  // The quick way needs measured rows and an empty list, because it replaces records_ outright.
  // Anything else goes through the base class.
  if (!rows.measured || !records_.empty()) {
    ListView::InsertPrepared(std::move(rows));
    return;
  }
  records_ = std::move(rows.records);
  rows.records.clear();
  holes_ = 0;
  for (size_t i = 0; i < records_.size(); ++i) records_[i]->viewSlot = int32_t(i);
  // The maximum keeps the width of the titles, which the prepared rows know nothing of.
  for (int c = 0; c < kListColumnCount - 1; ++c)
    measured_[size_t(c)] = std::max(measured_[size_t(c)], rows.widest[size_t(c)]);
  for (const ListRecord* r : rows.unmeasured) MeasureRecord(r);
  KeepSelectionVisible();
  Repaint();
}

void RecordList::Remove(ListRecord* record) {
  // The pointer is compared as well as the range, so a record that is not in this view, or was
  // already removed, is ignored.
  if (record == nullptr || record->viewSlot < 0 || size_t(record->viewSlot) >= records_.size() ||
      records_[size_t(record->viewSlot)] != record)
    return;
  size_t slot = size_t(record->viewSlot);
  // The hole keeps the other records' viewSlot valid and makes a removal cheap; shifting the rows
  // each time would touch all that follow.
  records_[slot] = nullptr;
  ++holes_;
  record->viewSlot = -1;
  if (selectedRecord_ == record) {
    // The selection moves to the row that follows (found when compacting).
    selectedRecord_ = nullptr;
    selected_ = long(slot);
  }
}

void RecordList::RemoveAll() {
  // Must run before the clear: with viewSlot at -1, a later Remove or Pick of such a record does
  // nothing.
  for (ListRecord* r : records_)
    if (r) r->viewSlot = -1;
  records_.clear();
  holes_ = 0;
  selectedRecord_ = nullptr;
  selected_ = -1;
  top_ = 0;
  MeasureAll();
  Repaint();
}

// Unlike RemoveAll, this follows no record pointer, so it can be called when the records no longer
// exist. Their viewSlot and the measured widths stay as they were, and nothing is repainted.
void RecordList::Forget() {
  records_.clear();
  holes_ = 0;
  selectedRecord_ = nullptr;
  selected_ = -1;
  top_ = 0;
}

// Closes the holes in place, keeps the order and renumbers each viewSlot. top_ is left alone;
// KeepSelectionVisible brings it back into range.
void RecordList::Compact() const {
  if (holes_ == 0) return;
  long newSelected = -1;
  size_t out = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i] == nullptr) continue;
    // The selection goes to the first remaining row at or after its old index. With A B C D and B
    // (index 1) removed, C arrives at i = 2 with out = 1, so row 1, now C, is selected.
    if (selected_ >= 0 && newSelected < 0 && long(i) >= selected_) newSelected = long(out);
    records_[out] = records_[i];
    records_[out]->viewSlot = int32_t(out);
    ++out;
  }
  records_.resize(out);
  holes_ = 0;
  // Nothing remained at or after the selection, as when the last row was removed: the new last row
  // takes it.
  if (selected_ >= 0 && newSelected < 0 && out > 0) newSelected = long(out) - 1;
  selected_ = newSelected;
  auto self = const_cast<RecordList*>(this);
  self->selectedRecord_ = selected_ >= 0 ? records_[size_t(selected_)] : nullptr;
}

// Only widens. A removed or shortened cell narrows its column no sooner than the next MeasureAll.
// The last column is skipped, as it takes whatever room is left.
void RecordList::MeasureRecord(const ListRecord* r) {
  CellBuffer room;
  for (int c = 0; c < kListColumnCount - 1; ++c) {
    std::string_view cell = r->Cell(c, room);
    int& w = measured_[size_t(c)];
    if (int(cell.size()) > w) w = std::max(w, CellWidth(cell));  // never wider than its bytes
  }
}

void RecordList::MeasureAll() {
  // Needed first, as the loop below follows every pointer and a hole is null.
  Compact();
  for (int c = 0; c < kListColumnCount; ++c) measured_[size_t(c)] = int(TextWidth(titles_[size_t(c)]));
  for (const ListRecord* r : records_) MeasureRecord(r);
}

// Measured columns get from 1 to kMaxWidth columns, and the last one the remainder. With all at
// their maximum, 60 for text and 5 * 3 around it make 75; a width of 100 then leaves 100 - 75 - 1
// = 24, the 1 being the blank before the last column.
std::array<int, kListColumnCount> RecordList::Widths() const {
  std::array<int, kListColumnCount> w{};
  int used = 0;
  for (int c = 0; c < kListColumnCount - 1; ++c) {
    w[size_t(c)] = std::min(std::max(measured_[size_t(c)], 1), kMaxWidth[c]);
    used += w[size_t(c)] + 3;  // " text " and the separator
  }
  w[kListColumnCount - 1] = std::max(int(getWidth()) - used - 1, 0);
  return w;
}

int RecordList::VisibleRows() const { return std::max(int(getHeight()) - kHeaderRows, 0); }

// For records whose text has changed: this rebuilds the widths, so columns can also shrink, while
// Refresh only paints again.
void RecordList::Invalidate() {
  MeasureAll();
  KeepSelectionVisible();
  Repaint();
}

void RecordList::Refresh() { Repaint(); }

// `records` must hold the same records in another order: only the number is compared, and the
// widths are kept.
void RecordList::Reorder(std::vector<ListRecord*> records) {
  Compact();
  if (records.size() != records_.size()) {
    ListView::Reorder(std::move(records));
    return;
  }
  records_ = std::move(records);
  for (size_t i = 0; i < records_.size(); ++i) records_[i]->viewSlot = int32_t(i);
  // The selection stays with its record, not with its index.
  selected_ = selectedRecord_ != nullptr ? selectedRecord_->viewSlot : -1;
  KeepSelectionVisible();
  Repaint();
}

PreparedRows RecordList::TakeRows() {
  Compact();
  PreparedRows rows;
  rows.records = std::move(records_);
  // Done here because RemoveAll below no longer sees these records: they have moved out of
  // records_.
  for (ListRecord* r : rows.records) r->viewSlot = -1;
  rows.measured = true;
  // Handing over the widths lets another view's InsertPrepared skip measuring. They include this
  // view's titles.
  for (int c = 0; c < kListColumnCount - 1; ++c) rows.widest[size_t(c)] = measured_[size_t(c)];
  RemoveAll();
  return rows;
}

void RecordList::MoveSelection(long rows) {
  Compact();
  // With nothing selected, any move goes to the first row, whatever its distance.
  MoveTo(selected_ < 0 ? 0 : selected_ + rows);
  Repaint();
}

void RecordList::Focus() {
  if (shown_) {
    setFocus();
    Repaint();
  }
  // Before Show the view takes the focus as it appears.
}

void RecordList::Show() {
  Compact();
  bool first = !shown_;
  // Set before Repaint, which does nothing while shown_ is false.
  shown_ = true;
  if (selectedRecord_ == nullptr && !records_.empty()) MoveTo(0);
  KeepSelectionVisible();
  if (first) show();
  setFocus();
  Repaint();
}

void RecordList::Pick(ListRecord* record) {
  Compact();
  if (record == nullptr || record->viewSlot < 0 || size_t(record->viewSlot) >= records_.size() ||
      records_[size_t(record->viewSlot)] != record)
    return;
  MoveTo(record->viewSlot);
  // The picked row stands near the top of the view when it had to scroll.
  Repaint();
}

ListRecord* RecordList::Selected() const {
  // Settles a pending removal first, so that the row after a removed selection is returned and not
  // null.
  Compact();
  return selectedRecord_;
}

size_t RecordList::Count() const {
  Compact();
  return records_.size();
}

ListRecord* RecordList::At(size_t index) const {
  Compact();
  return index < records_.size() ? records_[index] : nullptr;
}

FPoint RecordList::PopupPosition() const {
  if (enteredByMouse_) return lastClick_;
  // The selection may be scrolled out of view, so its row is clamped to the visible ones. The
  // position is then two columns in, on the line below that row.
  long row = selected_ >= 0 ? selected_ - top_ : 0;
  row = std::clamp(row, 0L, long(std::max(VisibleRows() - 1, 0)));
  return FPoint{getTermX() + 2, getTermY() + kHeaderRows + int(row) + 1};
}

// Callers may pass any index, even a negative one; it is clamped to the list. Scrolls if needed
// but leaves repainting to the caller.
void RecordList::MoveTo(long index) {
  Compact();
  if (records_.empty()) {
    selected_ = -1;
    selectedRecord_ = nullptr;
    return;
  }
  index = std::clamp(index, 0L, long(records_.size()) - 1);
  selected_ = index;
  selectedRecord_ = records_[size_t(index)];
  KeepSelectionVisible();
}

// Moves the view alone. The caller has to bring the selection back into it.
void RecordList::ScrollBy(long rows) {
  long maxTop = std::max(long(records_.size()) - VisibleRows(), 0L);
  top_ = std::clamp(top_ + rows, 0L, maxTop);
}

void RecordList::KeepSelectionVisible() {
  Compact();
  long rows = VisibleRows();
  long maxTop = std::max(long(records_.size()) - rows, 0L);
  // Scrolls no further than needed: with 10 rows, top_ at 0 and row 12 selected, top_ becomes 3
  // and row 12 is the last one shown.
  if (selected_ >= 0 && rows > 0) {
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + rows) top_ = selected_ - rows + 1;
  }
  top_ = std::clamp(top_, 0L, maxTop);
}

void RecordList::Repaint() {
  if (shown_ && isShown()) redraw();
}

// Follows the layout of Widths, with x counted from 1. A first column of width 5 covers x = 1 to
// 8, its separator included.
int RecordList::ColumnAt(int x) const {
  const auto widths = Widths();
  int start = 1;
  for (int c = 0; c < kListColumnCount - 1; ++c) {
    const int end = start + widths[size_t(c)] + 3;  // " text " and the separator
    if (x < end) return c;
    start = end;
  }
  return kListColumnCount - 1;
}

// `y` counts from 1 within the widget. Gives -1 for the header and for the space below the last
// record.
long RecordList::RowAt(int y) const {
  int row = y - kHeaderRows - 1;
  if (row < 0 || row >= VisibleRows()) return -1;
  long index = top_ + row;
  return index < long(records_.size()) ? index : -1;
}

void RecordList::draw() {
  Compact();
  const auto& wc = getColorTheme();
  const int width = int(getWidth());
  const auto widths = Widths();
  // Each line is padded to the full width, so that it covers what stood there before.
  auto line = [&](int y, const FString& text) {
    print() << FPoint{1, y} << Aligned(text, width, ColumnAlign::kLeft);
  };

  setColor(wc->dialog_fg, wc->dialog_bg);
  line(1, FString(L" ") + ToShown(title1_));
  line(2, FString(L" ") + ToShown(title2_));
  // A rule under the title, with the position in the list at its right.
  FString rule(size_t(width), kHorizontal);
  if (!records_.empty()) {
    // Appended piece by piece: " " + std::string gives GCC 12 a false
    // -Wrestrict (GCC bug 105651).
    std::string at1(1, ' ');
    at1 += std::to_string(selected_ + 1);
    at1 += '/';
    at1 += std::to_string(records_.size());
    at1 += ' ';
    FString pos = ToF(at1);
    // One cell of the rule stays to the right of the position: at width 40, " 3/12 " starts after
    // 33 cells and ends at 39. A view too narrow for it keeps the plain rule.
    int at = width - int(pos.getLength()) - 1;
    if (at > 0) rule = rule.left(size_t(at)) + pos + FString(size_t(width - at - int(pos.getLength())), kHorizontal);
  }
  line(3, rule);

  // Column titles, then a rule that crosses the separators.
  FString head;
  FString under;
  for (int c = 0; c < kListColumnCount; ++c) {
    int w = widths[size_t(c)];
    head += L' ';
    head += Aligned(ToF(titles_[size_t(c)]), w, columns_[size_t(c)].align);
    // With the two characters added below, this makes w + 3 cells, as in the title line, so the
    // crosses fall under the separators.
    under += FString(size_t(w + 1), kHorizontal);
    if (c < kListColumnCount - 1) {
      head += L' ';
      head += kVertical;
      under += kHorizontal;
      under += kCross;
    }
  }
  line(4, head);
  line(5, under);

  const int rows = VisibleRows();
  CellBuffer room;
  for (int r = 0; r < rows; ++r) {
    long index = top_ + r;
    FString text;
    bool isSelected = index == selected_;
    bool isMarked = false;
    if (index < long(records_.size())) {
      const ListRecord* rec = records_[size_t(index)];
      isMarked = rec->marked;
      for (int c = 0; c < kListColumnCount; ++c) {
        std::string_view cell = rec->Cell(c, room);
        // The mark takes the blank before the last column, so marking a record shifts no text.
        text += c == kListColumnCount - 1 && isMarked ? L'*' : L' ';
        text += Aligned(ShownCell(cell, c, widths[size_t(c)]), widths[size_t(c)],
                        columns_[size_t(c)].align);
        if (c < kListColumnCount - 1) {
          text += L' ';
          text += kVertical;
        }
      }
    } else if (r == 0 && records_.empty() && !emptyText_.empty()) {
      text = FString(L"  ") + ToShown(emptyText_);
    } else {
      // Rows without a record still carry the separators, so that the column lines run to the
      // bottom.
      for (int c = 0; c < kListColumnCount - 1; ++c) {
        text += FString(size_t(widths[size_t(c)] + 2), L' ');
        text += kVertical;
      }
    }
    if (isSelected && isMarked) {
      if (hasFocus())
        setColor(wc->selected_current_element_focus_fg, wc->selected_current_element_focus_bg);
      else
        setColor(wc->selected_current_element_fg, wc->selected_current_element_bg);
    } else if (isSelected) {
      if (hasFocus()) setColor(wc->current_element_focus_fg, wc->current_element_focus_bg);
      else setColor(wc->current_element_fg, wc->current_element_bg);
    } else if (isMarked) {
      setColor(wc->selected_list_fg, wc->selected_list_bg);
    } else {
      setColor(wc->list_fg, wc->list_bg);
    }
    // Without colours the selection is shown in reverse video, and on a
    // terminal without that by a ">" in its first column (always blank).
    const bool reverse = isSelected && Monochrome();
    if (reverse && !HasReverseVideo() && !text.isEmpty()) text[0] = L'>';
    const bool bold = isMarked && Monochrome();
    if (reverse) setReverse(true);
    if (bold) setBold(true);
    line(kHeaderRows + 1 + r, text);
    if (bold) setBold(false);
    if (reverse) setReverse(false);
  }
}

void RecordList::onKeyPress(finalcut::FKeyEvent* ev) {
  Compact();
  const FKey key = ev->key();
  // At least 1, so that the page keys still move the selection when no row fits.
  const long rows = std::max(VisibleRows(), 1);
  const long cur = selected_ < 0 ? -1 : selected_;
  switch (key) {
    case FKey::Up:
      MoveTo(cur < 0 ? 0 : cur - 1);
      break;
    case FKey::Down:
      MoveTo(cur + 1);
      break;
    case FKey::Page_up:
      // The view moves before the selection, so that the selected row keeps its place on the
      // screen: with 10 rows, top_ 20 and row 25 selected, top_ becomes 10 and row 15 is selected,
      // still the sixth line.
      top_ = std::max(top_ - rows, 0L);
      MoveTo(cur - rows);
      break;
    case FKey::Page_down:
      ScrollBy(rows);
      MoveTo(cur + rows);
      break;
    case FKey::Home:
      MoveTo(0);
      break;
    case FKey::End:
      MoveTo(long(records_.size()) - 1);
      break;
    case FKey::Return:
    case FKey::Enter:
      // Makes PopupPosition use the selected row and not the last click.
      enteredByMouse_ = false;
      ev->accept();
      if (notify) notify(CN_ENTER, selectedRecord_);
      return;
    case FKey::F1:
      ev->accept();
      if (notify) notify(CN_HELP, nullptr);
      return;
    default:
      return;  // the main window may want it
  }
  ev->accept();
  Repaint();
}

void RecordList::onMouseDown(finalcut::FMouseEvent* ev) {
  using finalcut::MouseButton;
  // The button comes with the keys held: Ctrl marks.
  const MouseButton button = ev->getButton();
  // Tested as a bit, since held keys are part of the value; comparing for equality would lose the
  // click with Ctrl.
  if ((button & MouseButton::Left) != MouseButton::Left) return;
  const bool control = (button & MouseButton::Control) == MouseButton::Control;
  setFocus();
  if (ev->getY() == kHeaderRows - 1) {  // the column titles
    if (headingClicked) headingClicked(ColumnAt(ev->getX()));
    return;
  }
  long index = RowAt(ev->getY());
  if (index >= 0) MoveTo(index);
  Repaint();
  if (index >= 0 && control && notify) notify(CN_TOGGLE_MARK, records_[size_t(index)]);
}

void RecordList::onMouseDoubleClick(finalcut::FMouseEvent* ev) {
  // Compared whole here, so a double click with Ctrl held does not count.
  if (ev->getButton() != finalcut::MouseButton::Left) return;
  // Only rows and the empty space below them count; not the titles.
  if (ev->getY() <= kHeaderRows) return;
  long index = RowAt(ev->getY());
  if (index >= 0) MoveTo(index);
  // Only noted here; onMouseUp sends the notification.
  pendingEnter_ = true;
  lastClick_ = ev->getTermPos();
  Repaint();
}

void RecordList::onMouseUp(finalcut::FMouseEvent* ev) {
  if (ev->getButton() != finalcut::MouseButton::Left || !pendingEnter_) return;
  // The pop-up opens on the release of the double click, so that the
  // release does not close it again.
  pendingEnter_ = false;
  long index = RowAt(lastClick_.getY() - getTermY() + 1);
  enteredByMouse_ = true;
  // A double click below the last record is reported too, with a null record.
  if (notify) notify(CN_ENTER, index >= 0 ? records_[size_t(index)] : nullptr);
}

void RecordList::onWheel(finalcut::FWheelEvent* ev) {
  Compact();
  long step = 3;
  if (ev->getWheel() == finalcut::MouseWheel::Up) ScrollBy(-step);
  else if (ev->getWheel() == finalcut::MouseWheel::Down) ScrollBy(step);
  // The selection follows into the visible rows.
  if (selected_ >= 0) {
    long rows = VisibleRows();
    if (selected_ < top_) MoveTo(top_);
    else if (rows > 0 && selected_ >= top_ + rows) MoveTo(top_ + rows - 1);
  }
  Repaint();
}

// The selected row has other colours with the focus than without, so both focus events repaint.
void RecordList::onFocusIn(finalcut::FFocusEvent*) { Repaint(); }

void RecordList::onFocusOut(finalcut::FFocusEvent*) { Repaint(); }

}  // namespace vnk::terminal
