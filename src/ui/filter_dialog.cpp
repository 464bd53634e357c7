/*
 * Turns a set of check boxes into a bit mask and back. Opening the dialog ticks the box of each
 * bit set in config.fileFilter; OK builds a new mask from the ticks and, if it differs, stores it,
 * saves the settings and records a redisplay, which RunFilterDialog returns to its caller once the
 * dialog has closed.
 */
#include "ui/filter_dialog.h"

#include "core/config_record.h"
#include "core/entry_types.h"
#include "ui/dialog_commands.h"
#include "ui/run_dialog.h"
#include "program/program.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

struct FilterBox {
  int id;
  uint32_t bit;
};

constexpr FilterBox kBoxes[] = {
    {IDC_FILTER_BUSY, TYPE_BUSY},           {IDC_FILTER_NO_CONNECT, TYPE_NO_CONNECT},
    {IDC_FILTER_OTHER, TYPE_OTHER},         {IDC_FILTER_REQUESTED, TYPE_REQUESTED_FILE},
    {IDC_FILTER_ATTACHED, TYPE_ATTACHED_FILE}, {IDC_FILTER_TRUNC, TYPE_ARCMAIL},
};

}  // namespace

bool DialogFileFiltering::Handle(Dialog& dialog, const DialogEvent& event) {
  ConfigRecord& config = program_.config;
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      reaction_ = Reaction::None();
      for (const FilterBox& b : kBoxes) dialog.SetCheck(b.id, (config.fileFilter & b.bit) != 0);
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] {
        // Bits that no box stands for are not carried over.
        uint32_t filter = 0;
        for (const FilterBox& b : kBoxes)
          if (dialog.GetCheck(b.id)) filter |= b.bit;
        // An equal mask skips both the save and the redisplay. A stored mask with a bit outside
        // kBoxes differs even when no box was touched.
        if (filter != config.fileFilter) {
          config.fileFilter = filter;
          (void)SaveSettings(program_);
          reaction_ = Reaction::Redisplay();
        }
        dialog.Dismiss(DID_OK);
      });
    case DialogMessage::WM_CONTROL:
      return true;
  }
  return false;
}

Reaction RunFilterDialog(Program& program, Window owner) {
  DialogFileFiltering procedure(program);
  RunDialog(program, owner, DLG_FILE_FILTER, procedure);
  return procedure.reaction();
}

}  // namespace vnk
