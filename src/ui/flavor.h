// The pop-up's flavor changes, 2132 Crash, 2133 Direct, 2134 Hold, 2135
// Leave, 2136 Normal, 2137 Immediate: ChangeFlavor (operations/flavor.h, which says what
// is renamed, merged and told) on the entry of the row, the question
// whether to merge put to the operator as 4038 "New type exists, merge into
// it?" (title "Flavor Change Error", MB_YESNO | MB_ICONQUESTION) while no
// flag is held.  A rename shows the new name and type in place (a
// repaint); a merge reads the outbound again at the node.
#ifndef VNK_UI_FLAVOR_H_
#define VNK_UI_FLAVOR_H_

#include <cstdint>

#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

// Gives `entry` of program.outboundList the flavor `flavor` (FLAVOR_*).
Reaction ChangeEntryFlavor(Program& program, OutboundEntry* entry, uint32_t flavor);

}  // namespace vnk

#endif  // VNK_UI_FLAVOR_H_
