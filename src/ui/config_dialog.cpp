/*
 * Edits the settings in working copies and writes them to the program only at the end of Ok. Init
 * copies the configuration to edit_ and the networks to networks_; Ok then checks the fields in
 * turn and stops at the first bad one. Network 0 exists twice, as an entry of networks_ and as the
 * dialog's address and directory fields. NetworkCommand therefore carries the fields into it
 * before a command and back after a change. RunConfigDialog hands the caller the reaction Ok
 * worked out, which says what must be refreshed.
 */
#include "ui/config_dialog.h"

#include "core/address.h"
#include "core/network.h"
#include "ui/dialog_commands.h"
#include "program/messages.h"
#include "ui/run_dialog.h"
#include "ui/address_check.h"
#include "ui/network_dialog.h"
#include "platform/file_system.h"
#include "program/networks.h"
#include "program/program.h"
#include "resources/string_table.h"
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
    // The limit is tested after each digit, so a long row of digits is refused before value can
    // overflow. "120" goes through 1, 12 and 120.
    value = value * 10 + uint64_t(text[i] - '0');
    if (value > MAX_STALE_FLAG_MINUTES) return false;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  // Refuses an empty field and anything left after the trailing blanks. " 15 " passes, but "15 m"
  // stops at the m, with i at 3 and a size of 4.
  if (digits == 0 || i != text.size()) return false;
  *minutes = uint32_t(value);
  return true;
}

// Directories are stored without a trailing separator: other code joins
// names to them.
std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // One character is always kept, so the root "/" does not become an empty name.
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
      // This is a test on a range, so the ids from IDC_CFG_NETWORK_ADD to IDC_CFG_BINKD must stay
      // together. A command of another kind numbered between them would end in NetworkCommand and
      // never reach the OK and Cancel handling.
      if (event.id >= IDC_CFG_NETWORK_ADD && event.id <= IDC_CFG_BINKD) {
        NetworkCommand(dialog, event.id);
        return true;
      }
      [[fallthrough]];
    case DialogMessage::WM_HELP:
      // Cancel commits nothing: the program's record stays as it was.
      return HandleOkCancelHelp(program_, dialog, event, [&] { Ok(dialog); });
  }
  return false;
}

