#include "ui/unorphan.h"

#include <string>

#include "ui/entry_files.h"
#include "ui/flavor_buttons.h"
#include "ui/node_lock.h"
#include "ui/poll.h"
#include "core/address.h"
#include "ui/dialog_commands.h"
#include "program/messages.h"
#include "ui/run_dialog.h"
#include "outbound/list_text.h"
#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"
#include "outbound/point_dirs.h"
#include "program/program.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

constexpr FlavorButton kFlavors[] = {
    {IDC_FLAVOR_NORMAL, FlavorWord(FLAVOR_NORMAL)}, {IDC_FLAVOR_CRASH, FlavorWord(FLAVOR_CRASH)},
    {IDC_FLAVOR_DIRECT, FlavorWord(FLAVOR_DIRECT)}, {IDC_FLAVOR_HOLD, FlavorWord(FLAVOR_HOLD)},
    {IDC_FLAVOR_LEAVE, FlavorWord(FLAVOR_LEAVE)},
};


// Something already makes the mailer send the entry.
bool IsSent(const OutboundList& list, const OutboundEntry& entry) {
  const bool bundle = TypeBits(entry.typeWord) == TYPE_ARCMAIL;
  for (const OutboundEntry* x = list.front(); x != nullptr; x = x->next) {
    // The same zone, node and point: a point's files are not its node's.
    if (x == &entry || x->address != entry.address) continue;
    uint32_t t = TypeBits(x->typeWord);
    if (bundle ? t == TYPE_ATTACHED_FILE && EqualsNoCase(x->name, entry.name)
               : t == TYPE_PACKET || t == TYPE_ATTACH_LIST)
      return true;
  }
  return false;
}

// Appends the bundle's line to the node's (or point's) attach list of
// `flavorWord` in `dir`, the directory of its files.
bool AttachBundle(Program& program, const std::string& dir, const OutboundEntry& bundle,
                  uint32_t flavorWord) {
  const char* extension = ExtensionForType(TYPE_ATTACH_LIST | flavorWord);
  const std::string listPath =
      OnDiskPath(program.fs, dir, AddressFileName(bundle.address, extension));
  const std::string bundleDir = EntryDir(program, bundle);
  std::string line = JoinPath(bundleDir, OnDiskName(program.fs, bundleDir, bundle.name));
  line.append(LIST_LINE_END);
  std::string bytes;
  FsStatus st;
  switch (ReadWholeFile(program.fs, listPath, &bytes)) {
    case ReadResult::kRead:
      st = program.fs.ReplaceContents(listPath, AppendToListText(bytes, line));
      break;
    case ReadResult::kMissing:  // a new list; never a twin of one in another case
      st = program.fs.CreateExclusive(listPath, line);
      break;
    case ReadResult::kOpenFailed:
    case ReadResult::kReadFailed:
      ShowMessage(program, HWND_DESKTOP, nullptr, MSG_OPEN_FAILED, MB_OK | MB_ERROR);
      return false;
  }
  if (!st) {
    ShowMessage(program, HWND_DESKTOP, nullptr, MSG_WRITE_FAILED, MB_OK | MB_ERROR);
    return false;
  }
  return true;
}

}  // namespace

bool DialogFlavor::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      dialog.SetCheck(IDC_FLAVOR_NORMAL, true);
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
        dialog.Dismiss(DID_OK);
      });
  }
  return false;
}

Reaction UnOrphanEntry(Program& program, OutboundEntry* entry) {
  const uint32_t type = TypeBits(entry->typeWord);
  if (type != TYPE_ARCMAIL && type != TYPE_REQUEST) {
    ShowMessage(program, HWND_DESKTOP, nullptr, MSG_UNORPHAN_INVALID, MB_OK);
    return Reaction::None();
  }
  if (type == TYPE_ARCMAIL && entry->size == 0) {
    ShowMessage(program, HWND_DESKTOP, nullptr, MSG_TRUNCATED_NOT_ORPHAN, MB_OK);
    return Reaction::None();
  }
  if (IsSent(program.outboundList, *entry)) {
    ShowMessage(program, HWND_DESKTOP, nullptr, MSG_NOT_ORPHAN, MB_OK);
    return Reaction::None();
  }
  uint32_t flavorWord = 0;
  DialogFlavor procedure(program, &flavorWord);
  if (RunDialog(program, kContainerWindow, DLG_FLAVOR, procedure) != DID_OK)
    return Reaction::None();

  const NetAddress address = entry->address;
  std::string dir;
  if (!MakeAddressDirectory(program.fs, program.OutboundDir(), address, &dir)) {
    ShowMessage(program, HWND_DESKTOP, nullptr, MSG_WRITE_FAILED, MB_OK | MB_ERROR);
    return Reaction::None();
  }
  NodeLock lock(program, nullptr);
  if (!lock.Take(dir, address)) return Reaction::None();
  if (type == TYPE_ARCMAIL) {
    if (!AttachBundle(program, dir, *entry, flavorWord)) return Reaction::None();
  } else {
    PollResult poll = WritePollPacket(program.fs, program.clock, program.config.ownAddress,
                                      TYPE_PACKET | flavorWord, address, dir);
    if (poll == PollResult::kFailed) {
      ShowMessage(program, HWND_DESKTOP, nullptr, MSG_POLL_CREATE_FAILED, MB_OK | MB_ERROR);
      return Reaction::None();
    }
  }
  return Reaction::Rescan(address);
}

}  // namespace vnk
