#include "settings/config_dialog.h"

#include "nodelist/lookup.h"
#include "core/address.h"
#include "outbound/list_display.h"
#include "outbound/scan.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "resources/dialog_templates.h"
#include "resources/vnk_rc.h"
#include "core/help.h"
#include "core/messages.h"

namespace vnk {

namespace {

// Read lengths: the buffer sizes of the fields.
inline constexpr int kAddressLength = 20;
inline constexpr int kNameLength = 29;
inline constexpr int kDirLength = 256;

// Directories are stored without a trailing separator: other code joins
// names to them.
std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

bool DialogConfig::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      Init(dialog);
      return true;
    case DialogMessage::WM_CONTROL:
      if (event.id >= IDC_CFG_ADDRESS && event.id <= IDC_CFG_OUTBOUND_DIR &&
          event.notify == EN_SETFOCUS) {
        dialog.SelectText(event.id, 0, 0x7FFF);
      }
      return true;
    case DialogMessage::WM_COMMAND:
      if (event.id == DID_OK) {
        Ok(dialog);
      } else if (event.id == DID_CANCEL) {
        // The fields went straight into the record while they were checked:
        // bring back what is stored.
        LoadConfig(&config);
        dialog.Dismiss(DID_CANCEL);
      }
      return true;
    case DialogMessage::WM_HELP:
      RouteDialogHelp(dialog);
      return true;
  }
  return false;
}

void DialogConfig::Init(Dialog& dialog) {
  changed_ = false;
  outboundChanged_ = false;
  startAddress_ = FormatAddress(config.ownAddress);

  dialog.SetCheck(IDC_CFG_NO_CONFIRM, (config.options & OPT_NO_CONFIRM) != 0);
  dialog.SetText(IDC_CFG_ADDRESS, startAddress_);
  dialog.SetText(IDC_CFG_BBS_NAME, ConfigText(config.bbsName));
  dialog.SetText(IDC_CFG_SYSOP_NAME, ConfigText(config.sysopName));
  dialog.SetText(IDC_CFG_NODELIST_DIR, ConfigText(config.nodelistDir));
  dialog.SetText(IDC_CFG_OUTBOUND_DIR, ConfigText(config.outboundDir));
  dialog.SetTextLimit(IDC_CFG_ADDRESS, kAddressLength);
  dialog.SetTextLimit(IDC_CFG_BBS_NAME, kNameLength);
  dialog.SetTextLimit(IDC_CFG_SYSOP_NAME, kNameLength);
  dialog.SetTextLimit(IDC_CFG_NODELIST_DIR, kDirLength);
  dialog.SetTextLimit(IDC_CFG_OUTBOUND_DIR, kDirLength);

  int focus = DID_OK;
  for (int id : {IDC_CFG_ADDRESS, IDC_CFG_BBS_NAME, IDC_CFG_SYSOP_NAME, IDC_CFG_NODELIST_DIR,
                 IDC_CFG_OUTBOUND_DIR}) {
    if (dialog.GetText(id, kDirLength).empty()) {
      focus = id;
      break;
    }
  }
  dialog.SetFocus(focus);
  start_ = config;
}

void DialogConfig::Ok(Dialog& dialog) {
  // The address is checked against the nodelist directory the dialog
  // shows when that exists (on a first run there is no other); the
  // directory itself is checked after the address.
  std::string typedNodelistDir =
      WithoutTrailingSlash(dialog.GetText(IDC_CFG_NODELIST_DIR, kDirLength));
  if (!typedNodelistDir.empty() && DirectoryExists(typedNodelistDir))
    SetConfigText(config.nodelistDir, typedNodelistDir);
  std::string addressText = dialog.GetText(IDC_CFG_ADDRESS, kAddressLength);
  NetAddress address;
  // A session of its own for this one check, until the program's is passed in.
  NodelistSession nodelist(Fs());
  if (!CheckOperatorAddress(nodelist, UI(), config, addressText, &address)) {
    dialog.SetFocus(IDC_CFG_ADDRESS);
    return;
  }

  // These texts stay in the record even when a later test fails; Cancel
  // brings back the stored record.
  SetConfigText(config.bbsName, dialog.GetText(IDC_CFG_BBS_NAME, kNameLength));
  SetConfigText(config.sysopName, dialog.GetText(IDC_CFG_SYSOP_NAME, kNameLength));
  SetConfigText(config.nodelistDir, typedNodelistDir);
  std::string nodelistDir = ConfigText(config.nodelistDir);
  if (nodelistDir.empty() || !DirectoryExists(nodelistDir)) {
    ShowMessage(HWND_DESKTOP, nullptr, MSG_NO_NODELIST_PATH, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_CFG_NODELIST_DIR);
    return;
  }

  SetConfigText(config.outboundDir,
                WithoutTrailingSlash(dialog.GetText(IDC_CFG_OUTBOUND_DIR, kDirLength)));
  std::string outboundDir = ConfigText(config.outboundDir);
  if (outboundDir.empty() || !DirectoryExists(outboundDir)) {
    ShowMessage(HWND_DESKTOP, nullptr, MSG_NO_OUTBOUND_PATH, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_CFG_OUTBOUND_DIR);
    return;
  }
  // The own address first: the base outbound serves the own zone, so the
  // zone of the outbound follows from the address being set.
  config.ownAddress = address;
  if (!SetCurrentZone(outboundDir)) {
    dialog.SetFocus(IDC_CFG_OUTBOUND_DIR);
    return;
  }
  outboundChanged_ =
      !EqualsNoCase(outboundDir, ConfigText(start_.outboundDir)) && ListViewCreated();
  changed_ = !EqualsNoCase(addressText, startAddress_) ||
             !EqualsNoCase(outboundDir, ConfigText(start_.outboundDir)) ||
             !EqualsNoCase(nodelistDir, ConfigText(start_.nodelistDir)) ||
             !EqualsNoCase(ConfigText(config.bbsName), ConfigText(start_.bbsName)) ||
             !EqualsNoCase(ConfigText(config.sysopName), ConfigText(start_.sysopName));
  bool noConfirm = dialog.GetCheck(IDC_CFG_NO_CONFIRM);
  if (noConfirm != ((config.options & OPT_NO_CONFIRM) != 0)) {
    if (noConfirm) config.options |= OPT_NO_CONFIRM;
    else config.options &= uint8_t(~OPT_NO_CONFIRM);
    changed_ = true;
  }

  dialog.Dismiss(DID_OK);
  if (changed_) SaveConfig(config);
  if (outboundChanged_) {
    SetListTitle();
    ScanOutbound();
  }
}

int RunConfigDialog(Window owner) {
  DialogConfig procedure;
  return UI().RunDialog(owner, *FindDialogTemplate(DLG_CONFIG), procedure);
}

}  // namespace vnk
