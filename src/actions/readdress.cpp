/*
 * Asks the operator for a new address and moves an outbound entry's file to the name and directory
 * that belong to it. The dialog handler turns the typed text into an address and hands it back
 * through a pointer to the caller's variable. The caller then works out the new name, makes the
 * directory, renames under a lock on both addresses and only then updates the outbound list. A
 * cancel or a failure at any step returns before the list is touched, so the list keeps naming the
 * file as it is on disk.
 */
#include "actions/readdress.h"

#include <string>

#include "actions/entry_files.h"
#include "actions/node_lock.h"
#include "core/address.h"
#include "core/dialog_commands.h"
#include "core/messages.h"
#include "core/run_dialog.h"
#include "nodelist/lookup.h"
#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"
#include "outbound/point_dirs.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

constexpr int kAddressFieldLimit = 20;

}  // namespace

bool DialogNetAddr::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      // The zone is not cleared here because ReAddressEntry replaces it with the entry's own zone
      // after the dialog.
      address_->net = 0;
      address_->node = 0;
      dialog.SetTextLimit(IDC_ADDR_FIELD, kAddressFieldLimit);
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] {
        // The check works on a copy, so a rejected text leaves the result as it was and the dialog
        // stays open for another try.
        NetAddress typed = *address_;
        std::string text = dialog.GetText(IDC_ADDR_FIELD, kAddressFieldLimit);
        if (CheckOperatorAddress(program_.nodelist, program_.ui, program_.config, text, &typed)) {
          *address_ = typed;
          dialog.Dismiss(DID_OK);
        } else {
          dialog.SetFocus(IDC_ADDR_FIELD);
        }
      });
    case DialogMessage::WM_CONTROL:
      return true;
  }
  return false;
}

Reaction ReAddressEntry(Program& program, OutboundEntry* entry) {
  const char* errorTitle = StringResource(IDS_READDRESS_ERROR_TITLE);
  const uint32_t type = TypeBits(entry->typeWord);
  if (type == TYPE_ARCMAIL) {
    if (ShowMessage(program, HWND_DESKTOP, StringResource(IDS_READDRESS_WARNING_TITLE),
                    MSG_READDRESS_UNSYNCH, MB_OKCANCEL | MB_WARNING) != MBID_OK)
      return Reaction::None();
  } else if (type != TYPE_PACKET && type != TYPE_ATTACH_LIST && type != TYPE_REQUEST) {
    ShowMessage(program, HWND_DESKTOP, errorTitle, MSG_CANT_READDRESS, MB_OK | MB_ERROR);
    return Reaction::None();
  }

  NetAddress address;
  DialogNetAddr procedure(program, &address);
  if (RunDialog(program, kContainerWindow, DLG_NETADDR, procedure) != DID_OK)
    return Reaction::None();

  // The file stays in the outbound shown, whose zone the mailer gives it:
  // the entry keeps that zone whatever zone was typed.  A point's file goes
  // into its point directory, a node's into the outbound itself.
  address.zone = entry->address.zone;
  const std::string oldDir = EntryDir(program, *entry);
  const std::string oldName = OnDiskName(program.fs, oldDir, entry->name);
  // The extension runs from the first dot and includes it: "a.b.c" gives ".b.c", and a name
  // without a dot gives an empty extension.
  size_t dot = oldName.find('.');
  std::string extension = dot == std::string::npos ? std::string() : oldName.substr(dot);
  std::string newName = type == TYPE_ARCMAIL
                            ? ArcMailName(address, extension, program.config.ownAddress)
                            : AddressFileName(address, extension);
  const std::string outbound = program.OutboundDir();
  std::string newDir;
  if (!MakeAddressDirectory(program.fs, outbound, address, &newDir)) {
    ShowMessage(program, HWND_DESKTOP, errorTitle, MSG_RENAME_FAILED, MB_OK | MB_ERROR);
    return Reaction::None();
  }
  {
    // The inner scope ends right after the rename, so the lock object is gone before the list is
    // changed.
    NodeLock lock(program, errorTitle);
    if (!lock.TakeBoth(EntryFlagDir(program, *entry), entry->address, newDir, address))
      return Reaction::None();
    // The same name in the same directory (the same node, or a bundle of
    // the same net/node): nothing to rename.
    if ((newName != oldName || newDir != oldDir) &&
        !program.fs.Rename(JoinPath(oldDir, oldName), JoinPath(newDir, newName))) {
      ShowMessage(program, HWND_DESKTOP, errorTitle, MSG_RENAME_FAILED, MB_OK | MB_ERROR);
      return Reaction::None();
    }
  }
  program.outboundList.SetName(entry, newName);
  program.outboundList.SetPointDir(
      entry, address.point != 0 ? PointDirOnDisk(program.fs, outbound, address) : std::string());
  program.outboundList.SetAddress(entry, address);
  // The entries that belong to this one follow it directly, so the walk stops at the first one
  // with another parent.
  for (OutboundEntry* x = entry->next; x != nullptr && x->parent == entry; x = x->next)
    program.outboundList.SetAddress(x, address);
  return Reaction::Repaint();
}

}  // namespace vnk
