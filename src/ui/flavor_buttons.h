// The radio buttons of a dialog that each stand for a flavor (poll, files,
// un-orphan): a table of them and the flavor word of the one clicked.
#ifndef VNK_UI_FLAVOR_BUTTONS_H_
#define VNK_UI_FLAVOR_BUTTONS_H_

#include <cstdint>
#include <span>

namespace vnk {

// Radio button `id` and the flavor word (FlavorWord(FLAVOR_*)) it stands for.
struct FlavorButton {
  int id;
  uint32_t flavorWord;
};

// For BN_CLICKED on control `id`: the flavor word of that button of
// `buttons`, or `current` when `id` is none of them.
inline uint32_t ClickedFlavor(std::span<const FlavorButton> buttons, int id, uint32_t current) {
  for (const FlavorButton& b : buttons)
    if (b.id == id) current = b.flavorWord;
  return current;
}

}  // namespace vnk

#endif  // VNK_UI_FLAVOR_BUTTONS_H_
