// The zone change dialog (1400, "VNK Change Zone"): lists the outbounds of
// all zones (the base outbound and its siblings with a hex zone extension)
// and makes the chosen one the outbound shown (saved, a new title and a
// rescan follow).
#ifndef VNK_UI_ZONE_DIALOG_H_
#define VNK_UI_ZONE_DIALOG_H_

#include <string>
#include <vector>

#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {
class FileSystem;
struct Program;
}  // namespace vnk

namespace vnk {

struct ZoneOutbound {
  int listIndex;     // the line in the list box
  std::string path;  // the directory
};

// The zone outbounds beside the outbound `outboundDir`, sorted: the base
// outbound itself first, then every sibling directory whose extension is a
// hex number, by zone.  Empty when there are fewer than two.
std::vector<ZoneOutbound> FindZoneOutboundDirs(FileSystem& fs, const std::string& outboundDir);

class DialogZoneNumber : public DialogProcedure {
 public:
  explicit DialogZoneNumber(Program& program) : program_(program) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;
  const Reaction& reaction() const { return reaction_; }

 private:
  // Builds the zone outbound list and fills list box 1401.
  void FindZoneOutbounds(Dialog& dialog);
  void Ok(Dialog& dialog);

  Program& program_;
  std::vector<ZoneOutbound> outbounds_;
  int selection_ = -1;
  Reaction reaction_;
};

Reaction RunZoneDialog(Program& program, Window owner);

}  // namespace vnk

#endif  // VNK_UI_ZONE_DIALOG_H_
