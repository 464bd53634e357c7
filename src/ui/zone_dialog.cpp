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
#include "platform/hex.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// Orders the base outbound first, then the zones by number.
bool ZoneOrder(const std::string& a, const std::string& b) {
  size_t da = a.find('.'), db = b.find('.');
  if ((da == std::string::npos) != (db == std::string::npos)) return da == std::string::npos;
  if (da == std::string::npos) return a < b;
  uint32_t za = LeadingHex16(std::string_view(a).substr(da + 1));
  uint32_t zb = LeadingHex16(std::string_view(b).substr(db + 1));
  if (za != zb) return za < zb;
  return a < b;
}

}  // namespace

std::vector<ZoneOutbound> FindZoneOutboundDirs(FileSystem& fs, const std::string& outboundDir) {
  std::string base = BaseOutbound(outboundDir);
  size_t slash = base.find_last_of('/');
  // A relative outbound keeps relative paths: the parent is then the
  // working directory.
  std::string parent = slash == std::string::npos ? std::string() : base.substr(0, slash);
  std::string baseName = slash == std::string::npos ? base : base.substr(slash + 1);
  if (slash == 0) parent = std::string("/");  // = "/" gives GCC 12 a false -Wrestrict (GCC bug 105651)

  std::vector<std::string> names;
  if (auto search = fs.Search(parent, baseName + "*", SearchKind::kDirectories)) {
    FileInfo info;
    while (search->Next(&info)) {
      const std::string& name = info.name;
      if (EqualsNoCase(name, baseName)) {
        names.push_back(name);
      } else if (name.size() > baseName.size() + 1 && name[baseName.size()] == '.' &&
                 EqualsNoCase(name.substr(0, baseName.size()), baseName) &&
                 IsHexText(name.substr(baseName.size() + 1)) &&
                 name.find('.', baseName.size() + 1) == std::string::npos) {
        names.push_back(name);
      }
    }
  }
  std::vector<ZoneOutbound> list;
  if (names.size() < 2) return list;
  std::sort(names.begin(), names.end(), ZoneOrder);
  for (const std::string& name : names) list.push_back({-1, JoinPath(parent, name)});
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
