/*
 * Asks for a new node and moves one outbound entry to it. ReAddressEntry warns or refuses first,
 * then runs DialogNetAddr, which writes straight into the request's target address. ReAddress runs
 * only after the dialog ends with DID_OK, and Conclude turns its outcome into the caller's
 * Reaction. Leaving at an earlier step returns Reaction::None().
 */
#include "ui/readdress.h"

#include <string>

#include "core/network.h"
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

constexpr int kAddressFieldLimit = int(NETWORK_ADDRESS_TEXT_MAX);

}  // namespace

bool DialogNetAddr::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      // Only net and node are cleared here; other fields of the caller's address keep what they
      // held.
      address_->net = 0;
      address_->node = 0;
      dialog.SetTextLimit(IDC_ADDR_FIELD, kAddressFieldLimit);
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] {
        std::string text = dialog.GetText(IDC_ADDR_FIELD, kAddressFieldLimit);
        // A file stays in the network of the outbound shown: its passwords
        // and routing are that network's.
        const size_t shown = program_.networks.current;
        TypedAddress typed;
        // The network is settled before CheckInNetwork runs, so an address of another network gets
        // its own message. Each failing branch leaves *address_ unwritten and the dialog open for
        // another try.
        if (!FindAddressNetwork(program_, text, &typed, shown)) {
          dialog.SetFocus(IDC_ADDR_FIELD);
        } else if (typed.network != shown) {
          const std::vector<Network> all = program_.Networks();
          ShowMessageWith(program_, HWND_DESKTOP, StringResource(IDS_READDRESS_ERROR_TITLE),
                          MSG_OTHER_NETWORK, MB_OK | MB_ERROR,
                          {FormatNetworkAddress(typed.address, all[typed.network]),
                           all[typed.network].name});
          dialog.SetFocus(IDC_ADDR_FIELD);
        } else if (!CheckInNetwork(program_, text, &typed)) {
          dialog.SetFocus(IDC_ADDR_FIELD);
        } else {
          *address_ = typed.address;
          dialog.Dismiss(DID_OK);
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
  // The refusal is looked up only when the entry does not unsynch, so an entry gets either the
  // question or the refusal, not both.
  if (ReAddressUnsynchs(request.entries[0])) {
    if (ShowMessage(program, HWND_DESKTOP, StringResource(IDS_READDRESS_WARNING_TITLE),
                    MSG_READDRESS_UNSYNCH, MB_OKCANCEL | MB_WARNING) != MBID_OK)
      return Reaction::None();
  } else if (std::optional<Notice> refused = ReAddressRefusal(request.entries[0])) {
    ShowNotice(program, *refused);
    return Reaction::None();
  }
  // The dialog keeps a pointer to request.to, so request has to outlive it.
  DialogNetAddr procedure(program, &request.to);
  if (RunDialog(program, kContainerWindow, DLG_NETADDR, procedure) != DID_OK)
    return Reaction::None();
  OperatorQuestions questions(program);
  OutboundEntry* const entries[] = {entry};
  return Conclude(program, entries, ReAddress(OperationsOf(program), request, questions));
}

}  // namespace vnk
