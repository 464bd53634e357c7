#include "ui/readdress.h"

#include <string>

#include "operations/readdress.h"
#include "program/messages.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/address_check.h"
#include "ui/dialog_commands.h"
#include "ui/operator_questions.h"
#include "ui/outcome_shown.h"
#include "ui/run_dialog.h"

namespace vnk {

namespace {

constexpr int kAddressFieldLimit = 20;

}  // namespace

bool DialogNetAddr::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      address_->net = 0;
      address_->node = 0;
      dialog.SetTextLimit(IDC_ADDR_FIELD, kAddressFieldLimit);
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] {
        NetAddress typed = *address_;
        std::string text = dialog.GetText(IDC_ADDR_FIELD, kAddressFieldLimit);
        if (AcceptOperatorAddress(program_.nodelist, program_.ui, program_.config, text, &typed)) {
          *address_ = typed;
          dialog.Dismiss(DID_OK);
        } else {
          dialog.SetFocus(IDC_ADDR_FIELD);
        }
      });
    case DialogMessage::WM_CONTROL:
      return true;
  }
  return false;
}

Reaction ReAddressEntry(Program& program, OutboundEntry* entry) {
  ReAddressRequest request;
  request.entries.push_back(RefOf(*entry));
  if (ReAddressUnsynchs(request.entries[0])) {
    if (ShowMessage(program, HWND_DESKTOP, StringResource(IDS_READDRESS_WARNING_TITLE),
                    MSG_READDRESS_UNSYNCH, MB_OKCANCEL | MB_WARNING) != MBID_OK)
      return Reaction::None();
  } else if (std::optional<Notice> refused = ReAddressRefusal(request.entries[0])) {
    ShowNotice(program, *refused);
    return Reaction::None();
  }
  DialogNetAddr procedure(program, &request.to);
  if (RunDialog(program, kContainerWindow, DLG_NETADDR, procedure) != DID_OK)
    return Reaction::None();
  OperatorQuestions questions(program);
  OutboundEntry* const entries[] = {entry};
  return Conclude(program, entries, ReAddress(OperationsOf(program), request, questions));
}

}  // namespace vnk
