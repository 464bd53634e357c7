/*
 * Finds text in the rows of the outbound list by substring. RunSearch takes the text from
 * DialogSearch and keeps it in program.searchText; SearchNext reuses that, or falls back to
 * RunSearch when it is empty. Both end in Search, which starts from the selected row and answers
 * with a Pick reaction for the row found, or with a message and no reaction.
 */
#include "ui/list_search.h"

#include "core/address.h"
#include "ui/dialog_commands.h"
#include "ui/help.h"
#include "program/messages.h"
#include "ui/run_dialog.h"
#include "outbound/outbound_entry.h"
#include "platform/file_system.h"
#include "program/list_display.h"
#include "program/program.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The field's limit and the read of it.
inline constexpr int kTextLimit = 59;
inline constexpr int kTextBuffer = kTextLimit + 1;

// `lowerNeedle` must already be in lower case, since only the haystack is folded here.
bool Holds(std::string_view haystack, std::string_view lowerNeedle) {
  if (lowerNeedle.size() > haystack.size()) return false;
  return ToLowerAscii(haystack).find(lowerNeedle) != std::string::npos;
}

Reaction Search(Program& program, const std::string& text) {
  ListView& view = program.ui.List();
  ListRecord* found = FindRow(view, text, view.Selected());
  if (found == nullptr) {
    ShowMessageWith(program, HWND_DESKTOP, nullptr, MSG_SEARCH_NOT_FOUND,
                    MB_OK | MB_INFORMATION, {text});
    return Reaction::None();
  }
  return Reaction::Pick(found);
}

}  // namespace

bool RowHolds(const OutboundEntry& entry, std::string_view text) {
  if (text.empty()) return false;
  const std::string needle = ToLowerAscii(text);
  if (Holds(entry.name, needle) ||
      Holds(entry.listedPath, needle))
    return true;
  const NetAddress& a = entry.address;
  if (a.net == 0 && a.node == 0) return false;  // a file of no node ("N/A")
  return Holds(FormatNetNode(a), needle) ||
         Holds(std::to_string(a.zone) + ":" + FormatNetNode(a), needle);
}

ListRecord* FindRow(const ListView& view, std::string_view text, const ListRecord* from) {
  const size_t count = view.Count();
  if (count == 0 || text.empty()) return nullptr;
  size_t start = 0;  // the index after `from`
  for (size_t i = 0; from != nullptr && i < count; ++i) {
    if (view.At(i) == from) {
      start = i + 1;
      break;
    }
  }
  for (size_t n = 0; n < count; ++n) {
    // With 5 rows and `from` at index 3, start is 4 and the order is 4, 0, 1, 2, 3. When `from` is
    // the last row, start equals count and the modulo brings it back to 0.
    ListRecord* r = view.At((start + n) % count);
    if (const OutboundEntry* e = EntryOfRow(r); e != nullptr && RowHolds(*e, text)) return r;
  }
  return nullptr;
}

bool DialogSearch::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      dialog.SetTextLimit(IDC_SEARCH_TEXT, kTextLimit);
      dialog.SetText(IDC_SEARCH_TEXT, program_.searchText);
      dialog.SetFocus(IDC_SEARCH_TEXT);
      // The end lies far beyond kTextLimit, so the selection covers the whole text and typing
      // replaces it.
      dialog.SelectText(IDC_SEARCH_TEXT, 0, 0x7FFF);
      return true;
    case DialogMessage::WM_CONTROL:
      SelectTextOnFocus(dialog, event, IDC_SEARCH_TEXT, IDC_SEARCH_TEXT);
      return true;
    case DialogMessage::WM_COMMAND:
      if (event.id == DID_OK) {
        // text_ is filled only on OK; after a cancel it stays empty.
        text_ = dialog.GetText(IDC_SEARCH_TEXT, kTextBuffer);
        dialog.Dismiss(DID_OK);
      } else {
        dialog.Dismiss(DID_CANCEL);
      }
      return true;
    case DialogMessage::WM_HELP:
      RouteDialogHelp(program_, dialog);
      return true;
  }
  return false;
}

Reaction RunSearch(Program& program, Window owner) {
  DialogSearch procedure(program);
  // An empty text returns before program.searchText is written, so the previous text remains
  // available to SearchNext.
  if (RunDialog(program, owner, DLG_SEARCH, procedure) != DID_OK || procedure.text().empty())
    return Reaction::None();
  program.searchText = procedure.text();
  return Search(program, program.searchText);
}

Reaction SearchNext(Program& program, Window owner) {
  if (program.searchText.empty()) return RunSearch(program, owner);
  return Search(program, program.searchText);
}

}  // namespace vnk
