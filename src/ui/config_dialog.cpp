#include "ui/config_dialog.h"

#include "core/address.h"
#include "ui/dialog_commands.h"
#include "program/messages.h"
#include "ui/run_dialog.h"
#include "ui/address_check.h"
#include "platform/file_system.h"
#include "program/program.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// Read lengths: the buffer sizes of the fields.
inline constexpr int kAddressLength = 20;
inline constexpr int kNameLength = 29;
inline constexpr int kDirLength = 256;
inline constexpr int kMinutesLength = 6;

// The minutes typed: digits only (blanks around them allowed), at most
// MAX_STALE_FLAG_MINUTES.
bool ParseMinutes(const std::string& text, uint32_t* minutes) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  uint64_t value = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + uint64_t(text[i] - '0');
    if (value > MAX_STALE_FLAG_MINUTES) return false;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (digits == 0 || i != text.size()) return false;
  *minutes = uint32_t(value);
  return true;
}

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
      SelectTextOnFocus(dialog, event, IDC_CFG_ADDRESS, IDC_CFG_OUTBOUND_DIR);
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      // Cancel commits nothing: the program's record stays as it was.
      return HandleOkCancelHelp(program_, dialog, event, [&] { Ok(dialog); });
  }
  return false;
}

void DialogConfig::Init(Dialog& dialog) {
  reaction_ = Reaction::None();
  edit_ = program_.config;
  // The address as it is stored, point included: what the field shows is
  // what OK stores again.
  startAddress_ = FormatAddressWithPoint(edit_.ownAddress);

  dialog.SetCheck(IDC_CFG_NO_CONFIRM, (edit_.options & OPT_NO_CONFIRM) != 0);
  dialog.SetText(IDC_CFG_ADDRESS, startAddress_);
  dialog.SetText(IDC_CFG_BBS_NAME, ConfigText(edit_.bbsName));
  dialog.SetText(IDC_CFG_SYSOP_NAME, ConfigText(edit_.sysopName));
  dialog.SetText(IDC_CFG_NODELIST_DIR, ConfigText(edit_.nodelistDir));
  dialog.SetText(IDC_CFG_OUTBOUND_DIR, ConfigText(edit_.outboundDir));
  dialog.SetTextLimit(IDC_CFG_ADDRESS, kAddressLength);
  dialog.SetTextLimit(IDC_CFG_BBS_NAME, kNameLength);
  dialog.SetTextLimit(IDC_CFG_SYSOP_NAME, kNameLength);
  dialog.SetTextLimit(IDC_CFG_NODELIST_DIR, kDirLength);
  dialog.SetTextLimit(IDC_CFG_OUTBOUND_DIR, kDirLength);
  dialog.SetText(IDC_CFG_STALE_MINUTES, std::to_string(program_.staleFlagMinutes));
  dialog.SetTextLimit(IDC_CFG_STALE_MINUTES, kMinutesLength);

  // The first empty field, else the first field.
  int focus = IDC_CFG_ADDRESS;
  for (int id : {IDC_CFG_ADDRESS, IDC_CFG_BBS_NAME, IDC_CFG_SYSOP_NAME, IDC_CFG_NODELIST_DIR,
                 IDC_CFG_OUTBOUND_DIR}) {
    if (dialog.GetText(id, kDirLength).empty()) {
      focus = id;
      break;
    }
  }
  dialog.SetFocus(focus);
}

