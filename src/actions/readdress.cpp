#include "actions/readdress.h"

#include <string>

#include "actions/entry_files.h"
#include "actions/node_lock.h"
#include "core/address.h"
#include "core/help.h"
#include "core/messages.h"
#include "core/run_dialog.h"
#include "nodelist/lookup.h"
#include "outbound/list_display.h"
#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"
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
      address_->net = 0;
      address_->node = 0;
      dialog.SetTextLimit(IDC_ADDR_FIELD, kAddressFieldLimit);
      return true;
    case DialogMessage::WM_COMMAND:
      if (event.id == DID_OK) {
        NetAddress typed = *address_;
        std::string text = dialog.GetText(IDC_ADDR_FIELD, kAddressFieldLimit);
        if (CheckOperatorAddress(program_.nodelist, program_.ui, program_.config, text, &typed)) {
          *address_ = typed;
          dialog.Dismiss(DID_OK);
        } else {
          dialog.SetFocus(IDC_ADDR_FIELD);
        }
      } else if (event.id == DID_CANCEL) {
        dialog.Dismiss(DID_CANCEL);
      }
      return true;
    case DialogMessage::WM_HELP:
      RouteDialogHelp(program_, dialog);
      return true;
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

  const std::string dir = program.OutboundDir();
  const std::string oldName = OnDiskName(program.fs, dir, entry->name);
  size_t dot = oldName.find('.');
  std::string extension = dot == std::string::npos ? std::string() : oldName.substr(dot);
  std::string newName = type == TYPE_ARCMAIL
                            ? ArcMailName(address, extension, program.config.ownAddress)
                            : OutboundFileName(address.net, address.node, extension);
  {
    NodeLock lock(program, errorTitle);
    if (!lock.TakeBoth(dir, entry->address, address)) return Reaction::None();
    // The same name (the same net/node in another zone or point): nothing
    // to rename.
    if (newName != oldName &&
        !program.fs.Rename(JoinPath(dir, oldName), JoinPath(dir, newName))) {
      ShowMessage(program, HWND_DESKTOP, errorTitle, MSG_RENAME_FAILED, MB_OK | MB_ERROR);
      return Reaction::None();
    }
  }
  SetEntryName(entry, newName);
  program.outboundList.SetAddress(entry, address);
  SetAddressText(entry);
  for (OutboundEntry* x = entry->next; x != nullptr && x->parent == entry; x = x->next) {
    program.outboundList.SetAddress(x, address);
    SetAddressText(x);
  }
  return Reaction::Repaint();
}

}  // namespace vnk
