/*
 * Shows the filter bits of the configuration as check boxes and packs the boxes back into
 * config.fileFilter on OK. One table ties a control to its bit for both directions, so loading and
 * storing agree. A changed value is saved, and the list is emptied and shown again; an unchanged
 * one just closes the dialog.
 */
#include "settings/filter_dialog.h"

#include "outbound/list_display.h"
#include "platform/platform.h"
#include "resources/dialog_templates.h"
#include "resources/vnk_rc.h"
#include "core/config_record.h"
#include "core/help.h"

namespace vnk {

namespace {

struct FilterBox {
  int id;
  uint32_t bit;
};

constexpr FilterBox kBoxes[] = {
    {IDC_FILTER_BUSY, 0x001},     {IDC_FILTER_NO_CONNECT, 0x100}, {IDC_FILTER_OTHER, 0x400},
    {IDC_FILTER_REQUESTED, 0x080}, {IDC_FILTER_ATTACHED, 0x004},   {IDC_FILTER_TRUNC, 0x008},
};

}  // namespace

bool DialogFileFiltering::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      for (const FilterBox& b : kBoxes) dialog.SetCheck(b.id, (config.fileFilter & b.bit) != 0);
      return true;
    case DialogMessage::WM_COMMAND:
      if (event.id == DID_OK) {
        // Bits that no box stands for are not carried over.
        uint32_t filter = 0;
        for (const FilterBox& b : kBoxes)
          if (dialog.GetCheck(b.id)) filter |= b.bit;
        // Busy and attached ticked give 0x001 | 0x004 = 0x005. A stored 0x003 comes back as 0x001,
        // because no box has bit 0x002, and so counts as a change.
        if (filter != config.fileFilter) {
          config.fileFilter = filter;
          SaveConfig(config);
          UI().List().RemoveAll();
          ShowOutboundList();
        }
        dialog.Dismiss(DID_OK);
      } else if (event.id == DID_CANCEL) {
        dialog.Dismiss(DID_CANCEL);
      }
      return true;
    case DialogMessage::WM_HELP:
      RouteDialogHelp(dialog);
      return true;
    case DialogMessage::WM_CONTROL:
      return true;
  }
  return false;
}

int RunFilterDialog(Window owner) {
  DialogFileFiltering procedure;
  return UI().RunDialog(owner, *FindDialogTemplate(DLG_FILE_FILTER), procedure);
}

}  // namespace vnk
