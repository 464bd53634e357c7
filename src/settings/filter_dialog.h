// The file filtering dialog (1800, "VNK File Filtering"): which kinds of
// entries the outbound list shows.  A ticked box shows that kind.
#ifndef VNK_SETTINGS_FILTER_DIALOG_H_
#define VNK_SETTINGS_FILTER_DIALOG_H_

#include "platform/ui.h"

namespace vnk {

class DialogFileFiltering : public DialogProcedure {
 public:
  bool Handle(Dialog& dialog, const DialogEvent& event) override;
};

int RunFilterDialog(Window owner);

}  // namespace vnk

#endif  // VNK_SETTINGS_FILTER_DIALOG_H_