void DialogConfig::Init(Dialog& dialog) {
  // Cleared at the start, so a cancelled dialog hands back no reaction.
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

  networks_ = program_.Networks();
  const size_t shown = program_.networks.current;
  // The network shown is remembered by name, because removing or importing networks can move its
  // index. An index past the end counts as the first network.
  shownName_ = networks_[shown < networks_.size() ? shown : 0].name;
  networksChanged_ = false;
  FillNetworks(dialog);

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
  // A reference to the live record, not a copy. The comparisons with it below must come before
  // program_.config is overwritten.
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
    // Only text that parses gets this message. Text that does not parse goes on to
    // AcceptOperatorAddress, which refuses it with a message of its own.
    ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_ZONE_NEEDED, MB_ERROR);
    dialog.SetFocus(IDC_CFG_ADDRESS);
    return;
  }
  // edit_ is passed because it may hold the nodelist directory just typed; program_.config still
  // names the old one.
  if (!AcceptOperatorAddress(program_.nodelist, program_.ui, edit_, addressText, &address)) {
    dialog.SetFocus(IDC_CFG_ADDRESS);
    return;
  }

  SetConfigText(edit_.bbsName, dialog.GetText(IDC_CFG_BBS_NAME, kNameLength));
  SetConfigText(edit_.sysopName, dialog.GetText(IDC_CFG_SYSOP_NAME, kNameLength));
  // Now the directory is stored even if it does not exist, so that the test below sees what was
  // typed and refuses it.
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
  // Starts as the current zone, which stays in force unless ZoneOfOutbound or the own-zone case
  // sets another.
  uint16_t zone = program_.currentZone;
  switch (ZoneOfOutbound(outboundDir, &zone)) {
    case OutboundZone::kOwnZone: {
      // The first network's default zone when it has one of its own.
      const uint16_t given = networksChanged_ ? networks_[0].defaultZone
                                              : program_.networks.networks[0].defaultZone;
      // With an own address in zone 1, a default zone of 2 gives 2, and a default zone of 0 gives
      // 1.
      zone = given != 0 ? given : address.zone;
      break;
    }
    case OutboundZone::kZone:
    case OutboundZone::kKeep:
      break;
    case OutboundZone::kBadExtension:
      ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_BAD_OUTBOUND_EXTENSION, MB_OK | MB_ERROR);
      dialog.SetFocus(IDC_CFG_OUTBOUND_DIR);
      return;
  }

  // The last check. Nothing below refuses the input, so from here on the program's own state may
  // be written.
  uint32_t minutes = 0;
  if (!ParseMinutes(dialog.GetText(IDC_CFG_STALE_MINUTES, kMinutesLength + 1), &minutes)) {
    ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_STALE_MINUTES_INVALID, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_CFG_STALE_MINUTES);
    return;
  }

  // Directories name different places when only their letter case differs;
  // the names are compared as the operator sees them.
  const bool outboundChanged = outboundDir != ConfigText(start.outboundDir);
  // Names that differ only in letter case do not count as a change. They are still taken into
  // program_.config, but do not cause a save by themselves.
  bool changed = !EqualsNoCase(addressText, startAddress_) || address != start.ownAddress ||
                 outboundChanged ||
                 nodelistDir != ConfigText(start.nodelistDir) ||
                 !EqualsNoCase(ConfigText(edit_.bbsName), ConfigText(start.bbsName)) ||
                 !EqualsNoCase(ConfigText(edit_.sysopName), ConfigText(start.sysopName));
  bool noConfirm = dialog.GetCheck(IDC_CFG_NO_CONFIRM);
  if (noConfirm != ((edit_.options & OPT_NO_CONFIRM) != 0)) {
    // The ~ works on an int, so the cast brings the mask back to eight bits before it is applied.
    if (noConfirm) edit_.options |= OPT_NO_CONFIRM;
    else edit_.options &= uint8_t(~OPT_NO_CONFIRM);
    changed = true;
  }

  // The minutes are kept in the program itself and not in edit_, so they are compared and written
  // on their own.
  if (minutes != program_.staleFlagMinutes) {
    program_.staleFlagMinutes = minutes;
    program_.staleFlagMinutesStored = true;
    changed = true;
  }

  dialog.Dismiss(DID_OK);
  // Taken before the assignments below, because OutboundDir() may answer differently once the
  // configuration and the networks are replaced.
  const std::string shownBefore = program_.OutboundDir();
  program_.config = edit_;
  program_.currentZone = zone;
  // A save that fails is reported; the settings hold for this run.
  if (changed) (void)SaveSettings(program_);
  if (networksChanged_) {
    NetworkSet& set = program_.networks;
    set.networks = networks_;
    // NetworksOf builds the final list from the edited networks and the new configuration, so
    // program_.config must be set by now. The index is looked up only afterwards, in that final
    // list.
    set.networks = NetworksOf(program_.config, set);
    set.current = FindNetwork(set.networks, shownName_);
    // The network shown may have been removed or may have no name; the first one is shown then.
    if (set.current >= set.networks.size() || shownName_.empty()) set.current = 0;
    // The remembered answers are indexes into the old list. After network 1 is removed, a stored 2
    // would mean a different network.
    program_.zoneChoices.clear();
    (void)SaveNetworkSettings(program_);
    // The zone set above came from the first network's outbound field. With another network shown,
    // it is set again from the directory now in use.
    if (set.current != 0) SetCurrentZone(program_, program_.OutboundDir());
  }
  if (program_.listCreated) {
    reaction_.Retitled();
    // Comparing OutboundDir() as well catches a new directory that came from the network list and
    // not from the outbound field.
    if (outboundChanged || program_.OutboundDir() != shownBefore) reaction_.And(Reaction::Rescan());
  }
}

void DialogConfig::FillNetworks(Dialog& dialog) {
  dialog.ListDeleteAll(IDC_CFG_NETWORKS);
  // Rows follow networks_ one to one, since NetworkCommand uses the selected row as an index into
  // it.
  for (const Network& n : networks_) dialog.ListInsert(IDC_CFG_NETWORKS, NetworkRowText(n));
}

void DialogConfig::FirstFromFields(Dialog& dialog) {
  Network& first = networks_[0];
  NetAddress address;
  // An address that does not parse or has no zone is passed over, and the network keeps the one it
  // had. Otherwise only its first address is replaced; any further ones stay.
  if (ParseAddress(dialog.GetText(IDC_CFG_ADDRESS, kAddressLength), &address) &&
      address.zone != 0) {
    if (first.addresses.empty()) first.addresses.push_back(address);
    else first.addresses[0] = address;
  }
  const std::string shown = WithoutTrailingSlash(dialog.GetText(IDC_CFG_OUTBOUND_DIR, kDirLength));
  first.outboundDir = BaseOutbound(shown);
  // shownDir is left empty when the field already names the base outbound, and holds the field's
  // directory when it names another.
  first.shownDir = shown == first.outboundDir ? std::string() : shown;
  first.nodelistDir = WithoutTrailingSlash(dialog.GetText(IDC_CFG_NODELIST_DIR, kDirLength));
}

