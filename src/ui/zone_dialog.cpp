/*
 * Lets the operator switch to another zone's outbound. The dialog collects the outbounds when it
 * starts, remembers the line picked, and on OK shows that outbound and recovers unfinished work in
 * it. The resulting Reaction is kept in the dialog object, where RunZoneDialog reads it after the
 * dialog has ended; without a successful choice it stays None.
 */
#include "ui/zone_dialog.h"

#include <algorithm>
#include <cstdio>

#include "core/address.h"
#include "core/config_record.h"
#include "operations/change_journal.h"
#include "operations/network_context.h"
#include "program/outcome_applied.h"
#include "ui/dialog_commands.h"
#include "ui/outcome_shown.h"
#include "program/messages.h"
#include "ui/run_dialog.h"
#include "platform/file_system.h"
#include "platform/hex.h"
#include "program/networks.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

std::vector<ZoneOutbound> FindZoneOutboundDirs(FileSystem& fs, const std::string& outboundDir) {
  std::vector<ZoneOutbound> list;
  for (ZoneDir& z : ZoneOutboundsOnDisk(fs, outboundDir, 0))
    list.push_back({-1, std::move(z.path), 0, z.zone});
  // A single outbound leaves nothing to change to, so one find is reported as an empty list. The
  // network field is 0 in every row here.
  if (list.size() < 2) list.clear();
  return list;
}

std::vector<ZoneOutbound> FindNetworkZoneOutbounds(FileSystem& fs,
                                                   const std::vector<Network>& all) {
  std::vector<ZoneOutbound> list;
  for (NetworkOutbound& z : NetworkOutbounds(fs, all))
    list.push_back({-1, std::move(z.dir), z.network, z.zone});
  // The count runs over all networks together: two networks with one outbound each give two rows
  // and are kept.
  if (list.size() < 2) list.clear();
  return list;
}

void DialogZoneNumber::FindZoneOutbounds(Dialog& dialog) {
  const std::vector<Network> all = program_.Networks();
  outbounds_ = FindNetworkZoneOutbounds(program_.fs, all);
  // Reads all[0] when there is at most one network, so Networks() has to give at least one. A
  // single network with a name still gets the longer row.
  const bool named = all.size() > 1 || !all[0].name.empty();
  for (ZoneOutbound& z : outbounds_) {
    std::string line = z.path;
    if (named) {
      char text[600];
      // A row over 599 characters is cut, but only on screen: Ok takes the directory from z.path.
      snprintf(text, sizeof text, StringResource(IDS_ZONE_ROW),
               NetworkZoneText(all[z.network], z.zone).c_str(), z.path.c_str());
      line = text;
    }
    // The index the list box returns is what later ties a selected line to its ZoneOutbound.
    z.listIndex = dialog.ListInsert(IDC_ZONE_LIST, line);
  }
}

void DialogZoneNumber::Ok(Dialog& dialog) {
  auto chosen = std::find_if(outbounds_.begin(), outbounds_.end(),
                             [&](const ZoneOutbound& z) { return z.listIndex == selection_; });
  // With nothing selected, OK ends as Cancel. The test for a negative selection is needed because
  // rows start with listIndex -1, which would match an empty selection.
  if (selection_ < 0 || chosen == outbounds_.end()) {
    dialog.Dismiss(DID_CANCEL);
    return;
  }
  dialog.Dismiss(DID_OK);
  ShowZoneOutbound(program_, chosen->network, chosen->path);
  // A merge or re-address a killed run left unfinished in that outbound is
  // finished or undone before it is read.
  Outcome recovered;
  (void)RecoverUnfinished(OperationsOf(program_), &recovered);
  ShowOutcome(program_, recovered);
  // Set only on this path, after the outbound has been switched and recovered, so the rescan reads
  // the new directory.
  reaction_ = Reaction::Rescan().Retitled();
  // Cleared last, since chosen points into this vector.
  outbounds_.clear();
}

bool DialogZoneNumber::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      reaction_ = Reaction::None();
      FindZoneOutbounds(dialog);
      selection_ = -1;
      if (outbounds_.empty()) {
        ShowMessage(program_, HWND_DESKTOP, StringResource(IDS_ZONE_CHANGE_TITLE),
                    MSG_ONLY_ONE_OUTBOUND, MB_OK | MB_INFORMATION);
        dialog.Dismiss(DID_CANCEL);
      }
      return true;
    case DialogMessage::WM_CONTROL:
      if (event.id == IDC_ZONE_LIST && (event.notify == LN_SELECT || event.notify == LN_ENTER)) {
        std::vector<int> sel = dialog.ListSelection(IDC_ZONE_LIST);
        // The selection is refreshed for Enter too, before Ok uses it, so Enter on a line acts on
        // that line.
        selection_ = sel.empty() ? -1 : sel.front();
        if (event.notify == LN_ENTER) Ok(dialog);
      }
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(
          program_, dialog, event, [&] { Ok(dialog); }, [&] { outbounds_.clear(); });
  }
  return false;
}

Reaction RunZoneDialog(Program& program, Window owner) {
  DialogZoneNumber procedure(program);
  RunDialog(program, owner, DLG_ZONE, procedure);
  return procedure.reaction();
}

}  // namespace vnk