void DialogConfig::Ok(Dialog& dialog) {
  const ConfigRecord& start = program_.config;
  FileSystem& fs = program_.fs;
  // The address is checked against the nodelist directory the dialog
  // shows when that exists (on a first run there is no other); the
  // directory itself is checked after the address.
  std::string typedNodelistDir =
      WithoutTrailingSlash(dialog.GetText(IDC_CFG_NODELIST_DIR, kDirLength));
  if (!typedNodelistDir.empty() && fs.DirectoryExists(typedNodelistDir))
    SetConfigText(edit_.nodelistDir, typedNodelistDir);
  std::string addressText = dialog.GetText(IDC_CFG_ADDRESS, kAddressLength);
  NetAddress address;
  // The own address needs a zone: typed without one it takes the zone of
  // the address it replaces, and before there is one (a first run) that
  // is none.
  if (ParseAddress(addressText, &address) && address.zone == 0 && edit_.ownAddress.zone == 0) {
    ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_ZONE_NEEDED, MB_ERROR);
    dialog.SetFocus(IDC_CFG_ADDRESS);
    return;
  }
  if (!AcceptOperatorAddress(program_.nodelist, program_.ui, edit_, addressText, &address)) {
    dialog.SetFocus(IDC_CFG_ADDRESS);
    return;
  }

  SetConfigText(edit_.bbsName, dialog.GetText(IDC_CFG_BBS_NAME, kNameLength));
  SetConfigText(edit_.sysopName, dialog.GetText(IDC_CFG_SYSOP_NAME, kNameLength));
  SetConfigText(edit_.nodelistDir, typedNodelistDir);
  std::string nodelistDir = ConfigText(edit_.nodelistDir);
  if (nodelistDir.empty() || !fs.DirectoryExists(nodelistDir)) {
    ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_NO_NODELIST_PATH, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_CFG_NODELIST_DIR);
    return;
  }

  SetConfigText(edit_.outboundDir,
                WithoutTrailingSlash(dialog.GetText(IDC_CFG_OUTBOUND_DIR, kDirLength)));
  std::string outboundDir = ConfigText(edit_.outboundDir);
  if (outboundDir.empty() || !fs.DirectoryExists(outboundDir)) {
    ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_NO_OUTBOUND_PATH, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_CFG_OUTBOUND_DIR);
    return;
  }
  // The zone of the outbound follows from the own address being set: the
  // base outbound serves the own zone.
  edit_.ownAddress = address;
  uint16_t zone = program_.currentZone;
  switch (ZoneOfOutbound(outboundDir, &zone)) {
    case OutboundZone::kOwnZone:
      zone = address.zone;
      break;
    case OutboundZone::kZone:
    case OutboundZone::kKeep:
      break;
    case OutboundZone::kBadExtension:
      ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_BAD_OUTBOUND_EXTENSION, MB_OK | MB_ERROR);
      dialog.SetFocus(IDC_CFG_OUTBOUND_DIR);
      return;
  }

  uint32_t minutes = 0;
  if (!ParseMinutes(dialog.GetText(IDC_CFG_STALE_MINUTES, kMinutesLength + 1), &minutes)) {
    ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_STALE_MINUTES_INVALID, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_CFG_STALE_MINUTES);
    return;
  }

  // Directories name different places when only their letter case differs;
  // the names are compared as the operator sees them.
  const bool outboundChanged = outboundDir != ConfigText(start.outboundDir);
  bool changed = !EqualsNoCase(addressText, startAddress_) || address != start.ownAddress ||
                 outboundChanged ||
                 nodelistDir != ConfigText(start.nodelistDir) ||
                 !EqualsNoCase(ConfigText(edit_.bbsName), ConfigText(start.bbsName)) ||
                 !EqualsNoCase(ConfigText(edit_.sysopName), ConfigText(start.sysopName));
  bool noConfirm = dialog.GetCheck(IDC_CFG_NO_CONFIRM);
  if (noConfirm != ((edit_.options & OPT_NO_CONFIRM) != 0)) {
    if (noConfirm) edit_.options |= OPT_NO_CONFIRM;
    else edit_.options &= uint8_t(~OPT_NO_CONFIRM);
    changed = true;
  }

  if (minutes != program_.staleFlagMinutes) {
    program_.staleFlagMinutes = minutes;
    program_.staleFlagMinutesStored = true;
    changed = true;
  }

  dialog.Dismiss(DID_OK);
  program_.config = edit_;
  program_.currentZone = zone;
  // A save that fails is reported; the settings hold for this run.
  if (changed) (void)SaveSettings(program_);
  if (program_.listCreated) {
    reaction_.Retitled();
    if (outboundChanged) reaction_.And(Reaction::Rescan());
  }
}

Reaction RunConfigDialog(Program& program, Window owner, int* result) {
  DialogConfig procedure(program);
  int r = RunDialog(program, owner, DLG_CONFIG, procedure);
  if (result != nullptr) *result = r;
  return procedure.reaction();
}

}  // namespace vnk
