/*
 * Queues an orphaned entry with a flavor the operator picks. UnOrphanEntry checks for a refusal
 * first, then DialogFlavor gathers the choice and hands it over through a shared word on OK. That
 * word becomes the request's flavor, and Conclude makes the Reaction from the outcome.
 */
#include "ui/unorphan.h"

#include <optional>

#include "operations/unorphan.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "resources/vnk_rc.h"
#include "ui/dialog_commands.h"
#include "ui/flavor_buttons.h"
#include "ui/outcome_shown.h"
#include "ui/run_dialog.h"

namespace vnk {

namespace {

constexpr FlavorButton kFlavors[] = {
    {IDC_FLAVOR_NORMAL, FlavorWord(FLAVOR_NORMAL)}, {IDC_FLAVOR_CRASH, FlavorWord(FLAVOR_CRASH)},
    {IDC_FLAVOR_DIRECT, FlavorWord(FLAVOR_DIRECT)}, {IDC_FLAVOR_HOLD, FlavorWord(FLAVOR_HOLD)},
    {IDC_FLAVOR_LEAVE, FlavorWord(FLAVOR_LEAVE)}, {IDC_FLAVOR_IMMEDIATE, FlavorWord(FLAVOR_IMMEDIATE)},
};

}  // namespace

bool DialogFlavor::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      dialog.SetCheck(IDC_FLAVOR_NORMAL, true);
      // Set together with the checked button, so that OK without a click still sends as Normal.
      choice_ = FlavorWord(FLAVOR_NORMAL);
      return true;
    case DialogMessage::WM_CONTROL:
      if (event.notify == BN_CLICKED) {
        choice_ = ClickedFlavor(kFlavors, event.id, choice_);
      }
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] {
        *flavorWord_ |= choice_;
        // The choice is merged with OR, so the caller's word has to start at 0: flavors 1 and 2
        // merged (65536 | 131072 = 196608) would read as 3.
        dialog.Dismiss(DID_OK);
      });
  }
  return false;
}

Reaction UnOrphanEntry(Program& program, OutboundEntry* entry) {
  UnOrphanRequest request;
  request.items.push_back(UnOrphanItemOf(program.outboundList, *entry));
  // Asked before the dialog opens, so the operator picks no flavor for an entry that is then
  // turned down.
  if (std::optional<Notice> refused = UnOrphanRefusal(request.items[0])) {
    ShowNotice(program, *refused);
    return Reaction::None();
  }
  uint32_t flavorWord = 0;
  DialogFlavor procedure(program, &flavorWord);
  if (RunDialog(program, kContainerWindow, DLG_FLAVOR, procedure) != DID_OK)
    return Reaction::None();
  request.flavor = FlavorOf(flavorWord);
  OutboundEntry* const entries[] = {entry};
  return Conclude(program, entries, UnOrphan(OperationsOf(program), request));
}

}  // namespace vnk
