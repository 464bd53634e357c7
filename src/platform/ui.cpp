/*
 * Builds list operations from the list's own calls (At, Pick, RemoveAll), fits key hints to a
 * width and gives dialogs a fallback event handler.
 */
#include "platform/ui.h"

namespace vnk {

namespace {

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte letter counts
// one, as does a double-width character.
size_t Columns(const std::string& s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string JoinHints(const std::vector<KeyHint>& hints, size_t count, bool full,
                      const char* gap) {
  std::string line;
  for (size_t i = 0; i < count; ++i) {
    const KeyHint& h = hints[i];
    if (i > 0) line += gap;
    line += full ? h.key : h.shortKey;
    const std::string& label = full ? h.label : h.shortLabel;
    if (!label.empty()) line += " " + label;
  }
  return line;
}

}  // namespace

std::string ListRecord::Text(int column) const {
  CellBuffer room;
  return std::string(Cell(column, room));
}

void ListView::Reorder(std::vector<ListRecord*> records) {
  // Taken before RemoveAll, because the selection is restored by record, not by row number.
  ListRecord* selected = Selected();
  RemoveAll();
  for (ListRecord* r : records) InsertAtEnd(r);
  Invalidate();
  if (selected != nullptr) Pick(selected);
}

PreparedRows ListView::TakeRows() {
  PreparedRows rows;
  rows.records.reserve(Count());
  for (size_t i = 0, n = Count(); i < n; ++i) rows.records.push_back(At(i));
  RemoveAll();
  return rows;
}

// With no selection the move starts from row 0, so +1 picks the second row. In five rows, +10 from
// row 3 gives 13, clamped to 4.
void ListView::MoveSelection(long rows) {
  const size_t count = Count();
  if (count == 0) return;
  const ListRecord* selected = Selected();
  long at = 0;
  for (size_t i = 0; selected != nullptr && i < count; ++i)
    if (At(i) == selected) at = long(i);
  at += rows;
  if (at < 0) at = 0;
  if (at >= long(count)) at = long(count) - 1;
  Pick(At(size_t(at)));
}

std::string FitKeyHints(const std::vector<KeyHint>& hints, size_t columns) {
  std::string line = JoinHints(hints, hints.size(), true, "  ");
  if (Columns(line) <= columns) return line;
  line = JoinHints(hints, hints.size(), false, "  ");
  if (Columns(line) <= columns) return line;
  // The first pass keeps all hints and only narrows the gap; later ones drop hints from the end.
  for (size_t count = hints.size(); count > 0; --count) {
    line = JoinHints(hints, count, false, " ");
    if (Columns(line) <= columns) return line;
  }
  return std::string();
}

// Messages other than a command are ignored and leave the dialog open.
void DefaultDialogHandling(Dialog& dialog, const DialogEvent& event) {
  if (event.message == DialogMessage::WM_COMMAND) dialog.Dismiss(event.id);
}

}  // namespace vnk
