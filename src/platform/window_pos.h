// The main frame's position as the configuration record stores it and the
// user interface reports it: the window-system flags and the place and
// size, with the values the program has always used.
#ifndef VNK_PLATFORM_WINDOW_POS_H_
#define VNK_PLATFORM_WINDOW_POS_H_

#include <cstdint>

namespace vnk {

// Window-position flags (SWP_*) as stored in the configuration record.
enum : uint32_t {
  SWP_SIZE = 0x0001,
  SWP_MOVE = 0x0002,
  SWP_ZORDER = 0x0004,
  SWP_SHOW = 0x0008,
  SWP_HIDE = 0x0010,
  SWP_ACTIVATE = 0x0080,
  SWP_MINIMIZE = 0x0400,
  SWP_MAXIMIZE = 0x0800,
  SWP_RESTORE = 0x1000,
};

// The frame's position record.  On the terminal it is in character cells:
// cx columns by cy rows at (x, y).
struct WindowPos {
  uint32_t fl = 0;
  int32_t cy = 0;
  int32_t cx = 0;
  int32_t y = 0;
  int32_t x = 0;
};

}  // namespace vnk

#endif  // VNK_PLATFORM_WINDOW_POS_H_
