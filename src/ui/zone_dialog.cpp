#include "ui/zone_dialog.h"

#include <algorithm>

#include "core/address.h"
#include "core/config_record.h"
#include "operations/change_journal.h"
#include "program/outcome_applied.h"
#include "ui/dialog_commands.h"
#include "ui/outcome_shown.h"
#include "program/messages.h"
#include "ui/run_dialog.h"
#include "platform/file_system.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

std::vector<ZoneOutbound> FindZoneOutboundDirs(FileSystem& fs, const std::string& outboundDir) {
  std::vector<ZoneOutbound> list;
  const std::vector<std::string> dirs = ZoneOutbounds(fs, outboundDir);
  if (dirs.size() < 2) return list;
  for (const std::string& dir : dirs) list.push_back({-1, dir});
  return list;
}

void DialogZoneNumber::FindZoneOutbounds(Dialog& dialog) {
  outbounds_ = FindZoneOutboundDirs(program_.fs, program_.OutboundDir());
  for (ZoneOutbound& z : outbounds_) z.listIndex = dialog.ListInsert(IDC_ZONE_LIST, z.path);
}

void DialogZoneNumber::Ok(Dialog& dialog) {
  auto chosen = std::find_if(outbounds_.begin(), outbounds_.end(),
                             [&](const ZoneOutbound& z) { return z.listIndex == selection_; });
  if (selection_ < 0 || chosen == outbounds_.end()) {
    dialog.Dismiss(DID_CANCEL);
    return;
  }
  dialog.Dismiss(DID_OK);
  SetConfigText(program_.config.outboundDir, chosen->path);
  (void)SaveSettings(program_);
  SetCurrentZone(program_, program_.OutboundDir());
  // A merge or re-address a killed run left unfinished in that outbound is
  // finished or undone before it is read.
  Outcome recovered;
  (void)RecoverUnfinished(OperationsOf(program_), &recovered);
  ShowOutcome(program_, recovered);
  reaction_ = Reaction::Rescan().Retitled();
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