void DialogConfig::FieldsFromFirst(Dialog& dialog) {
  // Ok reads the fields, not networks_[0], for the configuration. Without this step a change made
  // to the first network in its own dialog would be lost to the old field texts.
  const Network& first = networks_[0];
  dialog.SetText(IDC_CFG_ADDRESS, FormatAddressWithPoint(first.Main()));
  dialog.SetText(IDC_CFG_NODELIST_DIR, first.nodelistDir);
  dialog.SetText(IDC_CFG_OUTBOUND_DIR, first.Shown());
}

void DialogConfig::NetworkCommand(Dialog& dialog, int id) {
  // An entry that could not be read is never written over.
  if (program_.networks.broken) {
    ShowMessage(program_, dialog.window(), StringResource(IDS_NETWORKS_TITLE), MSG_NETWORKS_LOCKED,
                MB_OK | MB_ERROR);
    return;
  }
  const std::vector<int> selected = dialog.ListSelection(IDC_CFG_NETWORKS);
  // With nothing selected the command applies to row 0, which Change accepts and Remove refuses.
  const size_t row = selected.empty() ? 0 : size_t(selected.front());
  // Done before the command, so that its dialog works with what is typed in the fields now. If the
  // command is then cancelled, networksChanged_ is not set by it.
  FirstFromFields(dialog);
  bool changed = false;
  switch (id) {
    case IDC_CFG_NETWORK_ADD: {
      // SIZE_MAX is no valid row and goes with adding, where Change passes the row itself. Both
      // dialogs get a pointer to networks_ and so work on this dialog's copy.
      DialogNetwork add(program_, &networks_, SIZE_MAX);
      changed = RunDialog(program_, dialog.window(), DLG_NETWORK, add) == DID_OK;
      break;
    }
    case IDC_CFG_NETWORK_CHANGE: {
      if (row >= networks_.size()) return;
      // Copied first, since the dialog can rename the network through the pointer. If it was the
      // one shown, shownName_ takes the new name, so that Ok still finds it.
      const std::string name = networks_[row].name;
      DialogNetwork change(program_, &networks_, row);
      changed = RunDialog(program_, dialog.window(), DLG_NETWORK, change) == DID_OK;
      if (changed && name == shownName_) shownName_ = networks_[row].name;
      break;
    }
    case IDC_CFG_NETWORK_REMOVE:
      if (row >= networks_.size()) return;
      // Network 0 is the one the dialog's fields edit, and other methods here use networks_[0]
      // without a test, so it must stay.
      if (row == 0) {
        ShowMessage(program_, dialog.window(), StringResource(IDS_NETWORKS_TITLE),
                    MSG_FIRST_NETWORK_STAYS, MB_OK | MB_ERROR);
        return;
      }
      if (ShowMessage(program_, dialog.window(), StringResource(IDS_NETWORK_REMOVE_TITLE),
                      MSG_ARE_YOU_SURE, MB_YESNO | MB_ICONQUESTION) != MBID_YES)
        return;
      networks_.erase(networks_.begin() + std::ptrdiff_t(row));
      changed = true;
      break;
    case IDC_CFG_BINKD: {
      // The network shown may have been removed earlier in this same dialog; the import then
      // starts from the first one.
      const size_t shown = FindNetwork(networks_, shownName_);
      DialogBinkdImport import(program_, networks_, shown < networks_.size() ? shown : 0);
      if (RunDialog(program_, dialog.window(), DLG_BINKD_IMPORT, import) != DID_OK) return;
      networks_ = import.result().networks;
      // `current` is an index into the imported list, so the name is read only after networks_ has
      // been replaced.
      shownName_ = networks_[import.result().current].name;
      changed = true;
      break;
    }
    default:
      return;
  }
  if (!changed) return;
  // Stays set until the next Init, so a later command that is cancelled does not keep Ok from
  // storing this change.
  networksChanged_ = true;
  FieldsFromFirst(dialog);
  FillNetworks(dialog);
}

Reaction RunConfigDialog(Program& program, Window owner, int* result) {
  DialogConfig procedure(program);
  int r = RunDialog(program, owner, DLG_CONFIG, procedure);
  // The result is optional. The procedure outlives the modal run, so its reaction can still be
  // read after the dialog has closed.
  if (result != nullptr) *result = r;
  return procedure.reaction();
}

}  // namespace vnk
