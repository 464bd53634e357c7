// Online help: one help window for the whole program, the Help menu's
// commands, F1 in the outbound list, and the routing of F1 and the "Help"
// buttons of every dialog to their panels.  The panels live in the help
// library "VNK.HLP", looked for in the working directory, then in each
// directory of the environment variable HELP, then where the program's
// help is installed.  Without a library help is simply off.
//
// Dialog help is routed by the help table and its subtables in the
// resources (resources/help_tables.h), nowhere else: the control that has
// the focus finds its panel in the dialog's subtable, the "Help" button the
// dialog's extended panel.
#ifndef VNK_UI_HELP_H_
#define VNK_UI_HELP_H_

#include <string>

#include "platform/ui.h"

namespace vnk {

class FileSystem;
struct Program;

// What the Help menu asks for.
enum class HelpCommand {
  kIndex,       // "Help index"
  kGeneral,     // "General help": the main window's extended help, panel 2100
  kContents,    // "Help Contents"
  kUsingHelp,   // "Using help"
  kKeys,        // "Keys help"
};

// Finds the help library (see above) and loads it; program.help tells
// whether help is on.  Reports nothing.
void InitHelp(Program& program);
// The path InitHelp would load, or empty when there is none.
std::string FindHelpLibrary(FileSystem& fs);
// With help on: shows what the command asks for; a refusal shows 4008
// "Display Help Panel failed".  With help off: nothing.
void SendHelpCommand(Program& program, HelpCommand command);
// With help on: shows panel `panel`; a refusal shows 4008.
void DisplayHelpPanel(Program& program, int panel);
// F1 or a "Help" button in a dialog: shows the panel for the dialog and
// the control that has the focus, or says that there is none in a box
// titled "VNK sez I can't help ya because...".
void RouteDialogHelp(Program& program, const Dialog& dialog);

// The panel RouteDialogHelp shows for dialog `dialogId` with the focus on
// `controlId`, from the help tables.
inline constexpr int HELP_ITEM_NOT_FOUND = 0;     // the dialog has no panel for the item
inline constexpr int HELP_DIALOG_NOT_FOUND = -1;  // the dialog has no help at all
int DialogHelpPanel(int dialogId, int controlId);

// At exit.
void DestroyHelp(Program& program);

}  // namespace vnk

#endif  // VNK_UI_HELP_H_
