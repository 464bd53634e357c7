// The zone change dialog (1400, "VNK Change Zone"): lists the outbounds of
// all zones of every network (each network's main outbound and its
// siblings with a hex zone extension, as they are on disk) and makes the
// chosen one the outbound shown, in its network (saved, a new title and a
// rescan follow).  With one network that has no name a line is the
// directory; otherwise "fidonet 2" and the directory.
#ifndef VNK_UI_ZONE_DIALOG_H_
#define VNK_UI_ZONE_DIALOG_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/network.h"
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
  size_t network = 0;
  uint16_t zone = 0;
};

// The zone outbounds beside the outbound `outboundDir`, sorted: the base
// outbound itself first, then every sibling directory whose extension is a
// hex number, by zone.  Empty when there are fewer than two.
std::vector<ZoneOutbound> FindZoneOutboundDirs(FileSystem& fs, const std::string& outboundDir);
// The same for every network, network by network; empty when all of them
// have fewer than two together.
std::vector<ZoneOutbound> FindNetworkZoneOutbounds(FileSystem& fs,
                                                   const std::vector<Network>& all);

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
