#include "ui/poll.h"

#include <string>

#include "core/network.h"
#include "operations/poll.h"
#include "program/networks.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "resources/vnk_rc.h"
#include "ui/address_check.h"
#include "ui/dialog_commands.h"
#include "ui/flavor_buttons.h"
#include "ui/outcome_shown.h"
#include "ui/run_dialog.h"

namespace vnk {

namespace {

// The flavor word of each radio button.
constexpr FlavorButton kPollFlavors[] = {
    {IDC_POLL_NORMAL, FlavorWord(FLAVOR_NORMAL)}, {IDC_POLL_CRASH, FlavorWord(FLAVOR_CRASH)},
    {IDC_POLL_DIRECT, FlavorWord(FLAVOR_DIRECT)}, {IDC_POLL_HOLD, FlavorWord(FLAVOR_HOLD)},
    {IDC_POLL_LEAVE, FlavorWord(FLAVOR_LEAVE)}, {IDC_POLL_IMMEDIATE, FlavorWord(FLAVOR_IMMEDIATE)},
};

constexpr int kNodeFieldLimit = int(NETWORK_ADDRESS_TEXT_MAX);

}  // namespace

void DialogPoll::Ok(Dialog& dialog) {
  std::string text = dialog.GetText(IDC_POLL_NODE, kNodeFieldLimit);
  if (text.empty()) return;
  TypedAddress typed;
  if (!AcceptNetworkAddress(program_, text, &typed)) {
    dialog.SetFocus(IDC_POLL_NODE);
    return;
  }
  // The poll goes into the outbound of the address's network; the list
  // shown knows only the network shown.
  const bool shown = typed.network == program_.networks.current;
  PollRequest request;
  request.flavor = FlavorOf(flavorWord_);
  request.nodes.push_back(shown ? PollTargetOf(program_.outboundList, typed.address, request.flavor)
                                : PollTarget{typed.address, false});
  const Outcome outcome = Poll(OperationsFor(program_, typed.network), request);
  ShowOutcome(program_, outcome);
  if (outcome.nodes.at(0).status == ItemStatus::kDone) {
    reaction_ = shown ? ReactionOf(outcome.followUp) : Reaction::None();
    dialog.Dismiss(DID_OK);
    return;
  }
  dialog.SetFocus(IDC_POLL_NODE);
}

bool DialogPoll::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      reaction_ = Reaction::None();
      dialog.SetTextLimit(IDC_POLL_NODE, kNodeFieldLimit);
      dialog.SetCheck(IDC_POLL_NORMAL, true);
      flavorWord_ = FlavorWord(FLAVOR_NORMAL);
      return true;
    case DialogMessage::WM_CONTROL:
      if (event.notify == BN_CLICKED) {
        flavorWord_ = ClickedFlavor(kPollFlavors, event.id, flavorWord_);
      }
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] { Ok(dialog); });
  }
  return false;
}

Reaction RunPollDialog(Program& program, Window owner) {
  DialogPoll procedure(program);
  RunDialog(program, owner, DLG_POLL, procedure);
  return procedure.reaction();
}

}  // namespace vnk
