// The configuration dialog (1200, "VNK Configuration"): the own address,
// the BBS and sysop names, the nodelist and outbound directories and the
// option that answers confirmations.  It checks the address against the
// nodelist and both directories against the file system, saves the record
// when something changed, and rescans when the outbound directory changed.
#ifndef VNK_SETTINGS_CONFIG_DIALOG_H_
#define VNK_SETTINGS_CONFIG_DIALOG_H_

#include <string>

#include "platform/ui.h"
#include "core/config_record.h"

namespace vnk {

class DialogConfig : public DialogProcedure {
 public:
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  void Init(Dialog& dialog);
  void Ok(Dialog& dialog);

  std::string startAddress_;
  ConfigRecord start_;
  bool changed_ = false;
  bool outboundChanged_ = false;
};

// Runs the dialog modally; 1 (OK) or 2 (Cancel).
int RunConfigDialog(Window owner);

}  // namespace vnk

#endif  // VNK_SETTINGS_CONFIG_DIALOG_H_
