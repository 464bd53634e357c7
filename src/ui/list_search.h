// Searching the outbound list: "/" or F7 asks for a text (dialog 2400, "VNK
// Search") and moves the selection to the next row whose file name, path
// or address holds it, letter case ignored; "n" looks for the same text
// again.  The search starts after the selected row and goes on from the
// top; when no row holds the text, message 4071 says so and the
// selection stays.
//
// A row's texts: its file's name as on disk and as shown, the line of an
// attach list or request it shows, and for a row of a node the node's
// address as "net/node" and "zone:net/node" (on every row of the node,
// also those that do not show it).
#ifndef VNK_UI_LIST_SEARCH_H_
#define VNK_UI_LIST_SEARCH_H_

#include <string>
#include <string_view>

#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

// True when one of the entry's texts holds `text` (ASCII letters in either
// case); an empty text is held by no row.
bool RowHolds(const OutboundEntry& entry, std::string_view text);

// The first row after `from` (from the first row when `from` is null or
// not in the view), going on from the top, that holds `text`; `from`
// itself comes last.  Null when none does.
ListRecord* FindRow(const ListView& view, std::string_view text, const ListRecord* from);

// The search dialog: the last text is offered, selected; OK takes the text
// typed (an empty one is no search), Cancel leaves everything.
class DialogSearch : public DialogProcedure {
 public:
  explicit DialogSearch(Program& program) : program_(program) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;
  const std::string& text() const { return text_; }

 private:
  Program& program_;
  std::string text_;
};

// "/" and F7: asks for the text, then searches (program.searchText keeps it).
Reaction RunSearch(Program& program, Window owner);
// "n": searches for the last text again; asks for one when there is none.
Reaction SearchNext(Program& program, Window owner);

}  // namespace vnk

#endif  // VNK_UI_LIST_SEARCH_H_
