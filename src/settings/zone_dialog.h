// The zone change dialog (1400, "VNK Change Zone"): lists the outbounds of
// all zones (the base outbound and its siblings with a hex zone extension)
// and makes the chosen one the outbound shown.
#ifndef VNK_SETTINGS_ZONE_DIALOG_H_
#define VNK_SETTINGS_ZONE_DIALOG_H_

#include <string>
#include <vector>

#include "platform/ui.h"

namespace vnk {

struct ZoneOutbound {
  int listIndex;     // the line in the list box
  std::string path;  // the directory
};

// The zone outbounds beside the configured outbound, sorted by name: the
// base outbound itself and every sibling directory whose extension is a
// hex number.  Empty when there are fewer than two.
std::vector<ZoneOutbound> FindZoneOutboundDirs();

class DialogZoneNumber : public DialogProcedure {
 public:
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  // Builds the zone outbound list and fills list box 1401.
  void FindZoneOutbounds(Dialog& dialog);
  void Ok(Dialog& dialog);

  std::vector<ZoneOutbound> outbounds_;
  int selection_ = -1;
};

int RunZoneDialog(Window owner);

}  // namespace vnk

#endif  // VNK_SETTINGS_ZONE_DIALOG_H_
