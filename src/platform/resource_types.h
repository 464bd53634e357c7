// The shapes of the program's resources: menus, accelerator tables and
// dialog templates.  The data live in src/resources as constant arrays; both
// user-interface backends read the same templates.
//
// Dialog layout is in character cells: a control's (x, y) is its top-left
// cell inside the dialog's client area (below the title bar, inside the
// border), y growing downwards.  A dialog's width and height are those of
// its client area.
#ifndef VNK_PLATFORM_RESOURCE_TYPES_H_
#define VNK_PLATFORM_RESOURCE_TYPES_H_

#include <cstddef>
#include <cstdint>

namespace vnk {

// ---- Menus ---------------------------------------------------------------

enum class MenuItemKind : uint8_t {
  kItem,       // a command
  kSubmenu,    // opens the items that follow it, up to the matching kEnd
  kSeparator,
  kEnd,        // closes the innermost open submenu
};

// One row of a menu resource, in order.  Text: "~" marks the mnemonic
// letter and "\t" separates the accelerator text ("~Configuration\tALT+C").
struct MenuItem {
  MenuItemKind kind;
  int id;  // command id; 0 for separators and kEnd
  const char* text;
};

struct MenuTemplate {
  int id;
  const MenuItem* items;
  size_t count;
};

// ---- Accelerators --------------------------------------------------------

// What an accelerator's key is.
enum class AcceleratorKind : uint8_t {
  kAlt,       // a character key pressed with Alt ("AF_CHAR | AF_ALT")
  kPlain,     // a character key alone ('/', 'n')
  kFunction,  // a function key: `key` is its number (7 for F7)
  kInsert,    // the Insert key (`key` unused)
};

// A key and the command it gives.  Letters are listed in both cases by the
// table itself where both count.
struct Accelerator {
  char key;  // 'C', 'c', '0', '1', ...; for kFunction the key's number
  int command;
  AcceleratorKind kind = AcceleratorKind::kAlt;
};

struct AcceleratorTable {
  int id;
  const Accelerator* keys;
  size_t count;
};

// ---- Dialogs -------------------------------------------------------------

enum class ControlKind : uint8_t {
  kStatic,       // text label
  kFrame,        // static frame or shaded panel: decoration only
  kGroupBox,     // labelled box around radio buttons or check boxes
  kEntry,        // single-line entry field
  kPushButton,
  kRadioButton,  // auto radio button: exclusive within its group
  kCheckBox,     // auto check box
  kListBox,
  kIcon,         // the program's icon
};

// Control style bits.
enum : uint32_t {
  CTL_DEFAULT = 0x0001,     // the default push button (Enter presses it)
  CTL_GROUP = 0x0002,       // starts a new radio group (the first radio of a dialog always does)
  CTL_MULTISEL = 0x0004,    // list box: several items may be selected
  CTL_HSCROLL = 0x0008,     // list box: scrolls horizontally
  CTL_DISABLED = 0x0010,    // starts disabled
  CTL_HIDDEN = 0x0020,      // starts hidden
  CTL_HELP = 0x0040,        // push button with the help style: sends help, not a command
  CTL_CENTER = 0x0080,      // static text centred in its width
  CTL_NOTABSTOP = 0x0100,
  CTL_CHECKED = 0x0200,     // check box: starts ticked; radio button: starts checked
                            // (the first one so marked in its group)
};

struct ControlTemplate {
  int id;  // 9998 for unnamed statics; several controls may share it
  ControlKind kind;
  const char* text;
  int textLimit;  // entry fields: the limit set at creation (0: none given)
  int x, y, width, height;
  uint32_t style;
};

struct DialogTemplate {
  int id;
  const char* title;  // null or "" for a dialog without a title bar
  int width, height;  // client area, in cells
  const ControlTemplate* controls;
  size_t count;
};

}  // namespace vnk

#endif  // VNK_PLATFORM_RESOURCE_TYPES_H_
