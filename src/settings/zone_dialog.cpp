/*
 * Finds the directories beside the configured outbound that belong to other zones, offers them in
 * a list box and makes the chosen one the configured outbound. WM_INITDLG fills outbounds_, list
 * events keep the selected line in selection_, and Ok matches the two to get the path. With fewer
 * than two directories the dialog shows a message and cancels itself.
 */
#include "settings/zone_dialog.h"

#include <algorithm>

#include "core/address.h"
#include "outbound/list_display.h"
#include "outbound/scan.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "resources/dialog_templates.h"
#include "resources/vnk_rc.h"
#include "core/config_record.h"
#include "core/help.h"
#include "core/messages.h"

namespace vnk {

namespace {

inline constexpr const char* kZoneChangeTitle = "VNK Zone Change";

// True for an empty string as well; the caller makes sure that at least one character follows the
// dot.
bool IsHex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// The zone a hex extension stands for, modulo 65536 as the current zone
// takes it (an extension of any length).
uint32_t ZoneOf(std::string_view hex) {
  uint32_t v = 0;
  for (char c : hex) {
    // Needs a string that passed IsHex. Setting bit 0x20 makes a letter lower case: 'F' becomes
    // 'f', which gives 5 + 10 = 15.
    int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    // The mask keeps the last four digits, so "10002" gives 2.
    v = ((v << 4) | uint32_t(d)) & 0xFFFF;
  }
  return v;
}

// Orders the base outbound first, then the zones by number.
bool ZoneOrder(const std::string& a, const std::string& b) {
  size_t da = a.find('.'), db = b.find('.');
  if ((da == std::string::npos) != (db == std::string::npos)) return da == std::string::npos;
  if (da == std::string::npos) return a < b;
  uint32_t za = ZoneOf(std::string_view(a).substr(da + 1));
  uint32_t zb = ZoneOf(std::string_view(b).substr(db + 1));
  // "out.002" (2) comes before "out.00a" (10). "out.2" and "out.002" are both zone 2, so their
  // names decide, which keeps the order definite.
  if (za != zb) return za < zb;
  return a < b;
}

}  // namespace

std::vector<ZoneOutbound> FindZoneOutboundDirs() {
  std::string base = BaseOutbound(ConfigText(config.outboundDir));
  size_t slash = base.find_last_of('/');
  // A relative outbound keeps relative paths: the parent is then the
  // working directory.
  std::string parent = slash == std::string::npos ? std::string() : base.substr(0, slash);
  std::string baseName = slash == std::string::npos ? base : base.substr(slash + 1);
  // For "/outbound" the part before the slash is empty, which would mean the working directory, so
  // the root is put back.
  if (slash == 0) parent = "/";

  std::vector<std::string> names;
  // The pattern also finds names such as "outbound2" or "outbound.old"; the tests in the loop drop
  // them.
  if (auto search = Fs().Search(parent, baseName + "*", SearchKind::kDirectories)) {
    FileInfo info;
    while (search->Next(&info)) {
      const std::string& name = info.name;
      if (EqualsNoCase(name, baseName)) {
        names.push_back(name);
      } else if (name.size() > baseName.size() + 1 && name[baseName.size()] == '.' &&
                 EqualsNoCase(name.substr(0, baseName.size()), baseName) &&
                 IsHex(name.substr(baseName.size() + 1)) &&
                 name.find('.', baseName.size() + 1) == std::string::npos) {
        names.push_back(name);
      }
    }
  }
  std::vector<ZoneOutbound> list;
  // A single directory leaves nothing to change to, and the dialog takes the empty list as the
  // sign for its message.
  if (names.size() < 2) return list;
  std::sort(names.begin(), names.end(), ZoneOrder);
  for (const std::string& name : names) list.push_back({-1, JoinPath(parent, name)});
  return list;
}

void DialogZoneNumber::FindZoneOutbounds(Dialog& dialog) {
  outbounds_ = FindZoneOutboundDirs();
  // Keeps the line the list box returns, so Ok need not assume that lines and vector positions
  // agree.
  for (ZoneOutbound& z : outbounds_) z.listIndex = dialog.ListInsert(IDC_ZONE_LIST, z.path);
}

void DialogZoneNumber::Ok(Dialog& dialog) {
  auto chosen = std::find_if(outbounds_.begin(), outbounds_.end(),
                             [&](const ZoneOutbound& z) { return z.listIndex == selection_; });
  // The sign test keeps "nothing selected" (-1) from matching an entry whose line is -1. OK
  // without a selection acts as Cancel.
  if (selection_ < 0 || chosen == outbounds_.end()) {
    dialog.Dismiss(DID_CANCEL);
    return;
  }
  dialog.Dismiss(DID_OK);
  // The path goes into the configuration first, because the zone is then set from
  // config.outboundDir.
  SetConfigText(config.outboundDir, chosen->path);
  SaveConfig(config);
  SetCurrentZone(ConfigText(config.outboundDir));
  SetListTitle();
  ScanOutbound();
  // Cleared last: chosen points into this vector.
  outbounds_.clear();
}

bool DialogZoneNumber::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      FindZoneOutbounds(dialog);
      selection_ = -1;
      if (outbounds_.empty()) {
        ShowMessage(HWND_DESKTOP, kZoneChangeTitle, MSG_ONLY_ONE_OUTBOUND, MB_OK | MB_INFORMATION);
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
      if (event.id == DID_OK) {
        Ok(dialog);
      } else if (event.id == DID_CANCEL) {
        outbounds_.clear();
        dialog.Dismiss(DID_CANCEL);
      }
      return true;
    case DialogMessage::WM_HELP:
      RouteDialogHelp(dialog);
      return true;
  }
  return false;
}

int RunZoneDialog(Window owner) {
  DialogZoneNumber procedure;
  return UI().RunDialog(owner, *FindDialogTemplate(DLG_ZONE), procedure);
}

}  // namespace vnk
