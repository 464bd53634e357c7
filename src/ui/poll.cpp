#include "ui/poll.h"

#include <ctime>

#include "ui/flavor_buttons.h"
#include "ui/node_lock.h"
#include "operations/poll_packet.h"
#include "core/address.h"
#include "core/entry_types.h"
#include "ui/dialog_commands.h"
#include "program/messages.h"
#include "ui/run_dialog.h"
#include "ui/address_check.h"
#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"
#include "outbound/point_dirs.h"
#include "platform/clock.h"
#include "program/program.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The flavor word of each radio button.
constexpr FlavorButton kPollFlavors[] = {
    {IDC_POLL_NORMAL, FlavorWord(FLAVOR_NORMAL)}, {IDC_POLL_CRASH, FlavorWord(FLAVOR_CRASH)},
    {IDC_POLL_DIRECT, FlavorWord(FLAVOR_DIRECT)}, {IDC_POLL_HOLD, FlavorWord(FLAVOR_HOLD)},
    {IDC_POLL_LEAVE, FlavorWord(FLAVOR_LEAVE)},
};

constexpr int kNodeFieldLimit = 20;

}  // namespace

PollResult WritePollPacket(FileSystem& fs, Clock& clock, const NetAddress& own,
                           uint32_t typeWord, const NetAddress& address, const std::string& dir,
                           FsStatus* status) {
  FsStatus ignored;
  FsStatus& st = status != nullptr ? *status : ignored;
  const char* extension = ExtensionForType(typeWord);
  if (extension == nullptr || TypeBits(typeWord) != TYPE_PACKET) {
    st = FsStatus(FsCode::kIoError, 0);
    return PollResult::kFailed;
  }
  time_t now = clock.Now();
  struct tm local = {};
  if (localtime_r(&now, &local) == nullptr) {
    st = FsStatus(FsCode::kIoError, 0);
    return PollResult::kFailed;
  }
  uint8_t bytes[PKT_POLL_SIZE];
  EncodePollPacket(own, address, local, bytes);
  std::string path = JoinPath(dir, AddressFileName(address, extension));
  st = fs.CreateExclusive(path, std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  if (st) return PollResult::kWritten;
  if (st.code() != FsCode::kExists) return PollResult::kFailed;
  // What holds the name must be a packet the mailer can send: a directory
  // (or anything else) of that name is no poll, and none could be written.
  std::string onDisk;
  FileInfo info;
  if (fs.FindNameNoCase(dir, OutboundFileName(address.net, address.node, extension), &onDisk) &&
      fs.GetInfo(JoinPath(dir, onDisk), &info) && info.kind != FileKind::kRegular) {
    st = FsStatus(FsCode::kNotRegularFile);
    return PollResult::kFailed;
  }
  return PollResult::kExists;
}

void DialogPoll::Ok(Dialog& dialog) {
  std::string text = dialog.GetText(IDC_POLL_NODE, kNodeFieldLimit);
  if (text.empty()) return;
  NetAddress address;
  if (!AcceptOperatorAddress(program_.nodelist, program_.ui, program_.config, text, &address)) {
    dialog.SetFocus(IDC_POLL_NODE);
    return;
  }
  std::string dir = program_.OutboundDir();
  if (!ZoneOutboundDir(program_.fs, &dir, address.zone, program_.config.ownAddress.zone)) {
    ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_NO_OUTBOUND, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_POLL_NODE);
    return;
  }
  const uint32_t word = TYPE_PACKET | flavorWord_;
  // A point's poll is its own, in its point directory (point_dirs.h).
  if (FindEntry(program_.outboundList, address, word) != nullptr) {
    ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_POLL_EXISTS, MB_OK | MB_INFORMATION);
    dialog.SetFocus(IDC_POLL_NODE);
    return;
  }
  std::string zoneDir = dir;
  if (!MakeAddressDirectory(program_.fs, zoneDir, address, &dir)) {
    ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_POLL_CREATE_FAILED, MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_POLL_NODE);
    return;
  }
  PollResult result;
  {
    NodeLock lock(program_, nullptr);
    if (!lock.Take(dir, address)) {
      dialog.SetFocus(IDC_POLL_NODE);
      return;
    }
    result = WritePollPacket(program_.fs, program_.clock, program_.config.ownAddress, word,
                             address, dir);
  }
  switch (result) {
    case PollResult::kWritten:
      reaction_ = Reaction::Rescan(address);
      dialog.Dismiss(DID_OK);
      return;
    case PollResult::kExists:
      ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_POLL_EXISTS, MB_OK | MB_INFORMATION);
      break;
    case PollResult::kFailed:
      ShowMessage(program_, HWND_DESKTOP, nullptr, MSG_POLL_CREATE_FAILED, MB_OK | MB_ERROR);
      break;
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
